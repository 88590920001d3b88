// SPDX-License-Identifier: MIT
// The window for every user, as Windows shows it: what Microsoft Active
// Accessibility reads from each control (asked inside the test process, as a
// screen reader asks), the link reached and opened with the keyboard, unit
// labels drawn whole, the picture drawn from its description on a screen of
// more than 96 dpi, and the error box of a message longer than the screen.
#include "tests/window/win32/win32_window.h"

#include "Unit1.h"
#include "Unit1Texts.h"
#include "calc/calc.h"
#include "picture/tolerance_table.h"
#include "platform/platform.h"
#include "tests/model/win32/native.h"
#include "tests/model/window_driver.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace skarvel::model;

// The started window, with the control that has the keyboard focus by name.
class Win32Focus : public Win32Window {
protected:
    std::string FocusedName() {
        for (const auto& control : Form().Controls()) {
            if (HwndOf(*control) == GetFocus()) {
                return std::string(control->Name());
            }
        }
        return "(none)";
    }
};

struct ExpectedAnnouncement {
    const char* control;
    long role;
    const char* value;
};

void PrintTo(const ExpectedAnnouncement& expected, std::ostream* out) {
    *out << expected.control;
}

class Win32Announcements : public Win32Window,
                           public testing::WithParamInterface<ExpectedAnnouncement> {};

// The started window: each control's role, and a field's text as its value.
TEST_P(Win32Announcements, GiveEachControlItsRoleAndValue) {
    const ExpectedAnnouncement& expected = GetParam();
    const Announced announced = Announce(Native(expected.control));
    ASSERT_TRUE(announced.found);
    EXPECT_EQ(announced.role, expected.role);
    EXPECT_EQ(announced.value, expected.value);
}

INSTANTIATE_TEST_SUITE_P(
    Form1, Win32Announcements,
    testing::Values(ExpectedAnnouncement{"edtL", ROLE_SYSTEM_TEXT, "1300"},
                    ExpectedAnnouncement{"edtFa0", ROLE_SYSTEM_TEXT, "3000"},
                    ExpectedAnnouncement{"txtLDrate", ROLE_SYSTEM_STATICTEXT, "32.5"},
                    ExpectedAnnouncement{"txtTVrate", ROLE_SYSTEM_STATICTEXT, "±30%"},
                    ExpectedAnnouncement{"cbbPC", ROLE_SYSTEM_COMBOBOX, "C3"},
                    ExpectedAnnouncement{"edtST", ROLE_SYSTEM_TEXT, "865 N.mm"},
                    ExpectedAnnouncement{"edtTVK", ROLE_SYSTEM_TEXT, "6.17~11.46 Kgf.cm"},
                    ExpectedAnnouncement{"grp2", ROLE_SYSTEM_GROUPING, ""}),
    [](const testing::TestParamInfo<ExpectedAnnouncement>& info) {
        return std::string(info.param.control);
    });

// Every control's name and description are the face's
// (platform::AccessibleName; the description the window last set, at first
// AccessibleDescription; their table is tested once, at the face).
TEST_F(Win32Window, EveryControlIsAnnouncedAsTheFaceSays) {
    const platform::Layout& layout = Form().FormLayout();
    for (const auto& control : Form().Controls()) {
        SCOPED_TRACE(std::string(control->Name()));
        const Announced announced = Announce(HwndOf(*control));
        ASSERT_TRUE(announced.found);
        EXPECT_EQ(announced.name, platform::AccessibleName(layout, control->Row()));
        EXPECT_EQ(announced.description, control->Description());
        if (control->Name() != "img1") {
            EXPECT_EQ(announced.description,
                      platform::AccessibleDescription(layout, control->Row()));
        }
    }
}

