// SPDX-License-Identifier: MIT
// The Win32 backend's own state behind the platform face, and the helpers its
// files share. Internal to platform/win32: nothing outside it includes this.
#pragma once

#include "platform/platform.h"

// The wide-character API throughout; texts are converted at the edge.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace platform::win32 {

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD rather than an error: the
// texts come from the program itself or from what the user typed.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// The whole text of a window (caption, edit text), as UTF-8.
std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, std::string_view text);

// The pixels per inch a window is drawn with: its monitor's on systems with
// per-monitor awareness, the system's otherwise.
UINT WindowDpi(HWND window);
// Layout units (pixels at 96 dpi) to device pixels and back.
inline int Scale(int value, UINT dpi) {
    return MulDiv(value, static_cast<int>(dpi), 96);
}
inline int Unscale(int value, UINT dpi) {
    return MulDiv(value, 96, static_cast<int>(dpi));
}
// A size from GetSystemMetrics (an icon's, say) at that resolution; the
// system's own where Windows is older than Windows 10 1607.
int SystemMetric(int index, UINT dpi);
// The outer size of a window whose client area is `client` device pixels.
RECT OuterRect(const RECT& client, DWORD style, DWORD exStyle, UINT dpi);

// The fonts Windows ships for Simplified Chinese, best first: the interface
// font of Windows 8 and later, the same design with the taller line spacing
// of documents (Windows Vista and 7), and the one every Windows has.
inline constexpr std::wstring_view kChineseUiFaces[] = {L"Microsoft YaHei UI", L"Microsoft YaHei",
                                                        L"SimSun"};
// Whether the system has `face` with glyphs for the GB2312 character set.
bool HasChineseGlyphs(std::wstring_view face);
// The first of kChineseUiFaces the system has; empty where it has none.
std::wstring ChineseUiFace();

// A function looked up at run time, so that the program still starts on a
// system without it (a newer Windows' function) and loads a library only when
// it is first needed; nullptr when the module or the function is missing.
// GetProcAddress returns a generic function pointer; the cast to the real
// signature is the documented way to call it.
template <class Function> Function LoadedFunction(HMODULE module, const char* name) {
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
// A library of the system, loaded from the system directory only (never from
// the program's folder or the current one); nullptr where it is missing.
inline HMODULE SystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The work area (the desktop without the taskbar) of the monitor that shows
// most of the window, or of the primary monitor; the primary monitor's as the
// system reports it where the monitor cannot be asked.
RECT WorkArea(HWND window);

// "<what>: <the system's message for GetLastError()>".
std::string LastErrorText(std::string_view what);

// The modal error box: the error icon, the title, the whole text (wrapped,
// scrolled where it is taller than the screen), one OK button.
void ShowErrorBox(HWND owner, std::string_view title, std::string_view text);

// The pixels of a decoded JPEG in a DIB section, drawn at their natural size.
struct DecodedPicture {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
};
// Throws std::runtime_error with the decoder's reason.
DecodedPicture DecodeJpeg(std::span<const unsigned char> data);

// Whether the user has Windows' high-contrast mode on.
bool HighContrast();

} // namespace platform::win32

namespace platform::backend {

struct FormImpl;
struct ControlKindTraits;

struct ControlImpl {
    ControlImpl() = default;
    ~ControlImpl();
    ControlImpl(const ControlImpl&) = delete;
    ControlImpl& operator=(const ControlImpl&) = delete;

    // Destroys the native window, which the form does before its own.
    void ReleaseWindow() noexcept;

    HWND hwnd = nullptr;
    FormImpl* form = nullptr;
    const ControlKindTraits* kind = nullptr; // what the row's kind does (control.h)
    Control* face = nullptr;                 // the face object that owns this
    ControlImpl* group = nullptr;            // the group box the row names as parent
    HFONT font = nullptr;                    // owned by the form's font cache

    // Edits: the first half of a character typed as a surrogate pair.
    wchar_t pendingHighSurrogate = 0;

    // Labels.
    COLORREF colour = 0;
    bool mouseInside = false;
    bool pressed = false;

    // Pictures.
    win32::DecodedPicture picture;

    // The tool tip window showing the face's ToolTip(); none while it is
    // empty.
    HWND toolTip = nullptr;
};

struct FormImpl {
    FormImpl() = default;
    ~FormImpl();
    FormImpl(const FormImpl&) = delete;
    FormImpl& operator=(const FormImpl&) = delete;

    // The font of a row at the form's current resolution.
    HFONT FontFor(const FontSpec& rowFont);
    // Recreates the fonts for the current resolution and lays every control
    // out again (WM_DPICHANGED).
    void ApplyDpi();
    void SizeToClient();
    // Gives the window the program's icon at the sizes of the caption and the
    // taskbar at its resolution.
    void SetIcons();

    HWND hwnd = nullptr;
    Form* face = nullptr;
    const Layout* layout = nullptr;
    UINT dpi = 96;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<ControlImpl*> controls; // in layout order
    // The window's icons at its resolution, owned.
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    HWND lastFocus = nullptr;
    bool centred = false;
    // The main window: closing it ends the event loop.
    bool endsLoop = false;
    // The shortcuts of the layout's commands (commands.cpp); nullptr for a
    // layout without commands. Owned.
    HACCEL accelerators = nullptr;

private:
    using FontKey = std::tuple<std::string, int, bool, int>;
    std::map<FontKey, HFONT> fonts_;
};

// The layout's commands (commands.cpp). The form window holds its
// accelerator table in the property kAcceleratorsProperty, where every
// message loop of the program finds it: the shortcuts run the commands before
// the dialog navigation or a control sees the keys. Their WM_COMMAND
// (accelerator or menu entry) names the command by an id from
// kFirstCommandId on.
inline constexpr wchar_t kAcceleratorsProperty[] = SKARVEL_ACCELERATORS_PROPERTY;
inline constexpr int kFirstCommandId = 0x7000;
// Makes the accelerator table of the form's commands; nothing for a layout
// without commands.
void MakeAccelerators(FormImpl& form);
// Runs the command of a WM_COMMAND id; false for an id that names none.
bool RunCommand(const FormImpl& form, int id);
// The context menu of every command for WM_CONTEXTMENU from `source` (the
// form or one of its controls) at `at` (screen pixels, or -1, -1 from the
// keyboard).
void ShowCommandMenu(const FormImpl& form, HWND source, LPARAM at);

struct ApplicationImpl {
    HINSTANCE instance = nullptr;
};

} // namespace platform::backend
