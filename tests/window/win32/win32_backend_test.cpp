// SPDX-License-Identifier: MIT
// The Win32 backend as Windows sees it: the native window and control classes
// and styles behind the layout, the fonts, the keyboard order of the dialog
// navigation, program changes that notify nothing, the link label's colour as
// the control is told to paint it, resolution changes, and the real modal
// error box.
#include "tests/window/win32/win32_window.h"

#include "Unit1.h"
#include "platform/platform.h"
#include "tests/model/win32/native.h"
#include "tests/model/window_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace skarvel::model;

using Win32Backend = Win32Window;

// The test only reads the window back after the fixture has made it. The sizes it expects are
// worked out from the window's own dpi, so it holds at any display scale.
TEST_F(Win32Backend, WindowIsAFixedToolWindowOfTheLayoutsClientSizeCentredOnTheWorkArea) {
    HWND window = Window();
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_EQ(native::Utf8(native::Text(window)), "SkarvelV1.0");
    // The program file's main icon (this test carries the program's
    // resources), at the sizes of the caption and the taskbar at the
    // window's resolution.
    const UINT dpi = GetDpiForWindow(window);
    for (const auto& [which, metric] :
         {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
        SCOPED_TRACE(which == ICON_BIG ? "big" : "small");
        // The window keeps ownership of the handle WM_GETICON returns, so the icon is not
        // destroyed here.
        const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO parts{};
        // GetIconInfo makes new copies of the colour and mask bitmaps, and the caller must delete
        // both. GetObjectW copies the measurements into `colour`, which stays valid after the two
        // deletes.
        ASSERT_TRUE(GetIconInfo(icon, &parts));
        BITMAP colour{};
        GetObjectW(parts.hbmColor, sizeof colour, &colour);
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        EXPECT_EQ(colour.bmWidth, GetSystemMetricsForDpi(metric, dpi));
        EXPECT_EQ(colour.bmBitsPixel, 32) << "the icon's own 32-bit image";
    }

    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height. MulDiv
    // rounds to the nearest pixel: at 120 dpi, 892 gives 1115 and 335 gives 418.75, so 419.
    EXPECT_EQ(client.right, MulDiv(892, static_cast<int>(dpi), 96));
    EXPECT_EQ(client.bottom, MulDiv(335, static_cast<int>(dpi), 96));

    RECT outer{};
    GetWindowRect(window, &outer);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless cbSize is filled in first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    // Centring is checked by comparing opposite margins. One pixel of difference is allowed
    // because an odd remainder cannot be halved: 1013 spare pixels split into 506 and 507.
    EXPECT_NEAR(outer.left - work.left, work.right - outer.right, 1);
    EXPECT_NEAR(outer.top - work.top, work.bottom - outer.bottom, 1);
}

// One row of the style table. Only the bits in styleMask are compared, so a bit that is in the
// mask but not in style must be clear. For edtL the mask is ES_READONLY | WS_TABSTOP and the style
// WS_TABSTOP: it must be a tab stop and must not be read-only.
struct NativeControl {
    // Used to look up the control and also as the suffix of the test's name, so it must be unique
    // in the table and hold only characters GoogleTest accepts in names.
    const char* name;
    const wchar_t* windowClass;
    DWORD styleMask;
    DWORD style;
    DWORD exStyle; // that must be set
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const NativeControl& control, std::ostream* out) {
    *out << control.name;
}

// The fixture already brings in testing::Test, so only the parameter interface is added.
// testing::TestWithParam would bring in a second Test base.
class Win32Controls : public Win32Backend, public testing::WithParamInterface<NativeControl> {};

TEST_P(Win32Controls, AreTheNativeControlOfTheirKind) {
    const NativeControl& expected = GetParam();
    HWND control = Native(expected.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(native::ClassName(control), expected.windowClass);
    EXPECT_EQ(GetParent(control), Window()) << "every control is a child of the window";
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    EXPECT_EQ(style & expected.styleMask, expected.style);
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE));
    // A row with exStyle 0 asks for nothing here, and extra extended bits are accepted.
    EXPECT_EQ(exStyle & expected.exStyle, expected.exStyle);
}