// The picture is announced as the table, and its description reads where the
// screw stands in it, then the table's content, written from the same data as
// the picture.
TEST_F(Win32Window, ThePictureIsAnnouncedAsTheTableWithItsContent) {
    const Announced announced = Announce(Native("img1"));
    ASSERT_TRUE(announced.found);
    EXPECT_EQ(announced.name, WindowText(TextId::TableName, DriverLanguage()));
    EXPECT_EQ(announced.role, ROLE_SYSTEM_GRAPHIC);
    const TForm1& form = Form();
    const PickedClass picked{"C3", form.VariationRate};
    const std::string place =
        TablePlaceSentence(skarvel::PlaceInTableFromTexts(
                               form.edtL->Text(), form.txtLDrate->Caption(), form.StandardTorque),
                           &picked, DriverLanguage());
    EXPECT_EQ(announced.description,
              place + "\n" + picture::ToleranceTableDescription(DriverLanguage()));
    EXPECT_NE(announced.description.find("C0"), std::string::npos);
}

TEST_F(Win32Window, TheClassListIsAnnouncedWithTheClassPickedNow) {
    Action pick;
    pick.kind = ActionKind::PickClass;
    pick.index = 0;
    driver_->Apply(pick);
    const Announced announced = Announce(Native("cbbPC"));
    // The label's text without its colon.
    std::string label(WindowText(TextId::PrecisionClassLabel, DriverLanguage()));
    for (const std::string_view colon : {":", "："}) {
        if (label.ends_with(colon)) {
            label.erase(label.size() - colon.size());
        }
    }
    EXPECT_EQ(announced.name, label);
    EXPECT_EQ(announced.value, Form().cbbPC->Item(0));
    EXPECT_EQ(Announce(Native("edtTVK")).value, Form().edtTVK->Text())
        << "a field's value follows its text";
}

TEST_F(Win32Focus, TheLinkIsALinkReachedByTabAfterTheLastFieldAndOpenedByReturnOrSpace) {
    HWND link = Native("lbl17");
    const Announced announced = Announce(link);
    EXPECT_EQ(announced.role, ROLE_SYSTEM_LINK);
    EXPECT_EQ(announced.name, native::Utf8(native::Text(link)));
    EXPECT_TRUE(announced.state & STATE_SYSTEM_FOCUSABLE);

    HWND window = Window();
    SetFocus(Native("edtTVK"));
    native::Settle(window);
    native::Press(native::Chord{}, VK_TAB);
    native::Settle(window);
    ASSERT_EQ(FocusedName(), "lbl17");
    native::Press(native::Chord{}, VK_RETURN);
    native::Settle(window);
    native::Press(native::Chord{}, VK_SPACE);
    native::Settle(window);
    const std::string address = "https://" + native::Utf8(native::Text(link));
    EXPECT_EQ(driver_->Read().openedAddresses, (std::vector<std::string>{address, address}));
    EXPECT_TRUE(driver_->Read().errorBoxes.empty());

    native::Press(native::Chord{}, VK_TAB);
    native::Settle(window);
    EXPECT_EQ(FocusedName(), "edtL") << "Tab goes round";
}

// The label's pixels as it paints itself into a bitmap of its size.
std::vector<COLORREF> Painted(HWND control, int width, int height) {
    return PaintedPixels(width, height, [&](HDC dc) {
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
    });
}

TEST_F(Win32Window, TheFocusedLinkShowsItsFocus) {
    HWND link = Native("lbl17");
    RECT client{};
    GetClientRect(link, &client);
    SetFocus(Native("edtL"));
    native::Settle(Window());
    const auto unfocused = Painted(link, client.right, client.bottom);
    SetFocus(link);
    native::Settle(Window());
    const auto focused = Painted(link, client.right, client.bottom);
    EXPECT_NE(focused, unfocused);
}

bool IsInk(COLORREF colour) {
    return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 3 * 128;
}

