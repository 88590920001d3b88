// SPDX-License-Identifier: MIT
// The label: a native STATIC window that takes the mouse, and with a click
// handler is a link the keyboard reaches and opens. A unit label paints
// itself so that its text fits the room its row gives it.
#include "platform/win32/control.h"

#include <string>
#include <string_view>

namespace platform {

namespace backend {

namespace {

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
        RemoveWindowSubclass(hwnd, LabelProc, kKindSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// A label with a click handler is a link.
bool IsLink(const Control& control) {
    return static_cast<bool>(static_cast<const Label&>(control).OnClick);
}

} // namespace

const ControlKindTraits kLabelTraits = [] {
    ControlKindTraits kind;
    // SS_NOTIFY: a plain static is transparent to the mouse.
    kind.style = [](const ControlRow& row) -> DWORD {
        return ((row.flags & kAlignRight) != 0 ? SS_RIGHT : SS_LEFTNOWORDWRAP) | SS_NOPREFIX |
               SS_NOTIFY;
    };
    kind.subclass = LabelProc;
    kind.makeFace = [](const ControlRow& row, ControlImplPtr impl) -> std::unique_ptr<Control> {
        return std::make_unique<Label>(row, std::move(impl));
    };
    kind.prepare = [](ControlImpl& control, const ControlRow&) {
        control.colour = GetSysColor(COLOR_WINDOWTEXT);
    };
    // A label that has a click handler by now is a link, which the keyboard
    // reaches with Tab after the window's other controls (the handlers are
    // bound after the controls are made, so this is asked when the window is
    // shown).
    kind.beforeShow = [](ControlImpl& control) {
        const bool link = IsLink(*control.face);
        const LONG_PTR style = GetWindowLongPtrW(control.hwnd, GWL_STYLE);
        const LONG_PTR wanted = link ? (style | WS_TABSTOP) : (style & ~LONG_PTR{WS_TABSTOP});
        if (wanted != style) {
            SetWindowLongPtrW(control.hwnd, GWL_STYLE, wanted);
        }
    };
    kind.colours = [](ControlImpl& control, HDC dc) {
        SetTextColor(dc, control.colour);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    };
    // A label's content is its name and description.
    kind.describe = [](const Control& control, AccessibleFacts& facts) {
        if (IsLink(control)) {
            facts.role = ROLE_SYSTEM_LINK;
            facts.states |= STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE;
            facts.opensAsDefaultAction = true;
        } else {
            facts.role = ROLE_SYSTEM_STATICTEXT;
        }
    };
    return kind;
}();

} // namespace backend

using backend::ControlImpl;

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

} // namespace platform