// The button and static kinds are numbers within a type field, not separate flags, so those rows
// mask the whole field with BS_TYPEMASK or SS_TYPEMASK. CBS_DROPDOWNLIST is two bits, and masking
// with both tells it from CBS_DROPDOWN, which sets just one of them.
INSTANTIATE_TEST_SUITE_P(
    Layout, Win32Controls,
    testing::Values(
        NativeControl{"edtL", L"Edit", ES_READONLY | WS_TABSTOP, WS_TABSTOP, WS_EX_CLIENTEDGE},
        NativeControl{"edtST", L"Edit", ES_READONLY | WS_TABSTOP, ES_READONLY | WS_TABSTOP,
                      WS_EX_CLIENTEDGE},
        NativeControl{"txtLDrate", L"Static", SS_SUNKEN | WS_TABSTOP, SS_SUNKEN, 0},
        NativeControl{"cbbPC", L"ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP,
                      CBS_DROPDOWNLIST | WS_TABSTOP, 0},
        NativeControl{"grp1", L"Button", BS_TYPEMASK | WS_TABSTOP, BS_GROUPBOX, 0},
        NativeControl{"lbl16", L"Static", SS_TYPEMASK, SS_RIGHT, 0},
        NativeControl{"lbl17", L"Static", SS_NOTIFY | SS_NOPREFIX, SS_NOTIFY | SS_NOPREFIX, 0},
        NativeControl{"img1", L"Static", SS_TYPEMASK, SS_OWNERDRAW, 0}),
    [](const testing::TestParamInfo<NativeControl>& info) { return info.param.name; });

// The face and charset hold only while no Chinese font takes over; the underline is expected
// either way.
struct ExpectedFont {
    const char* control;
    const wchar_t* face;
    bool underline;
    BYTE charset;
};

void PrintTo(const ExpectedFont& font, std::ostream* out) {
    *out << font.control;
}

class Win32Fonts : public Win32Backend, public testing::WithParamInterface<ExpectedFont> {};

// The layout's faces; for Chinese captions on a system with one of Windows'
// Chinese fonts, that font instead (none of the layout's faces has Chinese
// glyphs there), at the layout's size and with its underline. English
// captions keep the layout's faces everywhere.
TEST_P(Win32Fonts, AreEightPointAtTheWindowsResolution) {
    const ExpectedFont& expected = GetParam();
    HWND control = Native(expected.control);
    // WM_GETFONT returns null for a control still using the system font, so the assertion below
    // also catches a control that was never given one.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW logical{};
    ASSERT_EQ(GetObjectW(font, sizeof logical, &logical), static_cast<int>(sizeof logical));
    // Empty means the layout's own face is expected, either because the captions are not Chinese
    // or because no Chinese face was found.
    const std::wstring chinese =
        Form().FormLayout().window.chineseGlyphs ? TestChineseFace() : std::wstring();
    EXPECT_EQ(std::wstring(logical.lfFaceName), chinese.empty() ? expected.face : chinese);
    // A negative height asks for the character height without internal leading. Eight points at 96
    // dpi is 10.67 pixels, so -11; at 144 dpi it is -16.
    EXPECT_EQ(logical.lfHeight, -MulDiv(8, static_cast<int>(GetDpiForWindow(Window())), 72));
    EXPECT_EQ(logical.lfUnderline != 0, expected.underline);
    EXPECT_EQ(logical.lfCharSet, chinese.empty() ? expected.charset : BYTE{GB2312_CHARSET});
}

INSTANTIATE_TEST_SUITE_P(
    Layout, Win32Fonts,
    testing::Values(ExpectedFont{"edtL", L"MS Sans Serif", false, DEFAULT_CHARSET},
                    ExpectedFont{"grp2", L"MS Sans Serif", false, DEFAULT_CHARSET},
                    ExpectedFont{"lbl1", L"MS Sans Serif", false, ANSI_CHARSET},
                    ExpectedFont{"lbl16", L"MS Sans Serif", false, DEFAULT_CHARSET},
                    ExpectedFont{"lbl17", L"Arial", true, ANSI_CHARSET}),
    [](const testing::TestParamInfo<ExpectedFont>& info) { return info.param.control; });

