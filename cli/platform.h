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

// Renames `from` to `to`, replacing a file already named `to`; returns false
// with errno set when that fails.
bool RenameOver(const std::string& from, const std::string& to);

// A name for a temporary file in the same folder as `path`, so that renaming
// it to `path` replaces that file in one step.
std::string TemporaryNameBeside(const std::string& path);

// Removes a file named in UTF-8; failures are ignored.
void RemoveFile(const std::string& path);

// Writes UTF-8 text to standard output or standard error. A console window
// gets the text as Unicode, so it shows right whatever its code page; a file
// or pipe gets the bytes as they are. Throws IoError when writing fails.
void WriteText(std::FILE* stream, std::string_view text);

// Whether `stream` is a console window (on Windows; never elsewhere).
bool IsConsole(std::FILE* stream);

#ifdef _WIN32
// The command line as UTF-8 strings, from the wide arguments of wmain.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#endif

} // namespace skarvel::cli
