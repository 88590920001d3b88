#include "platform/form.h"

#include "platform/application.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace platform {

Form::Form(QWidget* parent) : QWidget(parent) {
    // Windows take the button-face colour as background, like dialog boxes.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
}

void Form::setToolWindow(bool on) {
    toolWindow_ = on;
    if (on) {
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    } else {
        setWindowFlags(Qt::Window);
    }
}

void Form::setVisible(bool visible) {
    if (visible && !shownBefore_ && isWindow()) {
        shownBefore_ = true;
        if (toolWindow_) {
            setFixedSize(size());
        }
        if (desktopCenter_) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                QRect placed = geometry();
                placed.moveCenter(screen->availableGeometry().center());
                move(placed.topLeft());
            }
        }
    }
    QWidget::setVisible(visible);
}

void Form::DoCreate() {
    if (OnCreate) {
        Dispatch(OnCreate);
    }
}

} // namespace platform
