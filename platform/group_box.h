// A group box: a titled, etched frame around a group of controls.
#pragma once

#include <QGroupBox>

class QPaintEvent;

namespace platform {

class GroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit GroupBox(QWidget* parent = nullptr);

protected:
    // The etched frame with the title on its top line, drawn directly. (Qt's
    // Fusion style stretches a cached pixmap for the frame, which hands the
    // window's first paint to a thread pool and waits for it.)
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
