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

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The Chinese font the test system has under a name Windows gives it
// (SKARVEL_TEST_CHINESE_FACE, set by a run in a wine prefix whose only Chinese
// font is such a one); empty where the system's own fonts are all there is.
inline std::wstring TestChineseFace() {
    const char* face = std::getenv("SKARVEL_TEST_CHINESE_FACE");
    return face != nullptr ? native::Wide(face) : std::wstring();
}

// A text set in a font as Windows does it: the face it actually selects, and
// how many of the text's characters that face has no glyph for.
struct SetInFont {
    std::wstring face;
    int missing = 0;
};

inline SetInFont SetIn(HFONT font, std::wstring_view text) {
    SetInFont result;
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    result.face = face;
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(dc, text.data(), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Line breaks are no characters to draw.
        if (text[i] >= L' ' && glyphs[i] == 0xFFFF) {
            ++result.missing;
        }
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return result;
}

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
