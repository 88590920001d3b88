// SPDX-License-Identifier: MIT
// The started calculator window of the Win32 backend tests, driven inside the
// test process: error boxes recorded, the link's opener succeeding, and no
// problem the driver noticed left at the end of a test; and what the tests
// read from the windows: what a screen reader is told, and the pixels a
// control paints.
#pragma once

#include "Unit1.h"
#include "platform/platform.h"
#include "tests/model/win32/native.h"
#include "tests/model/window_driver.h"

#include <oleacc.h>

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

// What a screen reader gets from a window's client object.
struct Announced {
    bool found = false;
    std::string name;
    std::string description;
    std::string value;
    long role = 0;
    long state = 0;
};

// Takes over a string the object returned.
inline std::string TakeText(HRESULT result, BSTR text) {
    std::string utf8;
    if (SUCCEEDED(result) && text != nullptr) {
        utf8 = native::Utf8(std::wstring_view(text, SysStringLen(text)));
    }
    SysFreeString(text);
    return utf8;
}

inline Announced Announce(HWND hwnd) {
    // A client of the accessibility objects is a COM client.
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static_cast<void>(com);
    Announced announced;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        object == nullptr) {
        return announced;
    }
    announced.found = true;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    HRESULT result = object->get_accName(self, &text);
    announced.name = TakeText(result, text);
    text = nullptr;
    result = object->get_accDescription(self, &text);
    announced.description = TakeText(result, text);
    text = nullptr;
    result = object->get_accValue(self, &text);
    announced.value = TakeText(result, text);
    VARIANT role{};
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) {
        announced.role = role.lVal;
    }
    VARIANT state{};
    if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4) {
        announced.state = state.lVal;
    }
    object->Release();
    return announced;
}

// The pixels that paint() draws into a bitmap of that size.
template <class Paint> std::vector<COLORREF> PaintedPixels(int width, int height, Paint paint) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    paint(dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(GetPixel(dc, x, y));
        }
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Has `window` draw its owner-drawn `picture` into `dc`, whole, as it does
// when the picture needs painting.
inline void DrawPictureInto(HWND window, HWND picture, HDC dc) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(picture));
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = picture;
    item.hDC = dc;
    GetClientRect(picture, &item.rcItem);
    SendMessageW(window, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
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
