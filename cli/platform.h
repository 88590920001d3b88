// SPDX-License-Identifier: MIT
// What skarvel-calc does differently on Windows, behind one interface: file
// names and arguments are UTF-8 inside the program whatever the system's
// code page, and text for a console window is written as Unicode.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::cli {

// Opens a file named in UTF-8 (fopen's modes).
std::FILE* OpenFile(const std::string& path, const char* mode);

// Writes UTF-8 text to standard output or standard error. A console window
// gets the text as Unicode, so it shows right whatever its code page; a file
// or pipe gets the bytes as they are. Throws IoError when writing fails.
void WriteText(std::FILE* stream, std::string_view text);

// Whether `stream` is a console window (on Windows; never elsewhere).
bool IsConsole(std::FILE* stream);

#ifdef _WIN32
// A UTF-8 text (a file name) as the UTF-16 the wide Windows functions take.
std::wstring Wide(std::string_view text);

// The command line as UTF-8 strings, from the wide arguments of wmain.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#endif

} // namespace skarvel::cli
