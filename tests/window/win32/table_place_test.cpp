// SPDX-License-Identifier: MIT
// Where the screw stands in the table, as Windows shows it: the mark painted
// over the picture at each of Windows' resolution steps (outlines inside the
// marked cells' frames, the numbers still readable), in the system's colours
// in high contrast; why no grade is offered, as the class list's tool tip and
// its description for a screen reader; and the result copied from the
// command's shortcut and from the context menus.
#include "tests/window/win32/win32_window.h"

#include "Unit1.h"
#include "Unit1Texts.h"
#include "calc/calc.h"
#include "picture/tolerance_table.h"
#include "platform/platform.h"
#include "platform/win32/control.h"
#include "tests/model/win32/native.h"
#include "tests/model/window_driver.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace skarvel::model;

class Win32TablePlace : public Win32Window {
protected:
    void TearDown() override {
        if (dpi_ != 0) {
            ChangeDpi(dpi_);
        }
        Win32Window::TearDown();
    }

    // What Windows sends when the window moves to a monitor of that
    // resolution; the one it started with comes back at the end.
    void ChangeDpi(UINT dpi) {
        if (dpi_ == 0) {
            dpi_ = GetDpiForWindow(Window());
        }
        RECT outer{};
        GetWindowRect(Window(), &outer);
        SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&outer));
        native::Settle(Window());
    }

    void Type(platform::Edit* edit, const char* text) {
        edit->SetText(text);
        native::Settle(Window());
    }

    // The picture as the window paints it, at its size in device pixels.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<COLORREF> pixels;
        COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    };
    Pixels Paint() {
        HWND picture = Native("img1");
        RECT client{};
        GetClientRect(picture, &client);
        Pixels painted{client.right, client.bottom, {}};
        painted.pixels = PaintedPixels(client.right, client.bottom,
                                       [&](HDC dc) { DrawPictureInto(Window(), picture, dc); });
        return painted;
    }
    // The picture painted without its mark, which stays as it was.
    Pixels PaintUnmarked() {
        platform::Picture& picture = *Form().img1;
        const platform::PictureMark mark = picture.Mark();
        picture.SetMark({});
        Pixels painted = Paint();
        picture.SetMark(mark);
        return painted;
    }

    UINT dpi_ = 0;
};

RECT Scaled(const platform::Rect& box, UINT dpi) {
    const auto scale = [&](int value) { return MulDiv(value, static_cast<int>(dpi), 96); };
    return {scale(box.left), scale(box.top), scale(box.left + box.width),
            scale(box.top + box.height)};
}

bool IsDark(COLORREF colour, int below) {
    return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 3 * below;
}

class Win32Mark : public Win32TablePlace, public testing::WithParamInterface<UINT> {};

