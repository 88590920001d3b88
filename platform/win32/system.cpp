// SPDX-License-Identifier: MIT
#include "platform/win32/win32.h"

#include <turbojpeg.h>

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace platform::win32 {

std::wstring Widen(std::string_view text) {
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
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return Narrow(text);
}

void SetWindowTextUtf8(HWND window, std::string_view text) {
    SetWindowTextW(window, Widen(text).c_str());
}

namespace {

// Functions of newer Windows releases, looked up once so that the program
// still starts on a system that lacks them.
template <class Function> Function User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return nullptr;
    }
    // GetProcAddress returns a generic function pointer; the cast to the
    // real signature is the documented way to call it.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

} // namespace

UINT WindowDpi(HWND window) {
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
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
    const DWORD error = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text(what);
    if (length > 0 && buffer != nullptr) {
        std::wstring message(buffer, length);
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

namespace {

struct DecompressorDeleter {
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, DecompressorDeleter>;

[[noreturn]] void Fail(void* handle, const char* what) {
    throw std::runtime_error(std::string("cannot decode the JPEG picture: ") + what + ": " +
                             tjGetErrorStr2(handle));
}

} // namespace

DecodedPicture DecodeJpeg(std::span<const unsigned char> data) {
    if (data.empty()) {
        throw std::runtime_error("cannot decode the JPEG picture: no data");
    }
    if (data.size() > std::numeric_limits<unsigned long>::max()) {
        throw std::runtime_error("cannot decode the JPEG picture: too large");
    }
    const Decompressor handle{tjInitDecompress()};
    if (!handle) {
        Fail(nullptr, "no decoder");
    }
    // The TurboJPEG API takes a non-const pointer but does not write through it.
    auto* source = const_cast<unsigned char*>(data.data());
    const auto size = static_cast<unsigned long>(data.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle.get(), source, size, &width, &height, &subsampling,
                            &colourspace) != 0) {
        Fail(handle.get(), "header");
    }
    // A 32-bit top-down DIB holds B, G, R, X bytes: TurboJPEG's BGRX.
    constexpr int kLargest = 16384;
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest) {
        throw std::runtime_error("cannot decode the JPEG picture: " + std::to_string(width) +
                                 " x " + std::to_string(height) + " is not a size it can show");
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        throw std::runtime_error(LastErrorText("cannot hold the JPEG picture"));
    }
    if (tjDecompress2(handle.get(), source, size, static_cast<unsigned char*>(bits), width,
                      width * 4, height, TJPF_BGRX, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
        DeleteObject(bitmap);
        Fail(handle.get(), "data");
    }
    GdiFlush();
    return {bitmap, width, height};
}

} // namespace platform::win32
