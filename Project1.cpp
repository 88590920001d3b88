// SPDX-License-Identifier: MIT
// Skarvel: standard torque and torque variation of preloaded ball screws.
#include "Unit1.h"

#include "platform/platform.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (const auto reason = platform::DisplayUnavailableReason(argc, argv)) {
        std::fprintf(stderr, "skarvel: cannot open the window: %s\n", reason->c_str());
        return 1;
    }
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    // The program's one window.
    TForm1* Form1 = nullptr;
    try {
        application.CreateForm(Form1);
    } catch (...) {
        application.ShowCurrentException();
        return 1;
    }
    return application.Run();
}
