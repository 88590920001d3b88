// SPDX-License-Identifier: MIT
// Input text in whatever encoding it comes: UTF-8, UTF-16 with its byte order
// mark, or a legacy encoding named by the user or the system, all turned into
// UTF-8 for the CSV reader.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::cli {

// Reading or writing the underlying file failed (with the system's reason).
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills `buffer` with up to `capacity` bytes and returns how many it wrote;
// 0 means end of input. Throws IoError when the input cannot be read.
using ReadFn = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// A ReadFn over a C stream (opened in binary mode). `name` names the stream in
// error messages.
ReadFn ReadFromStream(std::FILE* stream, std::string name);

// Bytes that are not text in the input's encoding. Carries no line: the CSV
// reader, which knows the lines, turns it into a CsvSyntaxError.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns the raw input into UTF-8. The encoding is told by the byte order mark:
// EF BB BF for UTF-8, FF FE for UTF-16 little endian, FE FF for UTF-16 big
// endian; without one the input is in `legacyEncoding` when that is given
// (any encoding the system converts from: "GB18030", "windows-1252",
// "Shift_JIS" ...) and UTF-8 otherwise. The mark itself is dropped. Text up to
// the first undecodable byte is handed out first; the next Read then throws
// DecodeError, so everything before the fault can still be used.
class TextDecoder {
public:
    explicit TextDecoder(ReadFn read, std::string legacyEncoding = {});
    ~TextDecoder();
    TextDecoder(TextDecoder&&) noexcept;
    TextDecoder& operator=(TextDecoder&&) = delete;

    // Like a ReadFn: up to `capacity` (at least 4) bytes of valid UTF-8, 0 at
    // the end of the input. Never splits a character across two reads.
    std::size_t Read(char* buffer, std::size_t capacity);

    // The system's converter from UTF-16 or a legacy encoding to UTF-8.
    class Converter;

private:
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be, Legacy };

    void DetectEncoding();
    std::size_t ReadUtf8(char* buffer, std::size_t capacity);
    // UTF-16 and legacy input, through the converter.
    std::size_t ReadConverted(char* buffer, std::size_t capacity);

    ReadFn read_;
    std::string legacyName_;
    std::unique_ptr<Converter> converter_;
    Encoding encoding_ = Encoding::Unknown;
    bool eof_ = false;
    std::optional<std::string> pendingError_;
    std::string carry_;   // bytes of an incomplete character, for the next read
    std::string decoded_; // converted input as UTF-8, not yet handed out
    std::size_t decodedPos_ = 0;
};

// Whether the system can convert text from the encoding `name` (as given to
// --encoding: "GBK", "windows-1252", "cp932" ...).
bool IsKnownEncoding(const std::string& name);

// The system's own encoding for text that is not Unicode: on Windows its ANSI
// code page ("cp936", "cp1252"), where spreadsheet programs save CSV in it;
// empty elsewhere.
std::string SystemLegacyEncoding();

// What the first look at a whole input found out.
struct InputScan {
    enum class Kind {
        Utf8,             // UTF-8 text, or empty
        Utf16,            // UTF-16 with a byte order mark (checked while reading)
        Utf32,            // UTF-32 with a byte order mark
        NotUtf8,          // text with bytes that are not UTF-8
        Utf16WithoutMark, // NUL bytes at the start, as UTF-16 without its mark has
        Zip,              // a ZIP archive: .xlsx, .ods, .docx ...
        Ole2,             // an OLE2 compound file: an old binary .xls
    };
    Kind kind = Kind::Utf8;
    bool byteOrderMark = false;
    // NotUtf8: the first offending byte, the 1-based line it is on, and the
    // encoding the bytes most likely are in ("GB18030", "windows-1252").
    unsigned char faultByte = 0;
    long faultLine = 0;
    std::string likelyEncoding;
};

// Reads the whole input once and tells what it holds, before anything is
// written, so a file that cannot be read right is refused as a whole. Each
// block read is also handed to `copy` when that is set (standard input is kept
// that way for the real reading).
InputScan ScanInput(const ReadFn& read, const std::function<void(std::string_view)>& copy = {});

// The one line telling why text that is not UTF-8 cannot be read as it is:
// where, and what to do (for input without a byte order mark: the likely
// encoding, to be named with --encoding).
std::string NotUtf8Message(const InputScan& scan);

// UTF-8 to UTF-16 and back, as the Windows API takes and gives text. A
// malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace skarvel::cli