// Every Chinese caption comes out as glyphs, not as boxes: the font Windows
// selects for the control is its Chinese one and has a glyph for each
// character.
TEST_F(Win32Backend, ChineseCaptionsAreSetInAFontWithTheirGlyphs) {
    const std::wstring chinese = TestChineseFace();
    if (chinese.empty()) {
        GTEST_SKIP() << "no Windows Chinese font on this system (SKARVEL_TEST_CHINESE_FACE)";
    }
    if (!Form().FormLayout().window.chineseGlyphs) {
        GTEST_SKIP() << "the window's captions are not Chinese";
    }
    int captions = 0;
    for (const auto& control : Form().Controls()) {
        HWND hwnd = HwndOf(*control);
        const std::wstring caption = native::Text(hwnd);
        // The CJK blocks start at U+2E80. Text wholly below it, such as "1300", is skipped, and so
        // is an empty caption, for which none_of is true.
        if (std::none_of(caption.begin(), caption.end(), [](wchar_t c) { return c >= 0x2E80; })) {
            continue;
        }
        SCOPED_TRACE(std::string(control->Name()) + ": " + native::Utf8(caption));
        ++captions;
        const SetInFont set =
            SetIn(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), caption);
        EXPECT_EQ(set.face, chinese);
        EXPECT_EQ(set.missing, 0);
    }
    // Without this lower bound the test would pass with nothing checked if the loop skipped every
    // control.
    EXPECT_GE(captions, 13) << "the group boxes, the labels of the fields, the reference";
}

TEST_F(Win32Backend, TabMovesThroughTheGroupsInTheirOrderAndThroughEachGroupInItsOwn) {
    // Ten stops, then edtL again to show that Tab wraps round. The read-only edtST and the static
    // lbl17 are stops too.
    const std::vector<std::string> expected = {"edtL",   "edtD",  "edtBCD", "edtPh",
                                               "edtFa0", "cbbPC", "edtST",  "edtTV",
                                               "edtTVK", "lbl17", "edtL"};
    HWND window = Window();
    SetFocus(Native("edtL"));
    native::Settle(window);
    std::vector<std::string> order = {"edtL"};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        native::Press(native::Chord{}, VK_TAB);
        native::Settle(window);
        // Stays in the list when the focus is on none of the form's controls, so the later entries
        // keep their positions in the comparison.
        std::string name = "(none)";
        for (const auto& control : Form().Controls()) {
            if (HwndOf(*control) == GetFocus()) {
                name = std::string(control->Name());
            }
        }
        order.push_back(name);
    }
    EXPECT_EQ(order, expected);

    // Shift+Tab goes back.
    native::Press(native::Chord{VK_SHIFT}, VK_TAB);
    // The loop ended back on edtL, so one step backwards wraps the other way, to lbl17.
    native::Settle(window);
    EXPECT_EQ(GetFocus(), Native("lbl17"));
}

TEST_F(Win32Backend, ProgramChangesNotifyOnlyWhenAnEditsTextChanges) {
    TForm1& form = Form();
    int edits = 0;
    int picks = 0;
    form.edtL->OnChange = [&] { ++edits; };
    form.cbbPC->OnChange = [&] { ++picks; };

    // The edit already holds "1300", so this call must not reach the counter, while "1301" below
    // must reach it exactly once.
    form.edtL->SetText("1300");
    native::Settle(Window());
    EXPECT_EQ(edits, 0) << "the same text is no change";
    form.edtL->SetText("1301");
    native::Settle(Window());
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(native::Utf8(native::Text(Native("edtL"))), "1301");

    // Selecting, deselecting, emptying and refilling the list all change the combo box, yet none
    // of these calls may raise OnChange.
    form.cbbPC->SetItemIndex(0);
    form.cbbPC->SetItemIndex(-1);
    form.cbbPC->Clear();
    form.cbbPC->AddItem("C5");
    form.cbbPC->SetItemIndex(0);
    native::Settle(Window());
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(form.cbbPC->Text(), "C5");
}

TEST_F(Win32Backend, AHandlerThatFailsRejectsTheKeyAndIsReportedOnce) {
    TForm1& form = Form();
    form.edtPh->OnKeyPress = [](char32_t&) { throw std::runtime_error("filter broke"); };
    Action key;
    key.kind = ActionKind::Key;
    key.field = Field::Ph;
    // The caret is behind the starting text "10", so an accepted '5' would give "105". Finding
    // "10" afterwards shows that the key was dropped.
    key.start = 2;
    key.character = U'5';
    driver_->Apply(key);
    const WindowState state = driver_->Read();
    EXPECT_EQ(state.edits[static_cast<std::size_t>(Field::Ph)], "10");
    // The thrown text has no full stop, but the reported one does. Comparing the whole list also
    // proves that there was a single report.
    EXPECT_EQ(state.errorBoxes, std::vector<std::string>{"filter broke."});
}

