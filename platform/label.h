// A text label with a font colour and click, mouse-enter and mouse-leave
// events. A label with a click handler is presented to assistive technology as
// a link that can be pressed.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QEnterEvent;
class QMouseEvent;
class QPaintEvent;

namespace platform {

class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view text);

    QColor FontColor() const;
    void SetFontColor(const QColor& colour);

    // Runs the click event as if the label had been clicked.
    void Click();

    std::function<void()> OnClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
    // What the last paint found about fitting the caption into the width.
    QString fittedText_;
    QFont fittedFont_;
    int fittedWidth_ = -1;
    int tightening_ = 0; // pixels taken from each gap between letters
};

} // namespace platform
