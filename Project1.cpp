// SPDX-License-Identifier: MIT
// Skarvel: standard torque and torque variation of preloaded ball screws.
#include "Unit1.h"
#include "WindowLanguage.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>

int main(int argc, char* argv[]) {
    // Read before the toolkit starts: --help and a wrong language need no display.
    const auto parsed =
        ParseWindowOptions(std::span<const char* const>(argv, argc), std::getenv("SKARVEL_LANG"));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "skarvel: %s\nTry 'skarvel --help'.\n", error->c_str());
        return 2;
    }
    const WindowOptions& options = std::get<WindowOptions>(parsed);
    if (options.help) {
        std::fputs(std::string(WindowUsage()).c_str(), stdout);
        return 0;
    }
    if (const auto reason = platform::DisplayUnavailableReason(argc, argv)) {
        std::fprintf(stderr, "skarvel: cannot open the window: %s\n", reason->c_str());
        return 1;
    }
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    const Language language =
        options.language ? *options.language : ChooseLanguage(platform::UserLanguages());
    // The program's one window.
    TForm1* Form1 = nullptr;
    try {
        application.CreateForm(Form1, language);
    } catch (...) {
        application.ShowCurrentException();
        return 1;
    }
    return application.Run();
}
