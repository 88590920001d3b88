// SPDX-License-Identifier: MIT
#include "platform/win32/win32.h"

#include "platform/jpeg.h"

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform::win32 {

// Converts in two passes: the first call, given no buffer, only measures, and the second fills a
// string of exactly that length. The byte count is passed explicitly, so the text needs no
// terminator and none is counted in the result.
std::wstring Widen(std::string_view text) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("text too long for the window");
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    // One UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair is two units for four
    // bytes), so a third of the int range keeps the measured length within an int.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3)) {
        throw std::length_error("text too long for the window");
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    // One unit more than the length, because GetWindowTextW also writes a terminating NUL and
    // counts it in the buffer size.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    // The reported length may exceed what is really copied, so the string is cut to the copied
    // count, which also drops the NUL; a failed copy leaves it empty.
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return Narrow(text);
}

void SetWindowTextUtf8(HWND window, std::string_view text) {
    SetWindowTextW(window, Widen(text).c_str());
}

namespace {

// Called once for each matching font; `found` carries the address of the caller's bool, which
// stays false when nothing matches.
int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0; // one is enough
}

} // namespace

bool HasChineseGlyphs(std::wstring_view face) {
    // An empty name would enumerate the fonts of every family, and a name of LF_FACESIZE units or
    // more leaves no room for its NUL.
    if (face.empty() || face.size() >= LF_FACESIZE) {
        return false;
    }
    LOGFONTW wanted{};
    wanted.lfCharSet = GB2312_CHARSET;
    // copy() writes no terminator; the zeroed structure supplies it.
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    if (HDC screen = GetDC(nullptr)) {
        EnumFontFamiliesExW(screen, &wanted, FoundFont, reinterpret_cast<LPARAM>(&found), 0);
        ReleaseDC(nullptr, screen);
    }
    return found;
}

std::wstring ChineseUiFace() {
    for (const std::wstring_view face : kChineseUiFaces) {
        if (HasChineseGlyphs(face)) {
            return std::wstring(face);
        }
    }
    return {};
}

namespace {

// Functions of newer Windows releases, looked up once so that the program
// still starts on a system that lacks them.
template <class Function> Function User32Function(const char* name) {
    // user32.dll is already loaded in a program with windows, and GetModuleHandleW takes no
    // reference, so there is nothing to release.
    return LoadedFunction<Function>(GetModuleHandleW(L"user32.dll"), name);
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

} // namespace

UINT WindowDpi(HWND window) {
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        // Zero means the window handle was not valid; the screen's resolution is used then, as it
        // is for a null window or an older system.
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : 96U;
}

RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT area{};
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        area = monitor.rcWork;
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    return area;
}

int SystemMetric(int index, UINT dpi) {
    static const auto forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    return forDpi != nullptr ? forDpi(index, dpi) : GetSystemMetrics(index);
}

// Widens the client rectangle by the frame, for a window without a menu bar (the FALSE). The left
// and top edges move outward too, so a client at 0, 0 usually gives negative ones; the size is
// right - left by bottom - top.
RECT OuterRect(const RECT& client, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi =
        User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT outer = client;
    if (adjustForDpi != nullptr) {
        adjustForDpi(&outer, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    }
    return outer;
}

std::string LastErrorText(std::string_view what) {
    // Read before anything else, since later calls may overwrite the thread's error code.
    const DWORD error = GetLastError();
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer, hence the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 as they
    // are, because no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text(what);
    if (length > 0 && buffer != nullptr) {
        std::wstring message(buffer, length);
        // System messages end in a line break, which would split the text it is joined to.
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
            message.pop_back();
        }
        text += ": " + Narrow(message);
    } else {
        text += ": error " + std::to_string(error);
    }
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    return text;
}

DecodedPicture DecodeJpeg(std::span<const unsigned char> data) {
    // The bitmap is freed again when decoding into it fails.
    struct BitmapGuard {
        HBITMAP bitmap = nullptr;
        ~BitmapGuard() {
            if (bitmap != nullptr) {
                DeleteObject(bitmap);
            }
        }
    } guard;
    DecodedPicture picture;
    // A 32-bit top-down DIB holds B, G, R, X bytes, the decoder's layout.
    backend::DecodeJpeg(data, [&](int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height puts the first row in memory at the top of the picture.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // Stored in the guard at once, so that the throw below or one from the decoder still frees
        // it.
        guard.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (guard.bitmap == nullptr || bits == nullptr) {
            throw std::runtime_error(LastErrorText("cannot hold the JPEG picture"));
        }
        picture.width = width;
        picture.height = height;
        // Rows of a DIB are padded to four bytes, which 32-bit pixels fill exactly: 10 pixels take
        // 40 bytes, with no gap.
        return backend::PixelBuffer{static_cast<unsigned char*>(bits), width * 4};
    });
    // GDI may batch its calls; this completes pending ones, as direct access to a DIB section's
    // memory requires.
    GdiFlush();
    // Empties the guard so that its destructor leaves the bitmap alone; from here the caller has
    // to delete it.
    picture.bitmap = std::exchange(guard.bitmap, nullptr);
    return picture;
}

// A failed query counts as high contrast being off.
bool HighContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != 0 &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

} // namespace platform::win32