// A unit label draws its whole text inside its own width: as much ink as the
// same text drawn with room to spare, none of it cut off at the right edge.
TEST_F(Win32Window, UnitLabelsDrawTheirWholeTextInsideTheirWidth) {
    for (const char* name : {"lbl11", "lbl12", "lbl13", "lbl14", "lbl15"}) {
        SCOPED_TRACE(name);
        HWND label = Native(name);
        RECT client{};
        GetClientRect(label, &client);
        const auto drawn = Painted(label, client.right, client.bottom);
        const auto ink = std::count_if(drawn.begin(), drawn.end(), IsInk);

        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        const int wide = client.right * 4;
        HBITMAP bitmap = CreateCompatibleBitmap(screen, wide, client.bottom);
        HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
        RECT all{0, 0, wide, client.bottom};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HGDIOBJ previousFont =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        const std::wstring text = native::Text(label);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        long wholeInk = 0;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < wide; ++x) {
                wholeInk += IsInk(GetPixel(dc, x, y)) ? 1 : 0;
            }
        }
        SelectObject(dc, previousFont);
        SelectObject(dc, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);

        EXPECT_GT(wholeInk, 0);
        EXPECT_EQ(ink, wholeInk) << native::Utf8(text);
        const platform::Control& control = Form().Find<platform::Control>(name);
        const platform::ControlRow& row = control.Row();
        EXPECT_EQ(control.Bounds(), (platform::Rect{row.left, row.top, row.width, row.height}))
            << "in its place, at its size";
    }
}

