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
        // Qt lets tool windows close without ending the program; this one is a
        // main window that merely looks like a tool window.
        setAttribute(Qt::WA_QuitOnClose, true);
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
                // The outer frame is centred; its size is known once the native
                // window exists (on some window systems only after mapping, in
                // which case the frame is taken as the client area).
                create();
                QRect placed = frameGeometry();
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
