// SPDX-License-Identifier: MIT
// The started calculator window of the Win32 backend tests, driven inside the
// test process: error boxes recorded, the link's opener succeeding, and no
// problem the driver noticed left at the end of a test.
#pragma once

#include "Unit1.h"
#include "platform/platform.h"
#include "tests/model/win32/native.h"
#include "tests/model/window_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline HWND HwndOf(const platform::Control& control) {
    return static_cast<HWND>(control.NativeHandle());
}

class Win32Window : public testing::Test {
protected:
    void SetUp() override {
        driver_ = skarvel::model::CreateWindowDriver(skarvel::model::BoxMode::Record,
                                                     skarvel::model::OpenerMode::Succeeds);
    }
    void TearDown() override {
        if (driver_) {
            EXPECT_EQ(driver_->Problems(), std::vector<std::string>{});
            driver_.reset();
        }
    }

    TForm1& Form() { return driver_->Form(); }
    HWND Window() { return static_cast<HWND>(Form().NativeHandle()); }
    // The native control of that name; the test fails when there is none.
    HWND Native(std::string_view name) { return HwndOf(Form().Find<platform::Control>(name)); }

    std::unique_ptr<skarvel::model::WindowDriver> driver_;
};