// The resolution the system runs at: the one SKARVEL_TEST_DPI names where
// the test run sets it (a wine prefix configured for it).
TEST_F(Win32Window, ControlsAreSizedAtTheWindowsResolution) {
    const UINT dpi = GetDpiForWindow(Window());
    if (const char* expected = std::getenv("SKARVEL_TEST_DPI")) {
        EXPECT_EQ(dpi, static_cast<UINT>(std::atoi(expected)));
    }
    for (const char* name : {"edtL", "cbbPC", "img1", "lbl11"}) {
        SCOPED_TRACE(name);
        const platform::ControlRow& row = Form().Find<platform::Control>(name).Row();
        RECT window{};
        GetWindowRect(Native(name), &window);
        EXPECT_EQ(window.right - window.left, MulDiv(row.width, static_cast<int>(dpi), 96));
        EXPECT_EQ(window.bottom - window.top, MulDiv(row.height, static_cast<int>(dpi), 96));
    }
}

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FamilyInstalled(const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, family, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

int CALLBACK CollectFont(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM fonts) {
    if (record->iType == EMR_EXTCREATEFONTINDIRECTW) {
        const auto* created = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(record);
        reinterpret_cast<std::vector<LOGFONTW>*>(fonts)->push_back(created->elfw.elfLogFont);
    }
    return 1;
}

// The fonts the picture asks for when it paints: it paints into a metafile,
// which keeps them.
std::vector<LOGFONTW> FontsOfThePicture(HWND window, HWND picture) {
    HDC screen = GetDC(nullptr);
    HDC recorder = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
    ReleaseDC(nullptr, screen);
    if (recorder == nullptr) {
        ADD_FAILURE() << "no metafile";
        return {};
    }
    DrawPictureInto(window, picture, recorder);
    HENHMETAFILE recorded = CloseEnhMetaFile(recorder);
    std::vector<LOGFONTW> fonts;
    EnumEnhMetaFile(nullptr, recorded, CollectFont, &fonts, nullptr);
    DeleteEnhMetaFile(recorded);
    return fonts;
}

// Above 96 dpi (at every resolution where the picture has no JPEG) the
// table is drawn from its drawing, on a system with no font of
// the family the shipped JPEG was drawn with: the Chinese window's texts, the
// Chinese headers among them, are set in Windows' Chinese font, as glyphs and
// not as boxes. Windows selects each font the picture asks for and looks up
// every cell's text.
TEST_F(Win32Window, TheTablesTextsAreSetInWindowsChineseFontAboveNinetySixDpi) {
    const std::wstring chinese = TestChineseFace();
    const platform::ControlRow& row = Form().Find<platform::Control>("img1").Row();
    if (chinese.empty() || (GetDpiForWindow(Window()) <= 96 && !row.picture.empty())) {
        GTEST_SKIP() << "the picture is the JPEG at 96 dpi; no Windows Chinese font here";
    }
    if (!Form().FormLayout().window.chineseGlyphs) {
        GTEST_SKIP() << "the window is not Chinese";
    }
    ASSERT_NE(row.drawing, nullptr);
    // Only the Windows name can bring the glyphs: the family the committed
    // JPEG was drawn with is not there under its own name.
    ASSERT_FALSE(FamilyInstalled(L"WenQuanYi Micro Hei"));
    const std::vector<LOGFONTW> fonts = FontsOfThePicture(Window(), Native("img1"));

    const platform::Drawing& table = *row.drawing;
    std::set<bool> weights;
    for (const LOGFONTW& logical : fonts) {
        EXPECT_EQ(std::wstring(logical.lfFaceName), chinese);
        EXPECT_EQ(logical.lfCharSet, GB2312_CHARSET);
        const bool bold = logical.lfWeight >= FW_BOLD;
        weights.insert(bold);
        HFONT font = CreateFontIndirectW(&logical);
        for (const platform::DrawingCell& cell : table.cells) {
            if (cell.bold == bold) {
                SCOPED_TRACE(cell.text);
                const SetInFont set = SetIn(font, native::Wide(cell.text));
                EXPECT_EQ(set.face, chinese);
                EXPECT_EQ(set.missing, 0);
            }
        }
        DeleteObject(font);
    }
    EXPECT_EQ(weights, (std::set<bool>{false, true})) << "regular and bold texts";
}

// Where the English window draws its table (above 96 dpi, or at every
// resolution for a picture without a JPEG), it sets it in the face its
// controls show, never in the Chinese font list (which, on a system without
// those fonts, leads to a font with no Latin letters: every cell a row of
// boxes). Every header and rate comes out as glyphs, whatever Chinese font the
// system has.
TEST_F(Win32Window, TheEnglishTablesTextsAreSetInTheControlsFace) {
    if (Form().FormLayout().window.chineseGlyphs) {
        GTEST_SKIP() << "the window is Chinese";
    }
    const platform::ControlRow& row = Form().Find<platform::Control>("img1").Row();
    if (GetDpiForWindow(Window()) <= 96 && !row.picture.empty()) {
        GTEST_SKIP() << "the picture is the JPEG at 96 dpi";
    }
    ASSERT_NE(row.drawing, nullptr);
    LOGFONTW control{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Native("img1"), WM_GETFONT, 0, 0)),
                         sizeof control, &control),
              0);
    const std::vector<LOGFONTW> fonts = FontsOfThePicture(Window(), Native("img1"));
    ASSERT_FALSE(fonts.empty());
    const platform::Drawing& table = *row.drawing;
    for (const LOGFONTW& logical : fonts) {
        EXPECT_EQ(std::wstring(logical.lfFaceName), std::wstring(control.lfFaceName));
        EXPECT_NE(logical.lfCharSet, GB2312_CHARSET);
        HFONT font = CreateFontIndirectW(&logical);
        for (const platform::DrawingCell& cell : table.cells) {
            SCOPED_TRACE(cell.text);
            EXPECT_EQ(SetIn(font, native::Wide(cell.text)).missing, 0);
        }
        DeleteObject(font);
    }
}

// A window of the test's own: a picture with its description and its drawing
// (two cells of colours the JPEG does not hold), at the window's resolution.
class TestPictureWindow : public testing::Test {
protected:
    static std::span<const unsigned char> Jpeg() {
        for (const platform::ControlRow& row : Form1Layout().controls) {
            if (row.kind == platform::ControlKind::Picture) {
                return row.picture;
            }
        }
        return {};
    }

    static platform::ControlRow PictureRow(std::string_view name, int top,
                                           const platform::Drawing* drawing,
                                           std::string_view description) {
        platform::ControlRow row{};
        row.name = name;
        row.kind = platform::ControlKind::Picture;
        row.left = 10;
        row.top = top;
        row.width = 626;
        row.height = 299;
        row.picture = Jpeg();
        row.drawing = drawing;
        row.accessibleName = "容许值表";
        row.accessibleDescription = description;
        return row;
    }

