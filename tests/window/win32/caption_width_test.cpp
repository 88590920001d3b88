// SPDX-License-Identifier: MIT
// Every caption fits its box at the window's resolution: measured with the
// control's own font, as Windows sets it, against the control's client width.
// A label that does not wrap cuts a caption off at its edge, a right-aligned
// one wraps it onto a line below that is not shown, and a group box's title
// runs into its frame's corner: none of that may happen, in any language.
#include "tests/window/win32/win32_window.h"

#include "platform/platform.h"
#include "tests/model/win32/native.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// How far a group box's frame reaches beside its title, at 96 dpi: the title
// starts a little in from the corner and the frame goes on after it.
constexpr int kGroupTitleIndent = 8;

struct CaptionSize {
    int text = 0; // the caption's width in device pixels
    int room = 0; // the width it has
};

CaptionSize Measure(HWND control, platform::ControlKind kind) {
    const std::wstring caption = native::Text(control);
    HDC dc = GetDC(control);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    RECT client{};
    GetClientRect(control, &client);
    CaptionSize measured{size.cx, client.right - client.left};
    if (kind == platform::ControlKind::GroupBox) {
        measured.room -=
            2 * MulDiv(kGroupTitleIndent, static_cast<int>(GetDpiForWindow(control)), 96);
    }
    return measured;
}

using Win32Captions = Win32Window;

TEST_F(Win32Captions, FitTheirBoxesWithTheirOwnFont) {
    int measured = 0;
    for (const auto& control : Form().Controls()) {
        const platform::ControlKind kind = control->Kind();
        // A unit label ("[mm]") is the same in every language and is painted
        // with its letters drawn closer to fit (UnitLabelsDrawTheirWholeText...).
        if ((kind != platform::ControlKind::Label && kind != platform::ControlKind::GroupBox) ||
            (control->Row().flags & platform::kUnit) != 0) {
            continue;
        }
        HWND hwnd = HwndOf(*control);
        SCOPED_TRACE(std::string(control->Name()) + ": " + native::Utf8(native::Text(hwnd)));
        const CaptionSize size = Measure(hwnd, kind);
        EXPECT_GT(size.text, 0) << "a caption with no width is no caption";
        EXPECT_LE(size.text, size.room) << "at " << GetDpiForWindow(hwnd) << " dpi";
        RecordProperty(std::string(control->Name()),
                       std::to_string(size.text) + " of " + std::to_string(size.room));
        ++measured;
    }
    EXPECT_GT(measured, 0);
}

} // namespace
