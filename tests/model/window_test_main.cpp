// SPDX-License-Identifier: MIT
// The main function of the window tests that are written against the
// platform's face: GoogleTest under the application object the program uses,
// with the program's title and error texts. The windows the driver makes
// speak the language SKARVEL_LANG names (zh or en), Chinese without it.
#include "Unit1.h"
#include "WindowLanguage.h"
#include "platform/platform.h"
#include "tests/model/window_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does to register them) needs no window
    // system, which may not be there.
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const char* const none[] = {"window_test"};
    const auto options = ParseWindowOptions(none, std::getenv("SKARVEL_LANG"));
    if (const auto* error = std::get_if<std::string>(&options)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
    if (const auto language = std::get<WindowOptions>(options).language) {
        skarvel::model::SetDriverLanguage(*language);
    }
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    return RUN_ALL_TESTS();
}