    void SetUp() override {
        drawing_.width = 626;
        drawing_.height = 299;
        drawing_.background = {255, 255, 255};
        drawing_.fontPixels = 12;
        drawing_.cells.push_back({{0, 0, 313, 299}, {255, 0, 0}, {0, 0, 0}, "", {}, false});
        drawing_.cells.push_back(
            {{313, 0, 313, 299}, {0, 0, 255}, {0, 0, 0}, "C3 ±30%", {255, 255, 255}, true});
        rows_.push_back(PictureRow("pic", 10, &drawing_, "C3 ±30%"));
        rows_.push_back(PictureRow("jpeg", 320, nullptr, ""));
        // The drawing alone, for a picture shipped without a JPEG.
        rows_.push_back(PictureRow("drawn", 630, &drawing_, ""));
        rows_.back().picture = {};
        layout_.window = {"frm", "Test", 646, 940, {"MS Sans Serif", 8}, 0, {}, {}, {}};
        layout_.controls = rows_;
        form_ = std::make_unique<platform::Form>(layout_);
        form_->Show();
        native::Settle(Window());
    }

    HWND Window() { return static_cast<HWND>(form_->NativeHandle()); }
    HWND Picture(const char* name = "pic") { return HwndOf(form_->Find<platform::Control>(name)); }

    // The picture as the window paints it, at its size in device pixels.
    std::vector<COLORREF> Painted(int& width, int& height, const char* name = "pic") {
        HWND picture = Picture(name);
        RECT client{};
        GetClientRect(picture, &client);
        width = client.right;
        height = client.bottom;
        return PaintedPixels(width, height,
                             [&](HDC dc) { DrawPictureInto(Window(), picture, dc); });
    }

    void ChangeDpi(UINT dpi) {
        RECT outer{};
        GetWindowRect(Window(), &outer);
        SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&outer));
        native::Settle(Window());
    }

    platform::Drawing drawing_;
    std::vector<platform::ControlRow> rows_;
    platform::Layout layout_;
    std::unique_ptr<platform::Form> form_;
};

// A picture with a drawing and no JPEG is drawn from its drawing at 96 dpi
// too, and is as large as its drawing.
TEST_F(TestPictureWindow, WithoutAJpegThePictureIsDrawnFromItsDrawingAtNinetySixDpi) {
    ChangeDpi(96);
    int width = 0;
    int height = 0;
    const auto pixels = Painted(width, height, "drawn");
    ASSERT_EQ(width, 626);
    ASSERT_EQ(height, 299);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
    EXPECT_EQ(at(150, 150), RGB(255, 0, 0));
    EXPECT_EQ(at(450, 50), RGB(0, 0, 255));
    EXPECT_EQ(at(313, 150), RGB(0, 0, 0)) << "the shared frame";
    const auto& picture = form_->Find<platform::Picture>("drawn");
    EXPECT_EQ(picture.PictureWidth(), 626);
    EXPECT_EQ(picture.PictureHeight(), 299);
}

TEST_F(TestPictureWindow, ThePictureIsAGraphicNamedAndDescribedByItsRow) {
    const Announced announced = Announce(Picture());
    EXPECT_EQ(announced.role, ROLE_SYSTEM_GRAPHIC);
    EXPECT_EQ(announced.name, "容许值表");
    EXPECT_EQ(announced.description, "C3 ±30%");
}