// The colour the label is told to paint its text with, as Windows asks the
// window for it.
COLORREF PaintedTextColour(HWND window, HWND label) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label));
    const COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour;
}

TEST_F(Win32Backend, TheLinkIsPaintedInItsFontColourAsTheMouseComesAndGoes) {
    HWND link = Native("lbl17");
    // Before the mouse first enters, the label follows the system's window text colour. After the
    // mouse leaves, the colour expected is fixed black, which differs from this one under some
    // system colour schemes.
    EXPECT_EQ(PaintedTextColour(Window(), link), GetSysColor(COLOR_WINDOWTEXT));
    Action action;
    action.kind = ActionKind::MouseEnter;
    driver_->Apply(action);
    EXPECT_EQ(PaintedTextColour(Window(), link), RGB(0, 0, 255));
    action.kind = ActionKind::MouseLeave;
    driver_->Apply(action);
    EXPECT_EQ(PaintedTextColour(Window(), link), RGB(0, 0, 0));
}

TEST_F(Win32Backend, ANewResolutionScalesTheWindowAndKeepsTheLayout) {
    HWND window = Window();
    const auto before = Form().edtL->Bounds();
    // What Windows sends when the window moves to a 144 dpi monitor.
    RECT outer{};
    GetWindowRect(window, &outer);
    // Both words of wParam carry the new dpi. The rectangle in lParam is the window's present one,
    // not a scaled one, so a window starting at 96 dpi cannot get the client size expected below
    // from it.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&outer));
    native::Settle(window);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 892 * 3 / 2);
    // Integer division gives 1005 / 2 = 502, and the added 1 makes it 503.
    EXPECT_EQ(client.bottom, 335 * 3 / 2 + 1); // 502.5 rounds up
    const auto font = reinterpret_cast<HFONT>(SendMessageW(Native("edtL"), WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    GetObjectW(font, sizeof logical, &logical);
    // 8 * 144 / 72 = 16, negative as a character height.
    EXPECT_EQ(logical.lfHeight, -16);
    EXPECT_EQ(Form().edtL->Bounds(), before) << "in layout units";
    EXPECT_EQ(Form().edtL->Text(), "1300");

    // Going back must give exactly the layout's size, even though the rectangle sent is still the
    // one read at the start.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&outer));
    native::Settle(window);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 892);
    EXPECT_EQ(client.bottom, 335);
}

// The real modal box: error icon, one OK button, the application title, the
// failure's text; closed as soon as it is shown.
TEST(Win32ErrorBox, ShowsTheFailureInAModalBoxWithTheErrorIconAndTitle) {
    // A driver of its own, not the fixture's, because this test needs the box mode that opens the
    // real message box.
    auto driver = CreateWindowDriver(BoxMode::RealModal, OpenerMode::Succeeds);
    bool windowDisabledWhileOpen = false;
    HWND window = static_cast<HWND>(driver->Form().NativeHandle());
    // Must be set before Apply, which opens the box. The flag starts false, so the test also fails
    // if this callback is never run.
    driver->whileBoxOpen = [&] { windowDisabledWhileOpen = !IsWindowEnabled(window); };
    Action paste;
    paste.kind = ActionKind::Paste;
    paste.field = Field::Ph;
    // The selection covers both characters of the starting "10", so the paste replaces the whole
    // text.
    paste.start = 0;
    paste.length = 2;
    paste.text = "abc";
    paste.via = PasteVia::CtrlV;
    driver->Apply(paste);
    const WindowState state = driver->Read();
    EXPECT_EQ(state.errorBoxes,
              std::vector<std::string>{"'abc' is not a valid floating point value."});
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(driver->Problems().empty()) << driver->Problems().front();
    EXPECT_TRUE(windowDisabledWhileOpen) << "the box is modal to the window";
    EXPECT_TRUE(IsWindowEnabled(window));
    // The failed conversion is reported but the pasted text stays in the field, unlike a key whose
    // handler throws.
    EXPECT_EQ(state.edits[static_cast<std::size_t>(Field::Ph)], "abc");
}

} // namespace
