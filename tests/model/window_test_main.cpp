// SPDX-License-Identifier: MIT
// The main function of the window tests that are written against the
// platform's face: GoogleTest under the application object the program uses,
// with the program's title and error texts.
#include "Unit1.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does to register them) needs no window
    // system, which may not be there.
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    return RUN_ALL_TESTS();
}
