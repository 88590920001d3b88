// SPDX-License-Identifier: MIT
#include "cli/text_decoding.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
// MLang's header needs the Windows types first.
#include <mlang.h>
#else
#include <iconv.h>
#endif

namespace skarvel::cli {

// Turns input in UTF-8, marked UTF-16 or a named legacy encoding into valid UTF-8, and can scan an
// input beforehand to tell which kind it is. Both paths pull bytes through a ReadFn, where only a
// return of 0 means the end, so a short read is ordinary. TextDecoder picks the encoding on its
// first Read and then sends each call to the reader for it; bytes of a character cut off by a
// block boundary wait in carry_ and go in front of the next block. A fault is stored in
// pendingError_, which is never cleared, so once a Read has thrown DecodeError later ones throw it
// again. ScanInput shares CheckUtf8 with the decoder but keeps its own carry and state, and needs
// its own pass over the input.
ReadFn ReadFromStream(std::FILE* stream, std::string name) {
    // The lambda owns its copy of the name but only borrows the stream, which must stay open for
    // as long as the returned function is used.
    return [stream, name = std::move(name)](char* buffer, std::size_t capacity) {
        const std::size_t n = std::fread(buffer, 1, capacity, stream);
        // A short count alone may just be the end of the file, so ferror decides whether it is a
        // failure.
        if (n < capacity && std::ferror(stream)) {
            // Saved before the message is built, because the string allocations may change errno.
            const int error = errno;
            throw IoError("cannot read " + name + ": " + std::strerror(error));
        }
        return n;
    };
}

namespace {

// Starts with its own separator, so it can be appended directly to a finished message.
constexpr const char* kSaveAdvice = "; save the file as UTF-8, or as UTF-16 with a byte order mark";

// The names the converters know UTF-16 by, in each byte order and in the one
// char16_t has in this machine's memory.
constexpr const char* kUtf16Le = "UTF-16LE";
constexpr const char* kUtf16Be = "UTF-16BE";
constexpr const char* kUtf16Native =
    std::endian::native == std::endian::little ? kUtf16Le : kUtf16Be;

#ifndef _WIN32
// What iconv_open returns when it has no such conversion.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
#endif

// Splits the byte into its high and low four bits, so 0xE4 gives "0xE4" and 0x0A keeps its leading
// zero.
std::string HexByte(unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    text += kDigits[byte >> 4U];
    text += kDigits[byte & 0xFU];
    return text;
}

// Incomplete is kept apart from Invalid because more input can still turn it into Valid; callers
// treat it as a fault only once the input has ended.
enum class Utf8Status { Valid, Incomplete, Invalid };

// Checks `text[0, size)` as UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF). Returns Valid, or where the first character that is
// truncated by the end of the text (Incomplete) or malformed (Invalid) starts.
// Plain UTF-8 is only checked, never converted, so this check is all the
// reading of most files costs.
Utf8Status CheckUtf8(const char* text, std::size_t size, std::size_t& stop) {
    // Viewed as unsigned, since with a signed char the bytes from 0x80 up would be negative and
    // fail the range comparisons below.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        // Plain ASCII, eight bytes at a time: almost every byte of a CSV file.
        while (i + 8 <= size) {
            std::uint64_t word;
            // memcpy reads the word from any address without breaking alignment or aliasing rules.
            std::memcpy(&word, p + i, 8);
            // The mask picks the top bit of each of the eight bytes, so the test gives the same
            // answer on either byte order. On a hit i stays put, and the code below steps through
            // the word byte by byte.
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            i += 8;
        }
        if (i == size) {
            break;
        }
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80; // range of the second byte
        unsigned char high = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        } else {
            stop = i;
            return Utf8Status::Invalid;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // Reached only when the bytes so far fit, so E2 82 at the end is Incomplete, while E2
            // 28 is Invalid whatever follows. In both cases stop is the index of the lead byte E2.
            if (i + k == size) {
                stop = i;
                return Utf8Status::Incomplete;
            }
            const unsigned char byte = p[i + k];
            // Only the second byte has a narrowed range; the later ones just need the form
            // 10xxxxxx.
            const bool ok = k == 1 ? byte >= low && byte <= high : (byte & 0xC0U) == 0x80U;
            if (!ok) {
                stop = i;
                return Utf8Status::Invalid;
            }
        }
        i += length;
    }
    return Utf8Status::Valid;
}

} // namespace