TEST_F(TestPictureWindow, AboveNinetySixDpiThePictureIsDrawnFromItsDrawingAtTheScreensPixels) {
    const UINT dpi = GetDpiForWindow(Window());
    ChangeDpi(192);
    int width = 0;
    int height = 0;
    auto pixels = Painted(width, height);
    EXPECT_EQ(width, 626 * 2);
    EXPECT_EQ(height, 299 * 2);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
    // Each cell's fill, its shared frame two device pixels wide at the
    // middle, and the bold white text in the right cell.
    EXPECT_EQ(at(300, 300), RGB(255, 0, 0));
    EXPECT_EQ(at(900, 100), RGB(0, 0, 255));
    EXPECT_EQ(at(626, 300), RGB(0, 0, 0));
    EXPECT_EQ(at(627, 300), RGB(0, 0, 0));
    EXPECT_EQ(at(628, 300), RGB(0, 0, 255));
    const auto text = std::count(pixels.begin() + (299 - 20) * width,
                                 pixels.begin() + (299 + 20) * width, RGB(255, 255, 255));
    EXPECT_GT(text, 50) << "the cell's text is drawn";
    EXPECT_EQ(form_->Find<platform::Control>("pic").Bounds(), (platform::Rect{10, 10, 626, 299}));

    // A picture with no drawing: its JPEG enlarged to the same size, the
    // lower right quarter as full of the table as the upper left.
    pixels = Painted(width, height, "jpeg");
    ASSERT_EQ(width, 626 * 2);
    const auto table = [&](int left, int top) {
        int count = 0;
        for (int y = top; y < top + height / 2; ++y) {
            for (int x = left; x < left + width / 2; ++x) {
                count += at(x, y) != GetSysColor(COLOR_BTNFACE) ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(table(width / 2, height / 2), table(0, 0) / 2);

    // At 96 dpi, the JPEG at its own size.
    ChangeDpi(96);
    pixels = Painted(width, height);
    EXPECT_EQ(width, 626);
    EXPECT_NE(at(300, 150), RGB(255, 0, 0));
    ChangeDpi(dpi);
}

// The real error box, with a message of more than 3,000 characters in one
// word: inside the work area, wrapped, and read whole by a screen reader.
TEST(Win32LongErrorBox, FitsOnTheWorkAreaWrapsAndIsReadWhole) {
    auto driver = CreateWindowDriver(BoxMode::RealModal, OpenerMode::Succeeds);
    const std::string pasted = std::string(3000, '9') + "x";
    const std::string message = "'" + pasted + "' is not a valid floating point value.";
    std::optional<RECT> boxRect;
    std::optional<RECT> work;
    Announced announced;
    LRESULT lines = 0;
    bool allLinesShown = false;
    driver->whileBoxOpen = [&] {
        HWND box = GetActiveWindow();
        RECT rect{};
        GetWindowRect(box, &rect);
        boxRect = rect;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor);
        work = monitor.rcWork;
        HWND text = FindWindowExW(box, nullptr, L"Edit", nullptr);
        ASSERT_NE(text, nullptr);
        announced = Announce(text);
        lines = SendMessageW(text, EM_GETLINECOUNT, 0, 0);
        // Every line is in view, or a scroll bar brings it there.
        RECT client{};
        GetClientRect(text, &client);
        HDC dc = GetDC(text);
        HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(text, dc);
        allLinesShown = (GetWindowLongPtrW(text, GWL_STYLE) & WS_VSCROLL) != 0 ||
                        lines * metrics.tmHeight <= client.bottom;
    };
    Action paste;
    paste.kind = ActionKind::Paste;
    paste.field = Field::Ph;
    paste.start = 0;
    paste.length = 2;
    paste.text = pasted;
    paste.via = PasteVia::CtrlV;
    driver->Apply(paste);
    EXPECT_EQ(driver->Read().errorBoxes, std::vector<std::string>{message});
    EXPECT_TRUE(driver->Problems().empty()) << driver->Problems().front();
    ASSERT_TRUE(boxRect && work);
    EXPECT_GE(boxRect->left, work->left);
    EXPECT_GE(boxRect->top, work->top);
    EXPECT_LE(boxRect->right, work->right);
    EXPECT_LE(boxRect->bottom, work->bottom);
    EXPECT_GT(lines, 10) << "the one long word is wrapped";
    EXPECT_TRUE(allLinesShown);
    EXPECT_EQ(announced.role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(announced.name, message);
}

} // namespace