// The default screw: its row and column group banded, C0..C7 outlined, C3
// outlined heavier. Each outline lies just inside the frame its cell is drawn
// with, as wide as its style at this resolution, and the cell's number is
// still there, as dark as it is without the mark.
TEST_P(Win32Mark, OutlinesLieInsideTheMarkedCellsFramesAndKeepTheirNumbers) {
    const UINT dpi = GetParam();
    ChangeDpi(dpi);
    const platform::PictureMark mark = Form().img1->Mark();
    ASSERT_EQ(std::count_if(mark.boxes.begin(), mark.boxes.end(),
                            [](const platform::MarkBox& box) {
                                return box.level == platform::MarkLevel::Picked;
                            }),
              1);
    const Pixels marked = Paint();
    const Pixels plain = PaintUnmarked();
    ASSERT_EQ(marked.width, MulDiv(626, static_cast<int>(dpi), 96));
    // A cell outlined twice shows the outline painted last.
    std::map<std::tuple<int, int, int, int>, platform::MarkLevel> outlined;
    for (const platform::MarkBox& box : mark.boxes) {
        if (platform::MarkStyleOf(box.level).lineWidth > 0) {
            outlined[{box.box.left, box.box.top, box.box.width, box.box.height}] = box.level;
        }
    }
    ASSERT_EQ(outlined.size(), 5U) << "C0, C1, C3, C5 and C7";
    const int frame = std::max(1, MulDiv(1, static_cast<int>(dpi), 96));
    for (const auto& [key, level] : outlined) {
        const auto& [left, top, width, height] = key;
        SCOPED_TRACE(testing::Message() << "cell at " << left << "," << top);
        const platform::MarkStyle style = platform::MarkStyleOf(level);
        const COLORREF line = RGB(style.line.red, style.line.green, style.line.blue);
        const int lineWidth = std::max(1, MulDiv(style.lineWidth, static_cast<int>(dpi), 96));
        const RECT outer = Scaled({left, top, width, height}, dpi);
        const int midX = (outer.left + outer.right) / 2;
        const int midY = (outer.top + outer.bottom) / 2;
        // Each side's first and last line of pixels inside the frame.
        for (const auto& [x, y] : {std::pair{outer.left + frame, midY},
                                   {outer.left + frame + lineWidth - 1, midY},
                                   {outer.right - 1, midY},
                                   {outer.right - lineWidth, midY},
                                   {midX, outer.top + frame},
                                   {midX, outer.bottom - 1},
                                   {midX, outer.bottom - lineWidth}}) {
            EXPECT_EQ(marked.At(x, y), line) << "at " << x << "," << y;
        }
        // Not wider: the pixels next to the outline, inside and outside.
        EXPECT_NE(marked.At(outer.left + frame + lineWidth, midY), line);
        EXPECT_NE(marked.At(outer.left + frame - 1, midY), line) << "the cell's frame";
        EXPECT_NE(marked.At(outer.right, midY), line) << "the frame on the right edge";
        // The number inside.
        int ink = 0;
        for (int y = outer.top + frame + lineWidth; y < outer.bottom - lineWidth; ++y) {
            for (int x = outer.left + frame + lineWidth; x < outer.right - lineWidth; ++x) {
                if (IsDark(plain.At(x, y), 100)) {
                    ++ink;
                    EXPECT_TRUE(IsDark(marked.At(x, y), 160)) << "at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(ink, 5 * frame * frame) << "the cell holds a number";
    }
    // The bands tint the picture without covering it: no pixel is opaque in
    // the band colour, and the row band changes the row beside the table's
    // rates (its torque header) but not the row above.
    const platform::MarkStyle band = platform::MarkStyleOf(platform::MarkLevel::Band);
    const RECT row = Scaled(mark.boxes.front().box, dpi);
    const int y = (row.top + row.bottom) / 2;
    const int x = row.left + MulDiv(20, static_cast<int>(dpi), 96);
    EXPECT_NE(marked.At(x, y), plain.At(x, y));
    EXPECT_NE(marked.At(x, y), RGB(band.fill.red, band.fill.green, band.fill.blue));
    EXPECT_EQ(marked.At(x, row.top - 4 * frame), plain.At(x, row.top - 4 * frame));
}

INSTANTIATE_TEST_SUITE_P(DpiSteps, Win32Mark, testing::Values(96U, 120U, 144U, 192U),
                         [](const testing::TestParamInfo<UINT>& info) {
                             return std::to_string(info.param) + "dpi";
                         });

// The thread lengths with no grade: the L/D ratio above 60, the length above
// 10000 mm. No box is marked; the reason is the note over the table, the
// class list's tool tip and its description.
class Win32NoGrade : public Win32TablePlace, public testing::WithParamInterface<const char*> {};

// The text of the tool tip that shows for `control`, or nothing when no tool
// tip window of the thread has a tool for it.
struct ToolTipSearch {
    HWND control;
    std::optional<std::string> text;
};

BOOL CALLBACK FindToolTip(HWND hwnd, LPARAM found) {
    auto& search = *reinterpret_cast<ToolTipSearch*>(found);
    if (native::ClassName(hwnd) != TOOLTIPS_CLASSW) {
        return TRUE;
    }
    wchar_t text[1024] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = GetParent(search.control);
    tool.uId = reinterpret_cast<UINT_PTR>(search.control);
    tool.lpszText = text;
    if (SendMessageW(hwnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE) {
        SendMessageW(hwnd, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
        search.text = native::Utf8(text);
        return FALSE;
    }
    return TRUE;
}

std::optional<std::string> ToolTipOf(HWND control) {
    ToolTipSearch search{control, std::nullopt};
    EnumThreadWindows(GetCurrentThreadId(), FindToolTip, reinterpret_cast<LPARAM>(&search));
    return search.text;
}

TEST_P(Win32NoGrade, NothingIsMarkedAndTheReasonIsTheNoteTheToolTipAndTheDescription) {
    TForm1& form = Form();
    Type(form.edtL, GetParam());
    ASSERT_EQ(form.cbbPC->Count(), 0);
    const std::string reason =
        NoGradeSentence(skarvel::PlaceInTableFromTexts(form.edtL->Text(), form.txtLDrate->Caption(),
                                                       form.StandardTorque),
                        DriverLanguage());
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(ToolTipOf(Native("cbbPC")), reason);
    EXPECT_EQ(Announce(Native("cbbPC")).description, reason);
    EXPECT_NE(Announce(Native("img1")).description.find(reason), std::string::npos);

    const platform::PictureMark& mark = form.img1->Mark();
    EXPECT_TRUE(mark.boxes.empty());
    ASSERT_EQ(mark.note.text, reason);
    // Only the note is painted over the picture.
    const UINT dpi = GetDpiForWindow(Window());
    const Pixels marked = Paint();
    const Pixels plain = PaintUnmarked();
    const RECT note = Scaled(mark.note.box, dpi);
    const int frame = std::max(1, MulDiv(1, static_cast<int>(dpi), 96));
    int outside = 0;
    int changed = 0;
    for (int y = 0; y < marked.height; ++y) {
        for (int x = 0; x < marked.width; ++x) {
            const bool inNote = x >= note.left && x <= note.right + frame && y >= note.top &&
                                y <= note.bottom + frame;
            if (!inNote) {
                ++outside;
                changed += marked.At(x, y) != plain.At(x, y) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(outside, 0);
    EXPECT_EQ(changed, 0) << "pixels outside the note";
    const COLORREF fill = RGB(mark.note.fill.red, mark.note.fill.green, mark.note.fill.blue);
    EXPECT_EQ(marked.At(note.left + 2 * frame, note.top + 2 * frame), fill);

    // The list has classes again: the reason is gone from the list.
    Type(form.edtL, "1300");
    ASSERT_GT(form.cbbPC->Count(), 0);
    EXPECT_EQ(ToolTipOf(Native("cbbPC")), std::nullopt);
    EXPECT_EQ(Announce(Native("cbbPC")).description, "");
    EXPECT_FALSE(form.img1->Mark().boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Lengths, Win32NoGrade, testing::Values("2401", "12000"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string("L") + info.param;
                         });

// The description-changed events a screen reader is sent, by window.
std::vector<HWND> gDescribed;

void CALLBACK Described(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                        DWORD) {
    if (event == EVENT_OBJECT_DESCRIPTIONCHANGE && object == OBJID_CLIENT &&
        child == CHILDID_SELF) {
        gDescribed.push_back(hwnd);
    }
}

// A running screen reader is told when the picture's and the list's
// descriptions change, and only then.
TEST_F(Win32TablePlace, AScreenReaderIsToldWhenADescriptionChanges) {
    gDescribed.clear();
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                        Described, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const auto told = [&](const char* name) {
        return std::count(gDescribed.begin(), gDescribed.end(), Native(name));
    };
    Type(Form().edtL, "2401");
    EXPECT_EQ(told("img1"), 1);
    EXPECT_EQ(told("cbbPC"), 1);
    gDescribed.clear();
    Type(Form().edtL, "2402");
    EXPECT_EQ(told("img1"), 1) << "the ratio in the reason changed";
    EXPECT_EQ(told("cbbPC"), 1);
    gDescribed.clear();
    Type(Form().edtPh, "12");
    EXPECT_EQ(told("cbbPC"), 0) << "the same reason";
    UnhookWinEvent(hook);
}

// A change of the system's colours or of high contrast repaints the picture,
// whose mark is painted in them.
TEST_F(Win32TablePlace, AColourChangeRepaintsThePicture) {
    HWND picture = Native("img1");
    for (const UINT message : {WM_SYSCOLORCHANGE, WM_SETTINGCHANGE}) {
        SCOPED_TRACE(message);
        native::Settle(Window());
        ASSERT_FALSE(GetUpdateRect(picture, nullptr, FALSE));
        SendMessageW(Window(), message, message == WM_SETTINGCHANGE ? SPI_SETHIGHCONTRAST : 0, 0);
        EXPECT_TRUE(GetUpdateRect(picture, nullptr, FALSE));
    }
}

// Windows' high-contrast mode: every outline in the highlight colour, no
// fill, the note in the window's colours. Wine 8 does not let a program
// switch the mode, so the window's mark is painted as the picture paints it
// in that mode, over the picture painted without it.
TEST_F(Win32TablePlace, InHighContrastEveryLineIsTheHighlightColourAndNothingIsFilled) {
    const Pixels plain = PaintUnmarked();
    HWND picture = Native("img1");
    const UINT dpi = GetDpiForWindow(Window());
    const platform::Drawing* drawing = Form().img1->Row().drawing;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(picture, WM_GETFONT, 0, 0));
    // The picture with `mark` painted over it in high contrast.
    const auto paint = [&](const platform::PictureMark& mark) {
        const platform::PictureMark shown = Form().img1->Mark();
        Pixels marked{plain.width, plain.height, {}};
        marked.pixels = PaintedPixels(plain.width, plain.height, [&](HDC dc) {
            Form().img1->SetMark({});
            DrawPictureInto(Window(), picture, dc);
            platform::backend::DrawMark(dc, mark, {0, 0}, dpi, drawing, font, true);
        });
        Form().img1->SetMark(shown);
        return marked;
    };
    const int frame = std::max(1, MulDiv(1, static_cast<int>(dpi), 96));
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);

    const platform::PictureMark mark = Form().img1->Mark();
    const Pixels marked = paint(mark);
    int outlines = 0;
    for (const platform::MarkBox& box : mark.boxes) {
        const RECT outer = Scaled(box.box, dpi);
        if (platform::MarkStyleOf(box.level).lineWidth > 0) {
            ++outlines;
            EXPECT_EQ(marked.At(outer.left + frame, (outer.top + outer.bottom) / 2), highlight);
            EXPECT_EQ(marked.At((outer.left + outer.right) / 2, outer.bottom - 1), highlight);
        }
    }
    EXPECT_EQ(outlines, 6) << "five offered cells and the picked one";
    // No fill: every pixel the mark does not paint is the picture's own,
    // the bands' inside included.
    int changed = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        changed += marked.pixels[i] != highlight && marked.pixels[i] != plain.pixels[i] ? 1 : 0;
    }
    EXPECT_EQ(changed, 0);

    platform::PictureMark note;
    note.note = picture::NoteCell("C3");
    const Pixels noted = paint(note);
    const RECT box = Scaled(note.note.box, dpi);
    EXPECT_EQ(noted.At(box.left + 3 * frame, box.top + 3 * frame), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(noted.At(box.left, (box.top + box.bottom) / 2), GetSysColor(COLOR_WINDOWTEXT))
        << "the note's frame";
}

// How the user copies the result: the command's shortcut with the focus in a
// field or in the class list, the context menus of the picture and of the
// window's background, and the context menu opened from the keyboard.
struct CopyCase {
    const char* name;
    const char* focus; // the control with the focus first
    bool throughDriver = true;
    CopyVia via = CopyVia::Shortcut;
    native::Chord menuChord{};
    WORD menuKey = 0; // opens the context menu from the keyboard
};

void PrintTo(const CopyCase& copy, std::ostream* out) {
    *out << copy.name;
}

class Win32Copy : public Win32TablePlace, public testing::WithParamInterface<CopyCase> {};

// The result as ResultSummary writes it, with Windows' line ends; the field
// with the focus keeps its text (the shortcut types no letter into it).
TEST_P(Win32Copy, PutsTheResultOnTheClipboardWithWindowsLineEnds) {
    const CopyCase& copy = GetParam();
    TForm1& form = Form();
    HWND focus = Native(copy.focus);
    SetFocus(focus);
    native::Settle(Window());
    const std::string text = native::Utf8(native::Text(focus));
    if (copy.throughDriver) {
        Action action;
        action.kind = ActionKind::CopyResult;
        action.copyVia = copy.via;
        driver_->Apply(action);
    } else {
        const platform::CommandRow& command = form.FindCommand("actCopyResult").Row();
        native::ChooseInNextMenu(native::Wide(std::string(command.caption) + "\t" +
                                              platform::ShortcutText(command.shortcut)));
        native::Press(copy.menuChord, copy.menuKey);
        native::Settle(Window());
        EXPECT_EQ(native::MenuChoiceMade(), native::MenuChoice::Chosen);
    }
    std::string expected;
    for (const char c : form.ResultSummary()) {
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_NE(form.ResultSummary().find("C3"), std::string::npos);
    EXPECT_EQ(native::ClipboardText(), expected);
    EXPECT_EQ(native::Utf8(native::Text(focus)), text);
    EXPECT_TRUE(driver_->Read().errorBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Win32Copy,
    testing::Values(CopyCase{"ShortcutInAField", "edtL"}, CopyCase{"ShortcutInTheList", "cbbPC"},
                    CopyCase{"ShortcutInAReadOnlyField", "edtST"},
                    CopyCase{"PictureMenu", "edtD", true, CopyVia::PictureMenu},
                    CopyCase{"BackgroundMenu", "cbbPC", true, CopyVia::BackgroundMenu},
                    CopyCase{"ShiftF10InTheList", "cbbPC", false, {}, {VK_SHIFT}, VK_F10},
                    CopyCase{"MenuKeyInTheList", "cbbPC", false, {}, {}, VK_APPS},
                    CopyCase{"MenuKeyOnTheLink", "lbl17", false, {}, {}, VK_APPS}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// While another program holds the clipboard open, copying fails with an
// error box that says so, and the clipboard keeps what it held.
TEST_F(Win32TablePlace, ACopyWhileTheClipboardIsHeldSaysItCouldNotBeWritten) {
    ASSERT_TRUE(native::SetClipboardText(nullptr, "kept"));
    std::promise<void> opened;
    std::promise<void> done;
    std::thread holder([&] {
        const bool held = OpenClipboard(nullptr) != FALSE;
        opened.set_value();
        done.get_future().wait();
        if (held) {
            CloseClipboard();
        }
    });
    opened.get_future().wait();
    Action copy;
    copy.kind = ActionKind::CopyResult;
    copy.copyVia = CopyVia::Shortcut;
    driver_->Apply(copy);
    done.set_value();
    holder.join();
    const std::vector<std::string> boxes = driver_->Read().errorBoxes;
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes.front().starts_with("the clipboard could not be written")) << boxes.front();
    EXPECT_EQ(native::ClipboardText(), "kept");
}

// A field's own Ctrl+C still copies its selection, not the result.
TEST_F(Win32TablePlace, CtrlCInAFieldStillCopiesItsSelection) {
    HWND field = Native("edtBCD");
    SetFocus(field);
    native::Settle(Window());
    SendMessageW(field, EM_SETSEL, 0, 2);
    native::Press(native::Chord{VK_CONTROL}, 'C');
    native::Settle(Window());
    EXPECT_EQ(native::ClipboardText(), "41");
}

} // namespace
