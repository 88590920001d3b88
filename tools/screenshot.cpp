// SPDX-License-Identifier: MIT
// Renders the calculator window as it opens and saves it as a PNG, for the
// README, in the screen's device pixels (QT_SCALE_FACTOR=2 gives a 200 %
// screenshot). Run it with QT_QPA_PLATFORM=offscreen (scripts/screenshot.sh
// does).
//
//   skarvel_screenshot [--lang zh|en] [--preload N --pick CLASS] OUTPUT.png
//
// Chinese without --lang. --preload types N into the preload field and
// --pick then picks CLASS from the class list, as the user would.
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
#include <string_view>
#include <variant>
#include <vector>

int main(int argc, char* argv[]) {
    // The screw's options are the tool's own; the rest are the window's.
    std::vector<const char*> windowArguments;
    std::string preload;
    std::string pick;
    bool wellFormed = true;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--preload" || argument == "--pick") {
            if (i + 1 >= argc) {
                wellFormed = false;
                break;
            }
            (argument == "--preload" ? preload : pick) = argv[++i];
        } else {
            windowArguments.push_back(argv[i]);
        }
    }
    const auto parsed = ParseWindowOptions(windowArguments, nullptr);
    const std::size_t count = windowArguments.size();
    const bool usable = wellFormed && std::holds_alternative<WindowOptions>(parsed) && count >= 2 &&
                        windowArguments.back()[0] != '-' && (count == 2 || count == 4) &&
                        (pick.empty() || !preload.empty());
    if (!usable) {
        std::fprintf(stderr, "usage: %s [--lang zh|en] [--preload N --pick CLASS] OUTPUT.png\n",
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
        if (!preload.empty()) {
            window->edtFa0->SetText(preload);
        }
        if (!pick.empty()) {
            int index = 0;
            while (index < window->cbbPC->Count() && window->cbbPC->Item(index) != pick) {
                ++index;
            }
            if (index == window->cbbPC->Count()) {
                std::fprintf(stderr, "skarvel_screenshot: the class list offers no %s\n",
                             pick.c_str());
                return 1;
            }
            window->cbbPC->SetItemIndex(index);
            window->cbbPCChange();
        }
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