// Converts text to UTF-8 block by block with the system's converter: iconv on
// POSIX systems; on Windows, MultiByteToWideChar for code pages and
// WideCharToMultiByte for UTF-16, which is Windows' own text.
class TextDecoder::Converter {
public:
    // Why a conversion stopped before the end of its input.
    enum class Fault {
        None,      // it did not, or at a character that continues in the next block
        Invalid,   // at bytes that are not text in the encoding
        Truncated, // at a character cut off by the end of the last block
    };
    struct Result {
        std::size_t used = 0; // bytes of the input converted
        Fault fault = Fault::None;
        std::size_t faultAt = 0; // where the offending bytes start
    };

    explicit Converter(const std::string& name);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const;
    // Appends the UTF-8 form of `in[0, size)` to `out`. Unless `last`, the
    // bytes of a character cut off at the end of `in` are left unused, for
    // the next block.
    Result Convert(const char* in, std::size_t size, bool last, std::string& out);

private:
#ifdef _WIN32
    Result ConvertUtf16(const char* in, std::size_t size, bool last, std::string& out) const;

    UINT codePage_ = 0;
    bool utf16_ = false;
    bool bigEndian_ = false;
#else
    iconv_t cd_;
#endif
};

namespace {

using Fault = TextDecoder::Converter::Fault;

#ifdef _WIN32
// The system's list of character sets (MLang), named here because MinGW's
// import libraries do not carry these identifiers.
constexpr CLSID kMultiLanguageClass = {
    0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
constexpr IID kMultiLanguageInterface = {
    0x275C23E1, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};

// The code page an encoding name stands for: "936", "cp936" and
// "windows-1252" carry its number; any other name (GBK, Shift_JIS, Big5 ...)
// is looked up in the system's list of character sets.
UINT CodePageOf(const std::string& name) {
    std::string digits = name;
    for (const char* prefix : {"cp", "CP", "windows-", "Windows-", "WINDOWS-"}) {
        if (digits.rfind(prefix, 0) == 0) {
            digits.erase(0, std::strlen(prefix));
            break;
        }
    }
    if (!digits.empty() && digits.size() <= 5 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const UINT page = static_cast<UINT>(std::stoul(digits));
        return IsValidCodePage(page) ? page : 0;
    }
    UINT page = 0;
    const bool initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    IMultiLanguage* languages = nullptr;
    if (SUCCEEDED(CoCreateInstance(kMultiLanguageClass, nullptr, CLSCTX_INPROC_SERVER,
                                   kMultiLanguageInterface,
                                   reinterpret_cast<void**>(&languages)))) {
        const std::u16string wide = Utf8ToUtf16(name);
        BSTR charset = SysAllocStringLen(reinterpret_cast<const wchar_t*>(wide.data()),
                                         static_cast<UINT>(wide.size()));
        MIMECSETINFO info{};
        if (charset != nullptr && SUCCEEDED(languages->GetCharsetInfo(charset, &info))) {
            page = info.uiInternetEncoding;
        }
        SysFreeString(charset);
        languages->Release();
    }
    if (initialized) {
        CoUninitialize();
    }
    return page != 0 && IsValidCodePage(page) ? page : 0;
}

// Appends valid UTF-16 as UTF-8.
void AppendWide(std::string& out, const char16_t* text, std::size_t size) {
    if (size == 0) {
        return;
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text);
    const int length = static_cast<int>(size);
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data() + at, n, nullptr, nullptr);
}
#endif

} // namespace

#ifdef _WIN32
TextDecoder::Converter::Converter(const std::string& name) {
    if (lstrcmpiA(name.c_str(), kUtf16Le) == 0 || lstrcmpiA(name.c_str(), kUtf16Be) == 0) {
        utf16_ = true;
        bigEndian_ = lstrcmpiA(name.c_str(), kUtf16Be) == 0;
    } else {
        codePage_ = CodePageOf(name);
    }
}

TextDecoder::Converter::~Converter() = default;

