// SPDX-License-Identifier: MIT
// The clipboard: the text as CF_UNICODETEXT, its lines ending in CR LF as
// Windows programs expect them, owned by the program's window.
#include "platform/win32/win32.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

namespace {

constexpr wchar_t kFormClass[] = SKARVEL_FORM_CLASS;

struct FoundWindows {
    HWND active = nullptr;
    HWND first = nullptr;
};

BOOL CALLBACK FindForm(HWND hwnd, LPARAM found) {
    wchar_t name[64] = {};
    if (GetClassNameW(hwnd, name, 64) > 0 && std::wstring_view(name) == kFormClass) {
        auto& windows = *reinterpret_cast<FoundWindows*>(found);
        if (windows.first == nullptr) {
            windows.first = hwnd;
        }
        if (hwnd == GetActiveWindow()) {
            windows.active = hwnd;
        }
    }
    return TRUE;
}

// The window the clipboard is opened for: the active one of this thread's
// windows of the form class, else the first of them (nullptr without one,
// which the clipboard takes as the task itself).
HWND ClipboardOwner() {
    FoundWindows found;
    EnumThreadWindows(GetCurrentThreadId(), FindForm, reinterpret_cast<LPARAM>(&found));
    return found.active != nullptr ? found.active : found.first;
}

// Another program (a clipboard manager, a remote desktop's) may hold the
// clipboard open for a moment; a few tries over a quarter of a second.
bool OpenTheClipboard(HWND owner) {
    constexpr int kTries = 10;
    for (int i = 0; i < kTries; ++i) {
        if (OpenClipboard(owner)) {
            return true;
        }
        Sleep(25);
    }
    return false;
}

std::wstring WithWindowsLineEnds(std::string_view text) {
    const std::wstring wide = win32::Widen(text);
    std::wstring converted;
    converted.reserve(wide.size() +
                      static_cast<std::size_t>(std::count(wide.begin(), wide.end(), L'\n')));
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) {
            converted += L'\r';
        }
        converted += wide[i];
    }
    return converted;
}

[[noreturn]] void Fail() {
    throw std::runtime_error(win32::LastErrorText("the clipboard could not be written"));
}

} // namespace

void CopyToClipboard(std::string_view text) {
    const std::wstring wide = WithWindowsLineEnds(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        Fail();
    }
    if (auto* target = static_cast<wchar_t*>(GlobalLock(memory))) {
        std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, target);
        GlobalUnlock(memory);
    } else {
        GlobalFree(memory);
        Fail();
    }
    if (!OpenTheClipboard(ClipboardOwner())) {
        const DWORD error = GetLastError();
        GlobalFree(memory);
        SetLastError(error);
        Fail();
    }
    // Once SetClipboardData succeeds the memory is the system's.
    const bool written = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    const DWORD error = GetLastError();
    CloseClipboard();
    if (!written) {
        GlobalFree(memory);
        SetLastError(error);
        Fail();
    }
}

} // namespace platform
