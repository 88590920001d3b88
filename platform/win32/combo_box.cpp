// SPDX-License-Identifier: MIT
// The drop-down list: a native COMBOBOX window, as high as its row when
// closed, that opens the window's context menu from the keyboard.
#include "platform/win32/control.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

namespace backend {

namespace {

// Rows a closed drop-down list opens to, beyond its own height.
constexpr int kDroppedRows = 6;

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

// Shift+F10 and the menu key open the window's context menu. The list passes
// the keys on to its drop-down part, which would open none (it is no child
// of the window), so the list opens it itself, and swallows the keys'
// releases that would ask again.
bool IsMenuKey(UINT message, WPARAM key) {
    return key == VK_APPS ||
           (key == VK_F10 && (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) &&
            GetKeyState(VK_SHIFT) < 0);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (IsMenuKey(message, wParam)) {
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
            return 0;
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (IsMenuKey(message, wParam)) {
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, ComboProc, kKindSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace

const ControlKindTraits kComboBoxTraits = [] {
    ControlKindTraits kind;
    kind.windowClass = L"COMBOBOX";
    kind.style = [](const ControlRow& row) -> DWORD {
        return WS_VSCROLL | ((row.flags & kDropDownList) != 0 ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    };
    kind.showsRowText = false;
    kind.takesKeyboard = true;
    kind.subclass = ComboProc;
    // The window is as high as its open list.
    kind.extraRows = kDroppedRows;
    kind.makeFace = [](const ControlRow& row, ControlImplPtr impl) -> std::unique_ptr<Control> {
        return std::make_unique<ComboBox>(row, std::move(impl));
    };
    kind.fontSet = [](ControlImpl& control, const ControlRow& row) {
        FitComboBox(control, win32::Scale(row.height, control.form->dpi));
    };
    // CBN_SELCHANGE comes from the user's picks only; CB_SETCURSEL and
    // CB_RESETCONTENT from the program send nothing.
    kind.command = [](ControlImpl& control, UINT notification) {
        if (notification == CBN_SELCHANGE) {
            auto& combo = static_cast<ComboBox&>(*control.face);
            if (combo.OnChange) {
                Dispatch(combo.OnChange);
            }
        }
    };
    // The list's current item is its value.
    kind.describe = [](const Control& control, AccessibleFacts& facts) {
        facts.role = ROLE_SYSTEM_COMBOBOX;
        facts.value = control.DisplayedText();
        facts.hasValue = true;
    };
    return kind;
}();

} // namespace backend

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

} // namespace platform