bool TextDecoder::Converter::Ok() const {
    return utf16_ || codePage_ != 0;
}

TextDecoder::Converter::Result TextDecoder::Converter::ConvertUtf16(const char* in,
                                                                    std::size_t size, bool last,
                                                                    std::string& out) const {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned first = p[2 * i];
        const unsigned second = p[2 * i + 1];
        units[i] =
            static_cast<char16_t>(bigEndian_ ? (first << 8U) | second : first | (second << 8U));
    }
    // WideCharToMultiByte replaces an unpaired surrogate, or refuses the whole
    // text, without saying where it is; the units up to the first one are
    // converted, and it is told.
    const auto high = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto low = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    Result result;
    std::size_t good = 0;
    while (good < units.size()) {
        const char16_t u = units[good];
        if (!high(u) && !low(u)) {
            ++good;
        } else if (high(u) && good + 1 < units.size() && low(units[good + 1])) {
            good += 2;
        } else if (high(u) && good + 1 == units.size()) {
            break; // the pair's second half is in the next block
        } else {
            result.fault = Fault::Invalid;
            break;
        }
    }
    AppendWide(out, units.data(), good);
    result.used = result.faultAt = 2 * good;
    if (result.fault == Fault::None && result.used < size && last) {
        result.fault = Fault::Truncated; // half a pair, or an odd byte
    }
    return result;
}

TextDecoder::Converter::Result TextDecoder::Converter::Convert(const char* in, std::size_t size,
                                                               bool last, std::string& out) {
    if (utf16_) {
        return ConvertUtf16(in, size, last, out);
    }
    // MultiByteToWideChar cannot resume inside a character, so a block is
    // converted up to its last line end: no encoding uses the byte 0x0A
    // inside a character.
    std::size_t take = size;
    if (!last) {
        const void* end = nullptr;
        for (std::size_t i = size; i-- > 0;) {
            if (in[i] == '\n') {
                end = in + i;
                break;
            }
        }
        if (end == nullptr) {
            return {};
        }
        take = static_cast<std::size_t>(static_cast<const char*>(end) - in) + 1;
    }
    if (take == 0) {
        return {};
    }
    const int n = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, in, static_cast<int>(take),
                                      nullptr, 0);
    if (n > 0) {
        std::u16string wide(static_cast<std::size_t>(n), u'\0');
        MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, in, static_cast<int>(take),
                            reinterpret_cast<wchar_t*>(wide.data()), n);
        AppendWide(out, wide.data(), wide.size());
        return {take, Fault::None, 0};
    }
    // Find the first line that does not convert, to name its first byte
    // outside ASCII.
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < take; ++i) {
        if (in[i] != '\n' && i + 1 != take) {
            continue;
        }
        if (MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, in + lineStart,
                                static_cast<int>(i + 1 - lineStart), nullptr, 0) <= 0) {
            std::size_t bad = lineStart;
            while (bad < i && static_cast<unsigned char>(in[bad]) < 0x80) {
                ++bad;
            }
            if (lineStart > 0) {
                Convert(in, lineStart, true, out);
            }
            return {lineStart, Fault::Invalid, bad};
        }
        lineStart = i + 1;
    }
    return {0, Fault::Invalid, 0};
}
#else
TextDecoder::Converter::Converter(const std::string& name)
    : cd_(iconv_open("UTF-8", name.c_str())) {}

TextDecoder::Converter::~Converter() {
    if (Ok()) {
        iconv_close(cd_);
    }
}

bool TextDecoder::Converter::Ok() const {
    return cd_ != kNoIconv;
}

TextDecoder::Converter::Result TextDecoder::Converter::Convert(const char* in, std::size_t size,
                                                               bool last, std::string& out) {
    char* from = const_cast<char*>(in); // iconv's prototype; it does not write there
    std::size_t left = size;
    char block[1 << 14];
    for (;;) {
        char* to = block;
        std::size_t room = sizeof block;
        const std::size_t converted = iconv(cd_, &from, &left, &to, &room);
        const int reason = errno;
        out.append(block, static_cast<std::size_t>(to - block));
        if (converted == static_cast<std::size_t>(-1) && reason == E2BIG) {
            continue; // the block is full: convert on
        }
        Result result;
        result.used = result.faultAt = static_cast<std::size_t>(from - in);
        if (converted != static_cast<std::size_t>(-1)) {
            return result;
        }
        if (reason == EINVAL) {
            result.fault = last ? Fault::Truncated : Fault::None;
        } else {
            result.fault = Fault::Invalid;
        }
        return result;
    }
}
#endif

