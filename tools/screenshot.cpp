// SPDX-License-Identifier: MIT
// Renders the calculator window as it opens and saves it as a PNG, for the
// README, in the screen's device pixels (QT_SCALE_FACTOR=2 gives a 200 %
// screenshot). Run it with QT_QPA_PLATFORM=offscreen (scripts/screenshot.sh
// does).
//
//   skarvel_screenshot [--lang zh|en] OUTPUT.png   (Chinese without --lang)
#include "Unit1.h"
#include "WindowLanguage.h"

#include "platform/platform.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <variant>

int main(int argc, char* argv[]) {
    const auto parsed = ParseWindowOptions(std::span<const char* const>(argv, argc), nullptr);
    const bool usable = std::holds_alternative<WindowOptions>(parsed) && argc >= 2 &&
                        argv[argc - 1][0] != '-' && (argc == 2 || argc == 4);
    if (!usable) {
        std::fprintf(stderr, "usage: %s [--lang zh|en] OUTPUT.png\n",
                     argc > 0 ? argv[0] : "skarvel_screenshot");
        return 2;
    }
    const Language language =
        std::get<WindowOptions>(parsed).language.value_or(Language::SimplifiedChinese);
    const char* output = argv[argc - 1];
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    try {
        const auto window = std::make_unique<TForm1>(language);
        window->Show();
        QApplication::processEvents();
        auto* widget = static_cast<QWidget*>(window->NativeHandle());
        if (!widget->grab().save(QString::fromLocal8Bit(output), "PNG")) {
            std::fprintf(stderr, "skarvel_screenshot: cannot write %s\n", output);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel_screenshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
