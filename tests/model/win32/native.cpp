// SPDX-License-Identifier: MIT
#include "tests/model/win32/native.h"

#include <algorithm>
#include <utility>

namespace native {

namespace {

// Empties the thread's queue and tells whether it held anything; a quit message or a translated
// shortcut counts too, so Settle starts its idle count again after either. Each message is offered
// to the shortcuts first, then to the dialog navigation, and is dispatched only when neither took
// it.
bool PumpOnce(HWND window) {
    MSG message{};
    bool any = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (message.message == WM_QUIT) {
            // Not ours to end: the program's loop is not running here.
            continue;
        }
        // The window's shortcuts, as the program's loop translates them.
        if (window != nullptr && IsWindow(window)) {
            const auto shortcuts =
                static_cast<HACCEL>(GetPropW(window, SKARVEL_ACCELERATORS_PROPERTY));
            // A key that became a command must go no further, or the focused control would receive
            // it as well.
            if (shortcuts != nullptr && TranslateAcceleratorW(window, shortcuts, &message) != 0) {
                continue;
            }
        }
        // The window is checked again for each message, because a handler run from this loop may
        // destroy it. Without a window, messages are dispatched plainly.
        if (window == nullptr || !IsWindow(window) || !IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return any;
}

// One call for the whole batch keeps other keyboard or mouse input from getting between its
// events. The events are only queued: the caller has to run the message loop before their effect
// shows.
void SendInputs(std::vector<INPUT>& inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT Key(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // These keys share their scan codes with the numeric keypad; the extended flag marks them as
    // the separate keys.
    switch (virtualKey) {
    case VK_DELETE:
    case VK_INSERT:
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        break;
    default:
        break;
    }
    return input;
}

// The virtual key stays 0, as KEYEVENTF_UNICODE requires, and the scan code field carries one
// UTF-16 unit instead.
INPUT Unicode(wchar_t unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

INPUT Mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

} // namespace

void Settle(HWND window) {
    // Idle twice in a row, a few milliseconds apart: input that SendInput
    // queued, the characters TranslateMessage made of it, and the messages
    // the handlers sent have all been through.
    int idle = 0;
    // The limit ends the wait when messages never stop coming, for example from a fast timer.
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (idle < 2 && GetTickCount64() < deadline) {
        if (PumpOnce(window)) {
            idle = 0;
        } else {
            ++idle;
            // Sleeps at most 3 ms but wakes as soon as a message arrives. MWMO_INPUTAVAILABLE
            // makes it return for input that was already waiting, too.
            MsgWaitForMultipleObjectsEx(0, nullptr, 3, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }
}

void PumpFor(HWND window, int milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    // The queue is pumped at least once, even for 0 milliseconds; the 1 ms wait keeps the loop
    // from spinning.
    do {
        PumpOnce(window);
        MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    } while (GetTickCount64() < deadline);
}

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<std::size_t>(std::max(length, 0)));
}

std::wstring Text(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One unit more than the reported length, for the terminator. That length may exceed the real
    // one, so the string is cut afterwards to what was copied.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

std::string Utf8(std::wstring_view text) {
    // The conversion reports 0 for an empty input just as for a failure, so that case is settled
    // beforehand.
    if (text.empty()) {
        return {};
    }
    // With an explicit size the view needs no terminator, and none is counted in the result: the
    // single unit of "é" gives a length of 2 bytes.
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring Wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}

// Chord{VK_MENU, VK_SHIFT} with 'C' becomes six events: Alt down, Shift down, C down, C up, Shift
// up, Alt up. A modifier of 0 is left out.
void Press(Chord chord, WORD virtualKey) {
    std::vector<INPUT> inputs;
    for (const WORD modifier : {chord.modifier, chord.second}) {
        if (modifier != 0) {
            inputs.push_back(Key(modifier, false));
        }
    }
    inputs.push_back(Key(virtualKey, false));
    inputs.push_back(Key(virtualKey, true));
    for (const WORD modifier : {chord.second, chord.modifier}) {
        if (modifier != 0) {
            inputs.push_back(Key(modifier, true));
        }
    }
    SendInputs(inputs);
}

void TypeCharacter(char32_t character) {
    std::vector<wchar_t> units;
    if (character >= 0x10000) {
        // Characters above U+FFFF need a surrogate pair. U+1F600 has the offset 0xF600: its upper
        // bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
        const char32_t offset = character - 0x10000;
        units = {static_cast<wchar_t>(0xD800 + (offset >> 10)),
                 static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
    } else {
        units = {static_cast<wchar_t>(character)};
    }
    std::vector<INPUT> inputs;
    for (const wchar_t unit : units) {
        inputs.push_back(Unicode(unit, false));
        inputs.push_back(Unicode(unit, true));
    }
    SendInputs(inputs);
}

void MoveMouse(POINT screen) {
    // Absolute coordinates run from 0 to 65535 over the primary screen.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
    // Half a pixel is added to aim at the middle of the pixel, so that rounding cannot land on its
    // neighbour. On a screen 1920 wide, x = 960 gives 32768 + 17 = 32785.
    input.mi.dx = MulDiv(screen.x, 65536, width) + 65536 / (2 * width);
    input.mi.dy = MulDiv(screen.y, 65536, height) + 65536 / (2 * height);
    std::vector<INPUT> inputs{input};
    SendInputs(inputs);
}

// Clicks wherever the pointer is, so MoveMouse comes first.
void Click() {
    std::vector<INPUT> inputs{Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)};
    SendInputs(inputs);
}

bool TracksMouse(HWND window) {
    TRACKMOUSEEVENT query{};
    query.cbSize = sizeof query;
    // TME_QUERY only fills in the current tracking state; it starts or cancels nothing.
    query.dwFlags = TME_QUERY;
    return TrackMouseEvent(&query) && query.hwndTrack == window && (query.dwFlags & TME_LEAVE);
}

namespace {

// Another process (the desktop's clipboard manager) may hold the clipboard
// for a moment.
bool OpenTheClipboard(HWND owner) {
    // Tries at least once, then every 5 ms for up to five seconds. After true the caller must call
    // CloseClipboard.
    const ULONGLONG deadline = GetTickCount64() + 5000;
    do {
        if (OpenClipboard(owner)) {
            return true;
        }
        Sleep(5);
    } while (GetTickCount64() < deadline);
    return false;
}

} // namespace

namespace {

// The one pending menu request, shared by ChooseInNextMenu, MenuTimer and MenuChoiceMade. It is
// global because a timer callback is handed no data of the caller's.
struct MenuChooser {
    std::wstring entry;
    UINT_PTR timer = 0;
    int ticks = 0;
    MenuChoice choice = MenuChoice::Waiting;
};
MenuChooser gMenu;

void StopMenuTimer() {
    if (gMenu.timer != 0) {
        KillTimer(nullptr, gMenu.timer);
        gMenu.timer = 0;
    }
}

// A menu is a window of class "#32768".
void CALLBACK MenuTimer(HWND, UINT, UINT_PTR, DWORD) {
    HWND window = FindWindowW(L"#32768", nullptr);
    if (window == nullptr || !IsWindowVisible(window)) {
        constexpr int kTicks = 200; // of 10 ms
        // After 200 ticks, about two seconds, the timer gives up and the choice stays Waiting.
        if (++gMenu.ticks > kTicks) {
            StopMenuTimer();
        }
        return;
    }
    // Stopped before any key is sent: another tick while the menu is still open would choose a
    // second time.
    StopMenuTimer();
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
    const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        if (text == gMenu.entry) {
            // A menu opens here with nothing highlighted, so the entry at position i takes i + 1
            // presses: position 0 needs one, position 2 three. The keys are queued for the menu's
            // own loop, which reads them after this callback returns.
            for (int down = 0; down <= i; ++down) {
                Press(Chord{}, VK_DOWN);
            }
            Press(Chord{}, VK_RETURN);
            gMenu.choice = MenuChoice::Chosen;
            return;
        }
    }
    gMenu.choice = MenuChoice::NoEntry;
    // Without this the menu's modal loop would keep running and the call that opened it would not
    // return.
    EndMenu();
}

} // namespace

void ChooseInNextMenu(std::wstring entry) {
    StopMenuTimer();
    gMenu.entry = std::move(entry);
    gMenu.ticks = 0;
    gMenu.choice = MenuChoice::Waiting;
    // Without a window the requested id is ignored and the system picks one, which must be kept
    // for KillTimer.
    gMenu.timer = SetTimer(nullptr, 0, 10, MenuTimer);
}

MenuChoice MenuChoiceMade() {
    // Stopping first means that a menu opened later is left alone and the answer can no longer
    // change.
    StopMenuTimer();
    return gMenu.choice;
}

bool SetClipboardText(HWND owner, std::string_view text) {
    const std::wstring wide = Wide(text);
    if (!OpenTheClipboard(owner)) {
        return false;
    }
    EmptyClipboard();
    // The terminator is part of the data: "ab" takes 6 bytes, an empty text 2.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool done = false;
    if (memory != nullptr) {
        if (void* target = GlobalLock(memory)) {
            std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, static_cast<wchar_t*>(target));
            GlobalUnlock(memory);
            // On success the system owns the memory, so it is freed below only when the handover
            // did not happen.
            done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!done) {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
    return done;
}

std::string ClipboardText() {
    if (!OpenTheClipboard(nullptr)) {
        // A readable marker, so that a failure is not mistaken for an empty clipboard.
        return "(clipboard unavailable)";
    }
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Copied while the memory is locked; the handle belongs to the clipboard and is not
            // freed here.
            text = Utf8(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

MessageBoxContent ReadMessageBox(HWND box) {
    MessageBoxContent content;
    content.title = Utf8(Text(box));
    // The system's shared icon: loading it again yields the same handle, so comparing handles
    // below is enough, and it must not be destroyed.
    const HICON errorIcon = LoadIconW(nullptr, IDI_ERROR);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) {
            continue;
        }
        const std::wstring kind = ClassName(child);
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            content.buttons.push_back(GetDlgCtrlID(child));
        } else if (_wcsicmp(kind.c_str(), L"Edit") == 0) {
            // A box that holds its message in a read-only edit, which shows
            // line breaks as CR LF.
            std::string text = Utf8(Text(child));
            for (std::size_t at = text.find("\r\n"); at != std::string::npos;
                 at = text.find("\r\n", at)) {
                // Drops only the CR: "a\r\nb" is found at 1 and becomes "a\nb", and the search
                // goes on from there.
                text.erase(at, 1);
            }
            content.text = text;
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            if ((style & SS_TYPEMASK) == SS_ICON) {
                const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                content.errorIcon = content.errorIcon || icon == errorIcon;
            } else if (!Text(child).empty()) {
                // Empty labels are passed over so that they cannot replace the message; of several
                // with text, the last one counts.
                content.text = Utf8(Text(child));
            }
        }
    }
    return content;
}

} // namespace native