// Only stores its arguments; nothing is read and the encoding name is not checked until the first
// Read.
TextDecoder::TextDecoder(ReadFn read, std::string legacyEncoding)
    : read_(std::move(read)), legacyName_(std::move(legacyEncoding)) {}

// Defined here rather than in the header, because destroying legacy_ needs the full definition of
// Legacy.
TextDecoder::~TextDecoder() = default;
TextDecoder::TextDecoder(TextDecoder&&) noexcept = default;

void TextDecoder::DetectEncoding() {
    // The longest mark that matters has four bytes; a short read does not
    // mean the end of the input.
    char head[4];
    while (carry_.size() < 4 && !eof_) {
        const std::size_t n = read_(head, 4 - carry_.size());
        if (n == 0) {
            eof_ = true;
        }
        carry_.append(head, n);
    }
    const auto startsWith = [this](std::string_view mark) {
        return std::string_view(carry_).substr(0, mark.size()) == mark;
    };
    using namespace std::string_view_literals;
    encoding_ = legacyName_.empty() ? Encoding::Utf8 : Encoding::Legacy;
    if (startsWith("\xEF\xBB\xBF"sv)) {
        encoding_ = Encoding::Utf8;
        carry_.erase(0, 3);
    } else if (startsWith("\xFF\xFE\0\0"sv) || startsWith("\0\0\xFE\xFF"sv)) {
        pendingError_ = std::string("UTF-32 text is not supported") + kSaveAdvice;
    } else if (startsWith("\xFF\xFE"sv)) {
        encoding_ = Encoding::Utf16Le;
        carry_.erase(0, 2);
    } else if (startsWith("\xFE\xFF"sv)) {
        encoding_ = Encoding::Utf16Be;
        carry_.erase(0, 2);
    }
    if (encoding_ != Encoding::Utf8) {
        const std::string name = encoding_ == Encoding::Legacy    ? legacyName_
                                 : encoding_ == Encoding::Utf16Le ? kUtf16Le
                                                                  : kUtf16Be;
        converter_ = std::make_unique<Converter>(name);
        if (!converter_->Ok()) {
            pendingError_ = "'" + name + "' is not an encoding this system knows";
        }
    }
}

std::size_t TextDecoder::ReadConverted(char* buffer, std::size_t capacity) {
    constexpr std::size_t kBlock = 1 << 16;
    while (decodedPos_ == decoded_.size()) {
        decoded_.clear();
        decodedPos_ = 0;
        if (pendingError_) {
            throw DecodeError(*pendingError_);
        }
        if (eof_ && carry_.empty()) {
            return 0;
        }
        const std::size_t held = carry_.size();
        carry_.resize(held + kBlock);
        const std::size_t got = eof_ ? 0 : read_(carry_.data() + held, kBlock);
        eof_ = got == 0;
        carry_.resize(held + got);
        Converter::Result result =
            converter_->Convert(carry_.data(), carry_.size(), eof_, decoded_);
        if (eof_ && result.fault == Fault::None && result.used < carry_.size()) {
            // What is left at the end can only be part of a character.
            result.fault = Fault::Truncated;
            result.faultAt = result.used;
        }
        const bool utf16 = encoding_ != Encoding::Legacy;
        // A UTF-16 fault is a whole unit; anything shorter is a cut-off one.
        if (result.fault == Fault::Invalid && result.faultAt + (utf16 ? 2 : 1) > carry_.size()) {
            result.fault = Fault::Truncated;
        }
        const auto* bad = reinterpret_cast<const unsigned char*>(carry_.data() + result.faultAt);
        if (result.fault == Fault::Truncated) {
            pendingError_ =
                utf16
                    ? std::string("the UTF-16 text ends in the middle of a character") + kSaveAdvice
                    : "the " + legacyName_ + " text ends in the middle of a character";
        } else if (result.fault == Fault::Invalid && utf16) {
            const bool little = encoding_ == Encoding::Utf16Le;
            pendingError_ = "not valid UTF-16 (unpaired surrogate " + HexByte(bad[little ? 1 : 0]) +
                            HexByte(bad[little ? 0 : 1]).substr(2) + ")" + kSaveAdvice;
        } else if (result.fault == Fault::Invalid) {
            pendingError_ = "not valid " + legacyName_ + " text (byte " + HexByte(bad[0]) + ")";
        }
        carry_.erase(0, result.used);
        if (pendingError_) {
            carry_.clear(); // nothing after a fault is read
        }
    }
    // Hand out whole characters only.
    std::size_t n = std::min(capacity, decoded_.size() - decodedPos_);
    if (decodedPos_ + n < decoded_.size()) {
        while (n > 0 && (static_cast<unsigned char>(decoded_[decodedPos_ + n]) & 0xC0U) == 0x80U) {
            --n;
        }
    }
    std::memcpy(buffer, decoded_.data() + decodedPos_, n);
    decodedPos_ += n;
    return n;
}

