// SPDX-License-Identifier: MIT
// Skarvel: standard torque and torque variation of preloaded ball screws.
#include "Unit1.h"
#include "WindowLanguage.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace {

int Run(int argc, char* argv[]) {
    // Read before the toolkit starts: --help and a wrong language need no display.
    // A page's ?lang= takes the place of SKARVEL_LANG, which a page cannot have.
    const std::span<const char* const> arguments(argv, argc);
    const std::optional<platform::PageLanguageSetting> page = platform::PageLanguage();
    const auto parsed = page ? ParseWindowOptions(arguments, page->value.c_str(), page->name)
                             : ParseWindowOptions(arguments, std::getenv("SKARVEL_LANG"));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        platform::ShowStartNotice(platform::StartNotice::Error, kApplicationTitle,
                                  "skarvel: " + *error + "\nTry 'skarvel --help'.\n");
        return 2;
    }
    const WindowOptions& options = std::get<WindowOptions>(parsed);
    if (options.help) {
        platform::ShowStartNotice(platform::StartNotice::Usage, kApplicationTitle,
                                  std::string(WindowUsage()));
        return 0;
    }
    if (!options.warning.empty()) {
        platform::ShowStartNotice(platform::StartNotice::Warning, kApplicationTitle,
                                  "skarvel: warning: " + options.warning + "\n");
    }
    if (const auto reason = platform::DisplayUnavailableReason(argc, argv)) {
        platform::ShowStartNotice(platform::StartNotice::Error, kApplicationTitle,
                                  "skarvel: cannot open the window: " + *reason + "\n");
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

} // namespace

int main(int argc, char* argv[]) {
    // What fails once the window is there has its error box (above); what
    // fails before (no memory for a message, say) must still not escape.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel: %s\n", e.what());
    } catch (...) {
        std::fputs("skarvel: unknown error\n", stderr);
    }
    return 1;
}
