// SPDX-License-Identifier: MIT
#include "cli/platform.h"

#include "cli/text_decoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace skarvel::cli {

namespace {

// Opens files and writes text for the rest of the program, which keeps both names and text in
// UTF-8. On Windows a name is widened to UTF-16 before the C runtime sees it, and WriteText asks
// ConsoleHandle where the stream leads: a console gets UTF-16 through WriteConsoleW, anything else
// gets the bytes through fwrite. Elsewhere both jobs go straight to the C library. Failed or short
// writes end in ThrowWriteError, which names the stream.
[[noreturn]] void ThrowWriteError(std::FILE* stream, int error) {
    throw IoError(std::string("cannot write ") +
                  (stream == stderr ? "standard error" : "standard output") + ": " +
                  std::strerror(error));
}

#ifdef _WIN32
// GetConsoleMode fails for a file or pipe, so a redirected stream gives null here and WriteText
// falls back to plain bytes.
HANDLE ConsoleHandle(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}
#endif

} // namespace

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Wide(std::string_view text) {
    const std::u16string wide = Utf8ToUtf16(text);
    return {wide.begin(), wide.end()};
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

bool IsConsole(std::FILE* stream) {
    return ConsoleHandle(stream) != nullptr;
}

void WriteText(std::FILE* stream, std::string_view text) {
    if (const HANDLE console = ConsoleHandle(stream)) {
        // WriteConsoleW bypasses the stream's buffer; without the flush, text buffered earlier
        // would appear after this one.
        std::fflush(stream);
        const std::wstring wide = Wide(text);
        DWORD written = 0;
        for (std::size_t at = 0; at < wide.size(); at += written) {
            // Large blocks are written in pieces the console takes at once.
            const auto piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            // A call that succeeds but writes nothing would leave the position unchanged and loop
            // forever, so it counts as a failure.
            if (!WriteConsoleW(console, wide.data() + at, piece, &written, nullptr) ||
                written == 0) {
                ThrowWriteError(stream, EIO);
            }
        }
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) {
        ThrowWriteError(stream, errno);
    }
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const std::wstring_view arg(argv[i]);
        args.push_back(Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    return args;
}
#else
std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool IsConsole(std::FILE*) {
    return false;
}

void WriteText(std::FILE* stream, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) {
        ThrowWriteError(stream, errno);
    }
}
#endif

} // namespace skarvel::cli