std::size_t TextDecoder::Read(char* buffer, std::size_t capacity) {
    if (encoding_ == Encoding::Unknown) {
        DetectEncoding();
    }
    // Converted text before a fault is handed out before the fault is told.
    if (pendingError_ && decodedPos_ == decoded_.size()) {
        throw DecodeError(*pendingError_);
    }
    if (encoding_ == Encoding::Utf8) {
        return ReadUtf8(buffer, capacity);
    }
    return ReadConverted(buffer, capacity);
}

std::size_t TextDecoder::ReadUtf8(char* buffer, std::size_t capacity) {
    // The input is read straight into the caller's buffer and checked there;
    // only the bytes of a character cut off by the read are held back.
    std::size_t n = carry_.size();
    // carry_ holds at most four bytes, left by DetectEncoding or by a cut character, so they fit
    // the smallest allowed buffer.
    std::memcpy(buffer, carry_.data(), n);
    carry_.clear();
    for (;;) {
        if (!eof_ && n < capacity) {
            const std::size_t got = read_(buffer + n, capacity - n);
            eof_ = got == 0;
            n += got;
        }
        std::size_t stop = 0;
        const Utf8Status status = CheckUtf8(buffer, n, stop);
        // At the end of the input n is 0 here, and empty text counts as valid, so this also
        // returns the end marker.
        if (status == Utf8Status::Valid) {
            return n;
        }
        if (status == Utf8Status::Incomplete && !eof_) {
            if (stop > 0) {
                // If the read ends in E2 82, those two bytes are held back and only the text
                // before them is returned.
                carry_.assign(buffer + stop, n - stop);
                return stop;
            }
            continue; // fewer than four bytes of one character so far
        }
        pendingError_ = "not valid UTF-8 (byte " +
                        HexByte(static_cast<unsigned char>(buffer[stop])) + ")" + kSaveAdvice;
        // Returning 0 would mean the end of the input, so a fault at the very start is thrown now;
        // otherwise the valid text goes out and the next Read throws.
        if (stop == 0) {
            throw DecodeError(*pendingError_);
        }
        return stop;
    }
}

bool IsKnownEncoding(const std::string& name) {
    return !name.empty() && TextDecoder::Converter(name).Ok();
}

std::string SystemLegacyEncoding() {
#ifdef _WIN32
    // Gives a name such as "cp1252", a form CodePageOf accepts.
    return "cp" + std::to_string(GetACP());
#else
    return {};
#endif
}

