// SPDX-License-Identifier: MIT
// Renders the calculator window as it opens and saves it as a PNG, for the
// README, in the screen's device pixels (QT_SCALE_FACTOR=2 gives a 200 %
// screenshot). Run it with QT_QPA_PLATFORM=offscreen (scripts/screenshot.sh
// does).
//
//   skarvel_screenshot OUTPUT.png
#include "Unit1.h"

#include "platform/platform.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argc > 0 ? argv[0] : "skarvel_screenshot");
        return 2;
    }
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    try {
        const auto window = std::make_unique<TForm1>();
        window->Show();
        QApplication::processEvents();
        auto* widget = static_cast<QWidget*>(window->NativeHandle());
        if (!widget->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::fprintf(stderr, "skarvel_screenshot: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel_screenshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
