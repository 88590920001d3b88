// Skarvel: standard torque and torque variation of preloaded ball screws.
#include "Unit1.h"

#include "platform/application.h"
#include "platform/display.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (const auto reason = platform::DisplayUnavailableReason(argc, argv)) {
        std::fprintf(stderr, "skarvel: cannot open the window: %s\n", reason->c_str());
        return 1;
    }
    platform::Application application(argc, argv);
    application.SetTitle(QStringLiteral("SkarvelV1.0"));
    try {
        application.CreateForm(Form1);
    } catch (...) {
        application.ShowCurrentException();
        return 1;
    }
    return application.Run();
}