namespace {

// A guess at the encoding of text that is not UTF-8, from its runs of bytes
// outside ASCII: Chinese text is runs of byte pairs as GBK/GB18030 has them (a
// lead byte 0x81-0xFE, then 0x80-0xFE), while Western text in the Windows code
// page has its accented letters mostly alone between ASCII letters. Whichever
// kind of run holds more of the bytes wins.
class EncodingGuess {
public:
    // run_ outlives the call, so a run that crosses two blocks is still counted as one.
    void Add(const unsigned char* p, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (p[i] >= 0x80) {
                run_.push_back(p[i]);
            } else {
                EndRun();
            }
        }
    }
    std::string Likely() {
        // Closes a run that reaches the end of the text, which no ASCII byte has ended. On a tie
        // the Western guess wins.
        EndRun();
        return paired_ > single_ ? "GB18030" : "windows-1252";
    }

private:
    void EndRun() {
        if (run_.empty()) {
            return;
        }
        // C4 E3 BA C3 splits into two valid pairs and adds 4 to paired_; a lone E9 between ASCII
        // letters has odd length and adds 1 to single_. One bad pair moves the whole run to
        // single_.
        bool pairs = run_.size() % 2 == 0;
        for (std::size_t i = 0; pairs && i < run_.size(); i += 2) {
            // The second byte needs no lower bound here, because Add stores only bytes from 0x80
            // up.
            pairs = run_[i] >= 0x81 && run_[i] <= 0xFE && run_[i + 1] <= 0xFE;
        }
        (pairs ? paired_ : single_) += run_.size();
        run_.clear();
    }

    std::vector<unsigned char> run_;
    std::size_t paired_ = 0;
    std::size_t single_ = 0;
};

} // namespace

