// SPDX-License-Identifier: MIT
// The window's commands: an accelerator table of their shortcuts, which the
// message loops translate before the dialog navigation sees the keys (so a
// shortcut works with the focus in any control, and an edit's own Ctrl+C,
// Ctrl+V and key filter stay as they are), and the context menu of the
// window's background and of its pictures. An edit keeps the menu of its own:
// it answers WM_CONTEXTMENU itself and never passes it on to the window.
#include "platform/win32/win32.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace platform::backend {

namespace {

// The command of a WM_COMMAND id, or nullptr.
Command* CommandOf(const FormImpl& form, int id) {
    const auto& commands = form.face->Commands();
    const int index = id - kFirstCommandId;
    if (index < 0 || index >= static_cast<int>(commands.size())) {
        return nullptr;
    }
    return commands[static_cast<std::size_t>(index)].get();
}

// Where a menu opened from the keyboard (Shift+F10, the menu key) appears:
// at the top left of the focused control, or of the window's client area.
POINT KeyboardMenuPlace(const FormImpl& form, HWND source) {
    HWND focus = GetFocus();
    HWND anchor = focus != nullptr && (focus == form.hwnd || IsChild(form.hwnd, focus))
                      ? focus
                      : (source != nullptr ? source : form.hwnd);
    RECT rect{};
    GetClientRect(anchor, &rect);
    POINT place{rect.left, rect.bottom / 2};
    ClientToScreen(anchor, &place);
    return place;
}

} // namespace

void MakeAccelerators(FormImpl& form) {
    const auto& commands = form.face->Commands();
    if (commands.empty()) {
        return;
    }
    std::vector<ACCEL> keys;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Shortcut& shortcut = commands[i]->Row().shortcut;
        ACCEL key{};
        key.fVirt = static_cast<BYTE>(FVIRTKEY | (shortcut.control ? FCONTROL : 0) |
                                      (shortcut.shift ? FSHIFT : 0) | (shortcut.alt ? FALT : 0));
        // A letter's virtual key is its capital's code.
        key.key = static_cast<WORD>(static_cast<unsigned char>(shortcut.key));
        key.cmd = static_cast<WORD>(kFirstCommandId + static_cast<int>(i));
        keys.push_back(key);
    }
    form.accelerators = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    if (form.accelerators == nullptr) {
        throw std::runtime_error(win32::LastErrorText("cannot make the window's shortcuts"));
    }
    SetPropW(form.hwnd, kAcceleratorsProperty, form.accelerators);
}

bool RunCommand(const FormImpl& form, int id) {
    Command* command = CommandOf(form, id);
    if (command == nullptr) {
        return false;
    }
    command->Execute();
    return true;
}

void ShowCommandMenu(const FormImpl& form, HWND source, LPARAM at) {
    const auto& commands = form.face->Commands();
    if (commands.empty()) {
        return;
    }
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const CommandRow& row = commands[i]->Row();
        const std::wstring entry =
            win32::Widen(std::string(row.caption) + "\t" + ShortcutText(row.shortcut));
        const UINT_PTR id = static_cast<UINT_PTR>(kFirstCommandId) + i;
        AppendMenuW(menu, MF_STRING, id, entry.c_str());
    }
    POINT place{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (at == -1 || (place.x == -1 && place.y == -1)) {
        place = KeyboardMenuPlace(form, source);
    }
    // The entry chosen comes back as the form's WM_COMMAND, as a shortcut's
    // does, and runs from the message loop once the menu is gone.
    TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, place.x, place.y,
                     form.hwnd, nullptr);
    DestroyMenu(menu);
}

} // namespace platform::backend
