// SPDX-License-Identifier: MIT
// The edit field: a native EDIT window whose typed characters pass the key
// filter first.
#include "platform/win32/control.h"

#include <string>
#include <string_view>

namespace platform {

namespace backend {

namespace {

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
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
        key = FilteredKey(edit, key);
        // Return and Escape type nothing into a single-line edit (it would
        // only beep); a discarded key is gone without a sound.
        if (key == 0 || key == U'\r' || key == U'\x1b' || key == U'\n') {
            return 0;
        }
        TypeCharacter(hwnd, key, lParam);
        return 0;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, EditProc, kKindSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace

const ControlKindTraits kEditTraits = [] {
    ControlKindTraits kind;
    kind.windowClass = L"EDIT";
    kind.style = [](const ControlRow& row) -> DWORD {
        return ES_AUTOHSCROLL | ((row.flags & kReadOnly) != 0 ? ES_READONLY : 0);
    };
    kind.exStyle = WS_EX_CLIENTEDGE;
    kind.takesKeyboard = true;
    kind.subclass = EditProc;
    kind.makeFace = [](const ControlRow& row, ControlImplPtr impl) -> std::unique_ptr<Control> {
        return std::make_unique<Edit>(row, std::move(impl));
    };
    // EN_CHANGE: every edit by the user, and a program assignment (which
    // Edit::SetText makes only for a different text).
    kind.command = [](ControlImpl& control, UINT notification) {
        if (notification == EN_CHANGE) {
            auto& edit = static_cast<Edit&>(*control.face);
            if (edit.OnChange) {
                Dispatch(edit.OnChange);
            }
        }
    };
    // A read-only edit keeps the look of an edit: window colours.
    kind.colours = [](ControlImpl&, HDC dc) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    };
    // What a field shows is its value.
    kind.describe = [](const Control& control, AccessibleFacts& facts) {
        facts.role = ROLE_SYSTEM_TEXT;
        facts.value = control.DisplayedText();
        facts.hasValue = true;
        if (static_cast<const Edit&>(control).ReadOnly()) {
            facts.states |= STATE_SYSTEM_READONLY;
        }
    };
    return kind;
}();

} // namespace backend

using backend::ControlImpl;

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

} // namespace platform