InputScan ScanInput(const ReadFn& read, const std::function<void(std::string_view)>& copy) {
    InputScan scan;
    std::vector<char> block(1 << 16);
    std::string carry; // an incomplete UTF-8 character at the end of a block
    EncodingGuess guess;
    bool first = true;
    bool checking = true;
    long line = 1;
    for (;;) {
        std::size_t n = carry.size();
        std::memcpy(block.data(), carry.data(), n);
        carry.clear();
        const std::size_t got = read(block.data() + n, block.size() - n);
        // Passes on only the new bytes; the carried ones in front were already handed out with the
        // previous block.
        if (got > 0 && copy) {
            copy(std::string_view(block.data() + n, got));
        }
        n += got;
        std::string_view text(block.data(), n);
        // Waits for eight bytes, the length of the longest signature tested, unless the input ends
        // sooner.
        if (first && (n >= 8 || got == 0)) {
            first = false;
            using namespace std::string_view_literals;
            const auto startsWith = [&text](std::string_view mark) {
                return text.substr(0, mark.size()) == mark;
            };
            if (startsWith("PK\x03\x04"sv)) {
                scan.kind = InputScan::Kind::Zip;
                // Returns at once, so the rest of the input is neither read nor passed to `copy`.
                return scan;
            }
            if (startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) {
                scan.kind = InputScan::Kind::Ole2;
                return scan;
            }
            if (startsWith("\xFF\xFE\0\0"sv) || startsWith("\0\0\xFE\xFF"sv)) {
                scan.kind = InputScan::Kind::Utf32;
                scan.byteOrderMark = true;
                // The scan still runs to the end so that `copy` gets the whole input, but UTF-8
                // rules do not apply to it.
                checking = false;
            } else if (startsWith("\xFF\xFE"sv) || startsWith("\xFE\xFF"sv)) {
                scan.kind = InputScan::Kind::Utf16;
                scan.byteOrderMark = true;
                checking = false;
            } else if (startsWith("\xEF\xBB\xBF"sv)) {
                // The kind stays Utf8: the mark is itself valid UTF-8, and the text behind it is
                // still checked.
                scan.byteOrderMark = true;
            } else if (text.find('\0') != std::string_view::npos) {
                // Tested after the marks, since UTF-16 and UTF-32 text with a mark normally holds
                // NUL bytes too.
                scan.kind = InputScan::Kind::Utf16WithoutMark;
                return scan;
            }
        } else if (first) {
            carry.assign(text); // too little yet to tell a mark
            continue;
        }
        if (got == 0 && text.empty()) {
            break;
        }
        // Stops checking after the first fault, so faultByte and faultLine keep describing that
        // one.
        if (checking && scan.kind == InputScan::Kind::Utf8) {
            std::size_t stop = 0;
            const Utf8Status status = CheckUtf8(text.data(), text.size(), stop);
            // Only line ends before the cut are counted now; the carried bytes are looked at again
            // with the next block. At the end of the input a cut character falls through and
            // counts as a fault.
            if (status == Utf8Status::Incomplete && got != 0) {
                line += static_cast<long>(std::count(
                    text.begin(), text.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
                carry.assign(text.substr(stop));
                continue;
            }
            if (status != Utf8Status::Valid) {
                scan.kind = InputScan::Kind::NotUtf8;
                scan.faultByte = static_cast<unsigned char>(text[stop]);
                scan.faultLine =
                    line +
                    static_cast<long>(std::count(
                        text.begin(), text.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
            } else {
                line += static_cast<long>(std::count(text.begin(), text.end(), '\n'));
            }
        }
        // Includes the block with the fault and all that follow. Nothing is carried over once the
        // kind is NotUtf8, so no byte is counted twice.
        if (scan.kind == InputScan::Kind::NotUtf8) {
            guess.Add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        }
        if (got == 0) {
            break;
        }
    }
    if (scan.kind == InputScan::Kind::NotUtf8) {
        scan.likelyEncoding = guess.Likely();
    }
    return scan;
}

std::string NotUtf8Message(const InputScan& scan) {
    // Handled first because the scan returned before finding a fault position, so faultLine and
    // faultByte hold only their defaults.
    if (scan.kind == InputScan::Kind::Utf16WithoutMark) {
        return std::string("the text holds NUL bytes, as UTF-16 text without a byte order mark "
                           "does") +
               kSaveAdvice;
    }
    std::string message = "line " + std::to_string(scan.faultLine) + ": not valid UTF-8 (byte " +
                          HexByte(scan.faultByte) + ")";
    // A mark overrides --encoding in TextDecoder, so suggesting that option would not help here.
    if (scan.byteOrderMark) {
        return message + kSaveAdvice;
    }
    return message + "; the text is likely " + scan.likelyEncoding + ": read it with --encoding " +
           scan.likelyEncoding + " (or the encoding it was saved in), or save the file as UTF-8";
}

namespace {

constexpr const char* kNoUtf16 = "this system cannot convert text between UTF-8 and UTF-16";

// Appends valid UTF-8 as UTF-16.
void AppendUtf16(std::u16string& out, std::string_view text) {
    if (text.empty()) {
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + text.size()); // no more code units than bytes
#ifdef _WIN32
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      reinterpret_cast<wchar_t*>(out.data() + at),
                                      static_cast<int>(text.size()));
    out.resize(at + static_cast<std::size_t>(std::max(n, 0)));
#else
    char* from = const_cast<char*>(text.data()); // iconv's prototype; it does not write there
    std::size_t left = text.size();
    char* to = reinterpret_cast<char*>(out.data() + at);
    std::size_t room = text.size() * sizeof(char16_t);
    const iconv_t cd = iconv_open(kUtf16Native, "UTF-8");
    if (cd == kNoIconv) {
        throw std::runtime_error(kNoUtf16);
    }
    iconv(cd, &from, &left, &to, &room);
    iconv_close(cd);
    out.resize(out.size() - room / sizeof(char16_t));
#endif
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (;;) {
        // The text up to the first malformed sequence is converted; each byte
        // that does not start a valid sequence becomes one U+FFFD.
        std::size_t stop = text.size();
        CheckUtf8(text.data(), text.size(), stop);
        AppendUtf16(out, text.substr(0, stop));
        if (stop == text.size()) {
            return out;
        }
        out += u'\uFFFD';
        text.remove_prefix(stop + 1);
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    // The converter reads the code units as they lie in memory.
    TextDecoder::Converter converter(kUtf16Native);
    if (!converter.Ok()) {
        throw std::runtime_error(kNoUtf16);
    }
    const char* bytes = reinterpret_cast<const char*>(text.data());
    const std::size_t size = text.size() * sizeof(char16_t);
    std::string out;
    out.reserve(size);
    std::size_t at = 0;
    while (at < size) {
        const TextDecoder::Converter::Result result =
            converter.Convert(bytes + at, size - at, true, out);
        if (result.fault == Fault::None) {
            break;
        }
        out += "\uFFFD"; // for the unpaired surrogate
        at += result.faultAt + sizeof(char16_t);
    }
    return out;
}

} // namespace skarvel::cli
