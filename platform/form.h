// A top-level window whose contents come from a Qt Designer layout.
#pragma once

#include <QWidget>

#include <functional>

namespace platform {

class Form : public QWidget {
    Q_OBJECT
    // A tool window: small caption bar, a close button only, no minimise or
    // maximise, and a fixed size (the size it has when first shown).
    Q_PROPERTY(bool toolWindow READ toolWindow WRITE setToolWindow)
    // Placed at the centre of the desktop when first shown.
    Q_PROPERTY(bool desktopCenter READ desktopCenter WRITE setDesktopCenter)

public:
    explicit Form(QWidget* parent = nullptr);

    bool toolWindow() const noexcept { return toolWindow_; }
    void setToolWindow(bool on);
    bool desktopCenter() const noexcept { return desktopCenter_; }
    void setDesktopCenter(bool on) { desktopCenter_ = on; }

    void setVisible(bool visible) override;

    // Runs once when the window has been created with its layout values.
    std::function<void()> OnCreate;

protected:
    // Called by the concrete window at the end of its construction.
    void DoCreate();

private:
    bool toolWindow_ = false;
    bool desktopCenter_ = false;
    bool shownBefore_ = false;
};

} // namespace platform
