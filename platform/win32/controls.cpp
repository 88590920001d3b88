// SPDX-License-Identifier: MIT
// The controls: native EDIT, STATIC, BUTTON (group box) and COMBOBOX windows
// behind the face's control handles.
#include "platform/win32/controls.h"

#include "platform/win32/accessible.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

namespace backend {

namespace {

constexpr wchar_t kControlProperty[] = L"Skarvel.Control";
constexpr UINT_PTR kSubclassId = 1;
// Every control's answer to assistive technology, beside the subclass of its
// kind.
constexpr UINT_PTR kAccessibleSubclassId = 2;

// Rows a closed drop-down list opens to, beyond its own height.
constexpr int kDroppedRows = 6;

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Asks the key-press handler about one typed character. A handler that
// failed has not accepted it.
char32_t Filtered(Edit& edit, char32_t key) {
    if (!edit.OnKeyPress) {
        return key;
    }
    bool handled = false;
    Dispatch([&] {
        edit.OnKeyPress(key);
        handled = true;
    });
    return handled ? key : 0;
}

// Types a character into the native edit, as UTF-16.
void TypeCharacter(HWND hwnd, char32_t key, LPARAM lParam) {
    if (key >= 0x10000 && key <= 0x10FFFF) {
        const char32_t offset = key - 0x10000;
        DefSubclassProc(hwnd, WM_CHAR, 0xD800 + (offset >> 10), lParam);
        DefSubclassProc(hwnd, WM_CHAR, 0xDC00 + (offset & 0x3FF), lParam);
    } else if (key < 0x10000) {
        DefSubclassProc(hwnd, WM_CHAR, key, lParam);
    }
}

// The key filter sits where the characters arrive: WM_CHAR, which Windows
// produces from the keys with the keyboard layout, the input method and the
// control key already applied (Ctrl+C is 3, Ctrl+V 22, Backspace 8, Return 13).
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR data) {
    auto* control = reinterpret_cast<ControlImpl*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        // Return and Escape type characters that the key filter sees; the
        // dialog navigation would otherwise take them as OK and Cancel.
        LRESULT code = DefSubclassProc(hwnd, message, wParam, lParam);
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
            (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_KEYDOWN:
        // Ctrl+A reaches the key filter as the character 1, like every
        // Ctrl+letter; the edit's own select-all on the key would go around
        // it (and some systems even report that as a change of the text).
        if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 &&
            !static_cast<Edit&>(*control->face).ReadOnly()) {
            return 0;
        }
        break;
    case WM_CHAR: {
        auto& edit = static_cast<Edit&>(*control->face);
        const auto unit = static_cast<wchar_t>(wParam);
        if (edit.ReadOnly()) {
            // Nothing to type into: only copying and selecting all do
            // anything, and every other character would only beep.
            if (unit == 0x03 || unit == 0x01) {
                break;
            }
            return 0;
        }
        char32_t key = unit;
        if (IsHighSurrogate(unit)) {
            control->pendingHighSurrogate = unit;
            return 0;
        }
        if (IsLowSurrogate(unit)) {
            if (control->pendingHighSurrogate == 0) {
                return 0;
            }
            key = 0x10000 +
                  ((static_cast<char32_t>(control->pendingHighSurrogate) - 0xD800) << 10) +
                  (static_cast<char32_t>(unit) - 0xDC00);
        }
        control->pendingHighSurrogate = 0;
        key = Filtered(edit, key);
        // Return and Escape type nothing into a single-line edit (it would
        // only beep); a discarded key is gone without a sound.
        if (key == 0 || key == U'\r' || key == U'\x1b' || key == U'\n') {
            return 0;
        }
        TypeCharacter(hwnd, key, lParam);
        return 0;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, EditProc, kSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK AccessibleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    if (message == WM_GETOBJECT) {
        LRESULT result = 0;
        if (AnswerGetObject(hwnd, wParam, lParam, ControlFacts, result)) {
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, AccessibleProc, kAccessibleSubclassId);
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The spacing between the characters of a unit label ("[mm]") that fits its
// text into the label's width: the font's own where the text fits, else as
// little less as fits, at most one pixel per character at 96 dpi. A unit
// label sits in the space its layout row gives it, which some fonts' bracket
// widths overrun.
int UnitLabelSpacing(HDC dc, std::wstring_view text, int width, UINT dpi) {
    const int tightest = -win32::Scale(1, dpi);
    int spacing = 0;
    for (; spacing > tightest; --spacing) {
        SetTextCharacterExtra(dc, spacing);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
        // The extent counts the spacing after the last character as well,
        // which draws nothing.
        if (extent.cx + spacing <= width) {
            break;
        }
    }
    SetTextCharacterExtra(dc, 0);
    return spacing;
}

// A unit label paints itself: its text whole, in the label's colours.
void PaintUnitLabel(const ControlImpl& control, UINT message, HDC given) {
    HWND hwnd = control.hwnd;
    PAINTSTRUCT paint{};
    HDC dc = message == WM_PAINT ? BeginPaint(hwnd, &paint) : given;
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(hwnd, &client);
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC,
                                                           reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(hwnd)));
        FillRect(dc, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
        const std::wstring text = win32::Widen(win32::WindowText(hwnd));
        HGDIOBJ previous = SelectObject(dc, control.font);
        const int spacing = UnitLabelSpacing(dc, text, client.right, control.form->dpi);
        SetTextCharacterExtra(dc, spacing);
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 0, 0, text.data(), static_cast<int>(text.size()));
        SetTextCharacterExtra(dc, 0);
        SelectObject(dc, previous);
    }
    if (message == WM_PAINT) {
        EndPaint(hwnd, &paint);
    }
}

// Labels take the mouse: entering and leaving (TrackMouseEvent), and a click
// that is a press and a release both on the label.
LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR data) {
    auto* control = reinterpret_cast<ControlImpl*>(data);
    auto& label = static_cast<Label&>(*control->face);
    switch (message) {
    case WM_MOUSEMOVE: {
        // While the label holds the mouse (a press on it), moves outside it
        // arrive here too: they are no entering.
        RECT client{};
        GetClientRect(hwnd, &client);
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const bool inside = PtInRect(&client, point) != FALSE;
        if (inside && !control->mouseInside) {
            control->mouseInside = true;
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd;
            TrackMouseEvent(&track);
            if (label.OnMouseEnter) {
                Dispatch(label.OnMouseEnter);
            }
        } else if (!inside && control->mouseInside) {
            control->mouseInside = false;
            if (label.OnMouseLeave) {
                Dispatch(label.OnMouseLeave);
            }
        }
        break;
    }
    case WM_MOUSELEAVE:
        if (control->mouseInside) {
            control->mouseInside = false;
            if (label.OnMouseLeave) {
                Dispatch(label.OnMouseLeave);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        control->pressed = true;
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        if (control->pressed) {
            control->pressed = false;
            ReleaseCapture();
            RECT client{};
            GetClientRect(hwnd, &client);
            const POINT point{static_cast<short>(LOWORD(lParam)),
                              static_cast<short>(HIWORD(lParam))};
            if (PtInRect(&client, point)) {
                label.Click();
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        control->pressed = false;
        break;
    case WM_GETDLGCODE:
        // A link takes Return and Space, which the dialog navigation would
        // otherwise turn into the window's (absent) default button.
        if (label.OnClick) {
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            LRESULT code = DefSubclassProc(hwnd, message, wParam, lParam);
            if (msg != nullptr && msg->message == WM_KEYDOWN &&
                (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE)) {
                code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        break;
    case WM_KEYDOWN:
        // Return or Space on the focused link opens it as a click does; a
        // held key opens it once.
        if ((wParam == VK_RETURN || wParam == VK_SPACE) && (lParam & (1L << 30)) == 0 &&
            label.OnClick) {
            label.Click();
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters of those keys type nothing and must not beep.
        if ((wParam == L'\r' || wParam == L' ') && label.OnClick) {
            return 0;
        }
        break;
    case kOpenLinkMessage:
        label.Click();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        if ((label.Row().flags & kUnit) != 0) {
            PaintUnitLabel(*control, message, reinterpret_cast<HDC>(wParam));
            return 0;
        }
        if (GetFocus() == hwnd) {
            // The focus, drawn over the label's own painting.
            const LRESULT painted = DefSubclassProc(hwnd, message, wParam, lParam);
            HDC dc = message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : GetDC(hwnd);
            RECT client{};
            GetClientRect(hwnd, &client);
            DrawFocusRect(dc, &client);
            if (message == WM_PAINT) {
                ReleaseDC(hwnd, dc);
            }
            return painted;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, LabelProc, kSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

COLORREF ToColorref(Color colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

Color FromColorref(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// A closed drop-down list is as high as its row: the selection field takes
// what the frame leaves, and each item of the open list is as high as it.
// The closed height follows the field's height one to one, whatever the frame
// adds, so one measured step gets there.
void FitComboBox(const ControlImpl& control, int height) {
    const auto closedHeight = [&] {
        RECT window{};
        GetWindowRect(control.hwnd, &window);
        return static_cast<int>(window.bottom - window.top);
    };
    const auto field = SendMessageW(control.hwnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (field == CB_ERR) {
        return;
    }
    SendMessageW(control.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    const int wanted = static_cast<int>(field) + height - closedHeight();
    if (wanted > 0) {
        SendMessageW(control.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), wanted);
        SendMessageW(control.hwnd, CB_SETITEMHEIGHT, 0, wanted);
    }
}

// The row's rectangle in the window's client area, in layout units.
Rect FormPosition(const ControlRow& row, const ControlRow* group) {
    Rect rect{row.left, row.top, row.width, row.height};
    if (group != nullptr) {
        rect.left += group->left;
        rect.top += group->top;
    }
    return rect;
}

// The window rectangle in device pixels; a combo box's window is as high as
// its open list.
RECT DevicePosition(const ControlRow& row, const ControlRow* group, UINT dpi) {
    const Rect rect = FormPosition(row, group);
    const int height =
        row.kind == ControlKind::ComboBox ? rect.height * (1 + kDroppedRows) : rect.height;
    const int left = win32::Scale(rect.left, dpi);
    const int top = win32::Scale(rect.top, dpi);
    return {left, top, left + win32::Scale(rect.width, dpi), top + win32::Scale(height, dpi)};
}

// The font and, for a combo box, the height of the closed box; the control
// is already where it belongs.
void SetFont(ControlImpl& control, const ControlRow& row) {
    SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control.font), FALSE);
    if (row.kind == ControlKind::ComboBox) {
        FitComboBox(control, win32::Scale(row.height, control.form->dpi));
    }
}

} // namespace

ControlImpl::~ControlImpl() {
    if (hwnd != nullptr) {
        RemovePropW(hwnd, kControlProperty);
        RemoveWindowSubclass(hwnd, EditProc, kSubclassId);
        RemoveWindowSubclass(hwnd, LabelProc, kSubclassId);
        RemoveWindowSubclass(hwnd, AccessibleProc, kAccessibleSubclassId);
        DestroyWindow(hwnd);
    }
    if (picture.bitmap != nullptr) {
        DeleteObject(picture.bitmap);
    }
}

void UpdateKeyboardAccess(ControlImpl& control) {
    if (control.face->Kind() != ControlKind::Label) {
        return;
    }
    const bool link = static_cast<bool>(static_cast<Label&>(*control.face).OnClick);
    const LONG_PTR style = GetWindowLongPtrW(control.hwnd, GWL_STYLE);
    const LONG_PTR wanted = link ? (style | WS_TABSTOP) : (style & ~LONG_PTR{WS_TABSTOP});
    if (wanted != style) {
        SetWindowLongPtrW(control.hwnd, GWL_STYLE, wanted);
    }
}

ControlImpl* ControlOf(HWND hwnd) {
    return static_cast<ControlImpl*>(GetPropW(hwnd, kControlProperty));
}

std::unique_ptr<ControlImpl> PrepareControl(FormImpl& form, const ControlRow& row,
                                            ControlImpl* group) {
    auto impl = std::make_unique<ControlImpl>();
    impl->form = &form;
    impl->group = group;
    if (row.kind == ControlKind::Picture) {
        if (row.picture.empty()) {
            throw std::runtime_error("the picture " + std::string(row.name) + " has no data");
        }
        impl->picture = win32::DecodeJpeg(row.picture);
    }
    return impl;
}

std::unique_ptr<Control> CreateControl(std::unique_ptr<ControlImpl> impl, const ControlRow& row,
                                       const ControlRow* groupRow, int id) {
    ControlImpl& control = *impl;
    FormImpl& form = *control.form;

    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    std::wstring text = win32::Widen(row.text);
    switch (row.kind) {
    case ControlKind::Picture:
        style |= SS_OWNERDRAW;
        text.clear();
        break;
    case ControlKind::Label:
        // SS_NOTIFY: a plain static is transparent to the mouse.
        style |= ((row.flags & kAlignRight) != 0 ? SS_RIGHT : SS_LEFTNOWORDWRAP) | SS_NOPREFIX |
                 SS_NOTIFY;
        control.colour = GetSysColor(COLOR_WINDOWTEXT);
        break;
    case ControlKind::GroupBox:
        windowClass = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
    case ControlKind::Edit:
        windowClass = L"EDIT";
        style |= ES_AUTOHSCROLL | ((row.flags & kReadOnly) != 0 ? ES_READONLY : 0);
        exStyle |= WS_EX_CLIENTEDGE;
        break;
    case ControlKind::StaticText:
        style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX | ((row.flags & kSunken) != 0 ? SS_SUNKEN : 0);
        break;
    case ControlKind::ComboBox:
        windowClass = L"COMBOBOX";
        style |= WS_VSCROLL | ((row.flags & kDropDownList) != 0 ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
        text.clear();
        break;
    }
    // The controls the keyboard works in; the layout's order of the others
    // (group boxes, static texts) only places them in the sequence.
    if (row.tabOrder >= 0 && (row.kind == ControlKind::Edit || row.kind == ControlKind::ComboBox)) {
        style |= WS_TABSTOP;
    }
    // Created where it belongs, at the window's resolution: each move or
    // resize afterwards would be one more round trip to the window system.
    const RECT place = DevicePosition(row, groupRow, form.dpi);
    control.hwnd = CreateWindowExW(exStyle, windowClass, text.c_str(), style, place.left, place.top,
                                   place.right - place.left, place.bottom - place.top, form.hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control.hwnd == nullptr) {
        throw std::runtime_error(
            win32::LastErrorText("cannot create the control " + std::string(row.name)));
    }
    SetPropW(control.hwnd, kControlProperty, &control);
    const auto data = reinterpret_cast<DWORD_PTR>(&control);
    if (row.kind == ControlKind::Edit) {
        SetWindowSubclass(control.hwnd, EditProc, kSubclassId, data);
    } else if (row.kind == ControlKind::Label) {
        SetWindowSubclass(control.hwnd, LabelProc, kSubclassId, data);
    }
    SetWindowSubclass(control.hwnd, AccessibleProc, kAccessibleSubclassId, data);

    std::unique_ptr<Control> face;
    switch (row.kind) {
    case ControlKind::Picture:
        face = std::make_unique<Picture>(row, std::move(impl));
        break;
    case ControlKind::Label:
        face = std::make_unique<Label>(row, std::move(impl));
        break;
    case ControlKind::GroupBox:
        face = std::make_unique<GroupBox>(row, std::move(impl));
        break;
    case ControlKind::Edit:
        face = std::make_unique<Edit>(row, std::move(impl));
        break;
    case ControlKind::StaticText:
        face = std::make_unique<StaticText>(row, std::move(impl));
        break;
    case ControlKind::ComboBox:
        face = std::make_unique<ComboBox>(row, std::move(impl));
        break;
    }
    if (!face) {
        throw std::runtime_error("the control " + std::string(row.name) + " is of no known kind");
    }
    control.face = face.get();
    control.font = form.FontFor(row.font);
    SetFont(control, row);
    return face;
}

void PlaceControl(ControlImpl& control) {
    const ControlRow& row = control.face->Row();
    const RECT place = DevicePosition(
        row, control.group != nullptr ? &control.group->face->Row() : nullptr, control.form->dpi);
    SetWindowPos(control.hwnd, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetFont(control, row);
    InvalidateRect(control.hwnd, nullptr, TRUE);
}

void ControlCommand(ControlImpl& control, UINT notification) {
    switch (control.face->Kind()) {
    case ControlKind::Edit:
        // EN_CHANGE: every edit by the user, and a program assignment (which
        // Edit::SetText makes only for a different text).
        if (notification == EN_CHANGE) {
            auto& edit = static_cast<Edit&>(*control.face);
            if (edit.OnChange) {
                Dispatch(edit.OnChange);
            }
        }
        break;
    case ControlKind::ComboBox:
        // CBN_SELCHANGE comes from the user's picks only; CB_SETCURSEL and
        // CB_RESETCONTENT from the program send nothing.
        if (notification == CBN_SELCHANGE) {
            auto& combo = static_cast<ComboBox&>(*control.face);
            if (combo.OnChange) {
                Dispatch(combo.OnChange);
            }
        }
        break;
    default:
        break;
    }
}

LRESULT ControlColours(ControlImpl& control, HDC dc) {
    switch (control.face->Kind()) {
    case ControlKind::Label:
        SetTextColor(dc, control.colour);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case ControlKind::Edit:
        // A read-only edit keeps the look of an edit: window colours.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    default:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
}

namespace {

// A rectangle of the drawing, in device pixels from `origin`.
RECT DeviceRect(POINT origin, int left, int top, int right, int bottom, UINT dpi) {
    return {origin.x + win32::Scale(left, dpi), origin.y + win32::Scale(top, dpi),
            origin.x + win32::Scale(right, dpi), origin.y + win32::Scale(bottom, dpi)};
}

void Fill(HDC dc, const RECT& rect, Color colour) {
    if (HBRUSH brush = CreateSolidBrush(ToColorref(colour))) {
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

// The face of a drawing's font role on this system. Where none of Windows'
// Chinese fonts is installed, no face is named and the character set alone
// lets the font mapper take whatever font the system has for it.
std::wstring DrawingFace(FontRole role) {
    switch (role) {
    case FontRole::ChineseUi:
        break;
    }
    return win32::ChineseUiFace();
}

HFONT DrawingFont(const Drawing& drawing, std::wstring_view face, bool bold, UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = -win32::Scale(drawing.fontPixels, dpi);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = GB2312_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

// The picture drawn from its description at the window's resolution: every
// line and letter at the screen's own pixels, where the JPEG would be an
// enlarged bitmap.
void DrawDrawing(HDC dc, const Drawing& drawing, POINT origin, UINT dpi) {
    Fill(dc, DeviceRect(origin, 0, 0, drawing.width, drawing.height, dpi), drawing.background);
    const std::wstring face = DrawingFace(drawing.font);
    HFONT fonts[2] = {DrawingFont(drawing, face, false, dpi),
                      DrawingFont(drawing, face, true, dpi)};
    const int line = std::max(1, win32::Scale(1, dpi));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ previous = SelectObject(dc, fonts[0]);
    for (const DrawingCell& cell : drawing.cells) {
        const Rect& box = cell.box;
        const RECT outer =
            DeviceRect(origin, box.left, box.top, box.left + box.width, box.top + box.height, dpi);
        Fill(dc, outer, cell.fill);
        // The frame's right and bottom lines lie on the cell's right and
        // bottom edge, where the neighbour's left and top lines are.
        Fill(dc, {outer.left, outer.top, outer.right + line, outer.top + line}, cell.frame);
        Fill(dc, {outer.left, outer.bottom, outer.right + line, outer.bottom + line}, cell.frame);
        Fill(dc, {outer.left, outer.top, outer.left + line, outer.bottom + line}, cell.frame);
        Fill(dc, {outer.right, outer.top, outer.right + line, outer.bottom + line}, cell.frame);
        if (cell.text.empty()) {
            continue;
        }
        SelectObject(dc, fonts[cell.bold ? 1 : 0]);
        SetTextColor(dc, ToColorref(cell.ink));
        const std::wstring text = win32::Widen(cell.text);
        RECT inside{outer.left + line, outer.top + line, outer.right, outer.bottom};
        RECT measured = inside;
        constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                  kFormat | DT_CALCRECT);
        const int height = measured.bottom - measured.top;
        RECT centred = inside;
        centred.top = inside.top + (inside.bottom - inside.top - height) / 2;
        centred.bottom = centred.top + height;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &centred, kFormat);
    }
    SelectObject(dc, previous);
    for (HFONT font : fonts) {
        if (font != nullptr) {
            DeleteObject(font);
        }
    }
}

} // namespace

void DrawPicture(const ControlImpl& control, const DRAWITEMSTRUCT& item) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const Drawing* drawing = control.face->Row().drawing;
    if (control.form->dpi > 96 && drawing != nullptr) {
        DrawDrawing(item.hDC, *drawing, {item.rcItem.left, item.rcItem.top}, control.form->dpi);
        return;
    }
    const win32::DecodedPicture& picture = control.picture;
    if (picture.bitmap == nullptr) {
        return;
    }
    HDC memory = CreateCompatibleDC(item.hDC);
    if (memory == nullptr) {
        return;
    }
    HGDIOBJ previous = SelectObject(memory, picture.bitmap);
    // At its natural size in layout units at the top left, not centred. At a
    // resolution above 96 dpi with no drawing to draw instead, the bitmap is
    // enlarged to that size, smoothly.
    const UINT dpi = control.form->dpi;
    if (dpi == 96) {
        BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, picture.width, picture.height, memory,
               0, 0, SRCCOPY);
    } else {
        const int previousMode = SetStretchBltMode(item.hDC, HALFTONE);
        SetBrushOrgEx(item.hDC, 0, 0, nullptr);
        StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, win32::Scale(picture.width, dpi),
                   win32::Scale(picture.height, dpi), memory, 0, 0, picture.width, picture.height,
                   SRCCOPY);
        SetStretchBltMode(item.hDC, previousMode);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
}

} // namespace backend

using backend::ControlImpl;

// --- Control -----------------------------------------------------------------

Control::Control(const ControlRow& row, std::unique_ptr<ControlImpl> impl)
    : row_(row), impl_(std::move(impl)) {}

Control::~Control() = default;

void* Control::NativeHandle() const noexcept {
    return impl_->hwnd;
}

Rect Control::Bounds() const {
    const ControlImpl& control = *impl_;
    RECT window{};
    GetWindowRect(control.hwnd, &window);
    MapWindowPoints(nullptr, control.form->hwnd, reinterpret_cast<POINT*>(&window), 2);
    const UINT dpi = control.form->dpi;
    Rect bounds{win32::Unscale(window.left, dpi), win32::Unscale(window.top, dpi),
                win32::Unscale(window.right - window.left, dpi),
                win32::Unscale(window.bottom - window.top, dpi)};
    if (control.group != nullptr) {
        // Relative to the group box, where the group box is now.
        const Rect group = control.group->face->Bounds();
        bounds.left -= group.left;
        bounds.top -= group.top;
    }
    return bounds;
}

std::string Control::DisplayedText() const {
    switch (Kind()) {
    case ControlKind::Picture:
        return {};
    case ControlKind::ComboBox:
        return static_cast<const ComboBox&>(*this).Text();
    default:
        return win32::WindowText(impl_->hwnd);
    }
}

// --- Edit --------------------------------------------------------------------

Edit::Edit(const ControlRow& row, std::unique_ptr<ControlImpl> impl)
    : Control(row, std::move(impl)) {}

std::string Edit::Text() const {
    return win32::WindowText(Impl().hwnd);
}

void Edit::SetText(std::string_view text) {
    // WM_SETTEXT notifies EN_CHANGE even for the same text; an unchanged
    // text is no change.
    if (Text() == text) {
        return;
    }
    win32::SetWindowTextUtf8(Impl().hwnd, text);
}

bool Edit::ReadOnly() const {
    return (GetWindowLongPtrW(Impl().hwnd, GWL_STYLE) & ES_READONLY) != 0;
}

// --- StaticText ----------------------------------------------------------------

StaticText::StaticText(const ControlRow& row, std::unique_ptr<ControlImpl> impl)
    : Control(row, std::move(impl)) {}

std::string StaticText::Caption() const {
    return win32::WindowText(Impl().hwnd);
}

void StaticText::SetCaption(std::string_view text) {
    win32::SetWindowTextUtf8(Impl().hwnd, text);
}

// --- Label ---------------------------------------------------------------------

Label::Label(const ControlRow& row, std::unique_ptr<ControlImpl> impl)
    : Control(row, std::move(impl)) {}

std::string Label::Caption() const {
    return win32::WindowText(Impl().hwnd);
}

void Label::SetCaption(std::string_view text) {
    win32::SetWindowTextUtf8(Impl().hwnd, text);
}

Color Label::FontColor() const {
    return backend::FromColorref(Impl().colour);
}

void Label::SetFontColor(Color colour) {
    ControlImpl& control = Impl();
    const COLORREF value = backend::ToColorref(colour);
    if (control.colour != value) {
        control.colour = value;
        InvalidateRect(control.hwnd, nullptr, TRUE);
    }
}

void Label::Click() {
    if (OnClick) {
        Dispatch(OnClick);
    }
}

// --- ComboBox --------------------------------------------------------------------

ComboBox::ComboBox(const ControlRow& row, std::unique_ptr<ControlImpl> impl)
    : Control(row, std::move(impl)) {}

void ComboBox::Clear() {
    SendMessageW(Impl().hwnd, CB_RESETCONTENT, 0, 0);
}

void ComboBox::AddItem(std::string_view text) {
    const std::wstring item = win32::Widen(text);
    const LRESULT index =
        SendMessageW(Impl().hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    if (index == CB_ERR || index == CB_ERRSPACE) {
        throw std::runtime_error("cannot add an item to the list " + std::string(Name()));
    }
}

int ComboBox::Count() const {
    const LRESULT count = SendMessageW(Impl().hwnd, CB_GETCOUNT, 0, 0);
    return count == CB_ERR ? 0 : static_cast<int>(count);
}

std::string ComboBox::Item(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list index out of bounds (" + std::to_string(index) + ")");
    }
    HWND hwnd = Impl().hwnd;
    const LRESULT length = SendMessageW(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(hwnd, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return win32::Narrow(text);
}

int ComboBox::ItemIndex() const {
    const LRESULT index = SendMessageW(Impl().hwnd, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

void ComboBox::SetItemIndex(int index) {
    // An index outside the list deselects, as -1 does.
    SendMessageW(Impl().hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string ComboBox::Text() const {
    const int index = ItemIndex();
    return index < 0 ? std::string() : Item(index);
}

// --- GroupBox, Picture -----------------------------------------------------------

GroupBox::GroupBox(const ControlRow& row, std::unique_ptr<ControlImpl> impl)
    : Control(row, std::move(impl)) {}

std::string GroupBox::Caption() const {
    return win32::WindowText(Impl().hwnd);
}

Picture::Picture(const ControlRow& row, std::unique_ptr<ControlImpl> impl)
    : Control(row, std::move(impl)) {}

int Picture::PictureWidth() const {
    return Impl().picture.width;
}

int Picture::PictureHeight() const {
    return Impl().picture.height;
}

} // namespace platform
