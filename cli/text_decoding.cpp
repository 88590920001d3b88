// SPDX-License-Identifier: MIT
#include "cli/text_decoding.h"

#include <algorithm>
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

// Writes one to four bytes at out[n] and moves n past them. There is no bounds check, so the
// caller must have room for the longest form. U+20AC takes the three-byte branch: 0x20AC >> 12 is
// 2, giving E2, and the two lower groups of six bits give 82 and AC.
void AppendUtf8(char* out, std::size_t& n, std::uint32_t code) {
    if (code < 0x80) {
        out[n++] = static_cast<char>(code);
    } else if (code < 0x800) {
        out[n++] = static_cast<char>(0xC0U | (code >> 6U));
        out[n++] = static_cast<char>(0x80U | (code & 0x3FU));
    } else if (code < 0x10000) {
        out[n++] = static_cast<char>(0xE0U | (code >> 12U));
        out[n++] = static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        out[n++] = static_cast<char>(0x80U | (code & 0x3FU));
    } else {
        out[n++] = static_cast<char>(0xF0U | (code >> 18U));
        out[n++] = static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
        out[n++] = static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        out[n++] = static_cast<char>(0x80U | (code & 0x3FU));
    }
}

} // namespace

// Converts text in a legacy encoding to UTF-8, block by block: iconv on POSIX
// systems, MultiByteToWideChar on Windows. Bytes of a character cut off at the
// end of a block are kept for the next one.
class TextDecoder::Legacy {
public:
    // A name the system does not know does not throw; it leaves Ok() false, and Convert must then
    // not be called.
    explicit Legacy(const std::string& name);
    ~Legacy();
    // The object may own a converter handle that its destructor closes, so a copy would close it
    // twice.
    Legacy(const Legacy&) = delete;
    Legacy& operator=(const Legacy&) = delete;

    bool Ok() const;
    // Appends the UTF-8 form of `in` to `out` and returns how many bytes of
    // `in` it took; the rest start a character that continues in the next
    // block (or, when `last`, is an error). Sets `error` on a byte that is not
    // text in the encoding, after converting what precedes it.
    std::size_t Convert(const char* in, std::size_t size, bool last, std::string& out,
                        std::optional<std::string>& error);

private:
    std::string name_;
#ifdef _WIN32
    UINT codePage_ = 0;
#else
    // The value iconv_open returns on failure, which is also what Ok() tests for.
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
#endif
};

namespace {

std::string NotInEncoding(const std::string& name, unsigned char byte) {
    return "not valid " + name + " text (byte " + HexByte(byte) + ")";
}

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
    // At most one prefix is removed, so "windows-1252" becomes "1252" and goes through the number
    // branch, while "GBK" stays as it is and goes to the lookup.
    for (const char* prefix : {"cp", "CP", "windows-", "Windows-", "WINDOWS-"}) {
        if (digits.rfind(prefix, 0) == 0) {
            digits.erase(0, std::strlen(prefix));
            break;
        }
    }
    // The limit of five digits also keeps std::stoul from throwing on an overlong number.
    if (!digits.empty() && digits.size() <= 5 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const UINT page = static_cast<UINT>(std::stoul(digits));
        return IsValidCodePage(page) ? page : 0;
    }
    UINT page = 0;
    // This fails when the thread already runs COM in another mode. COM is usable then too, so the
    // lookup goes on, but only a successful call may be balanced by CoUninitialize.
    const bool initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    IMultiLanguage* languages = nullptr;
    if (SUCCEEDED(CoCreateInstance(kMultiLanguageClass, nullptr, CLSCTX_INPROC_SERVER,
                                   kMultiLanguageInterface,
                                   reinterpret_cast<void**>(&languages)))) {
        const std::u16string wide = Utf8ToUtf16(name);
        // The cast works because wchar_t has 16 bits on Windows, like char16_t.
        BSTR charset = SysAllocStringLen(reinterpret_cast<const wchar_t*>(wide.data()),
                                         static_cast<UINT>(wide.size()));
        MIMECSETINFO info{};
        if (charset != nullptr && SUCCEEDED(languages->GetCharsetInfo(charset, &info))) {
            page = info.uiInternetEncoding;
        }
        // Does nothing for a null string, so the failed allocation needs no branch of its own.
        SysFreeString(charset);
        languages->Release();
    }
    if (initialized) {
        CoUninitialize();
    }
    // Zero is the failure value that Ok() looks for, whether the lookup failed or the page is not
    // installed.
    return page != 0 && IsValidCodePage(page) ? page : 0;
}
#endif

} // namespace

#ifdef _WIN32
TextDecoder::Legacy::Legacy(const std::string& name) : name_(name), codePage_(CodePageOf(name)) {}
TextDecoder::Legacy::~Legacy() = default;
bool TextDecoder::Legacy::Ok() const {
    return codePage_ != 0;
}

std::size_t TextDecoder::Legacy::Convert(const char* in, std::size_t size, bool last,
                                         std::string& out, std::optional<std::string>& error) {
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
            // Nothing is taken, so ReadLegacy keeps the bytes and calls again with a longer block
            // until a line end or the end of the input arrives.
            return 0;
        }
        take = static_cast<std::size_t>(static_cast<const char*>(end) - in) + 1;
    }
    // MultiByteToWideChar fails on a length of zero, which would otherwise be reported as bad
    // text.
    if (take == 0) {
        return 0;
    }
    // With no output buffer the call only counts the UTF-16 units needed. MB_ERR_INVALID_CHARS
    // makes it fail on bad bytes instead of replacing them.
    const int n = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, in, static_cast<int>(take),
                                      nullptr, 0);
    if (n <= 0) {
        // Find the first line that does not convert, to name its first byte
        // outside ASCII.
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < take; ++i) {
            // A line runs through its '\n' or, for the last one, to the end of the taken bytes.
            if (in[i] != '\n' && i + 1 != take) {
                continue;
            }
            if (MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, in + lineStart,
                                    static_cast<int>(i + 1 - lineStart), nullptr, 0) <= 0) {
                std::size_t bad = lineStart;
                while (bad <= i && static_cast<unsigned char>(in[bad]) < 0x80) {
                    ++bad;
                }
                const std::size_t good = lineStart;
                if (good > 0) {
                    // The lines before the bad one have each converted on their own, so they are
                    // converted together here and their text reaches `out`. `last` is true because
                    // the range already ends at a line end.
                    Convert(in, good, true, out, error);
                }
                // If the whole line is ASCII, `bad` has run one past its end, and the minimum
                // brings it back to the last byte.
                error = NotInEncoding(name_, static_cast<unsigned char>(in[std::min(bad, i)]));
                return good;
            }
            lineStart = i + 1;
        }
        error = NotInEncoding(name_, static_cast<unsigned char>(in[0]));
        return 0;
    }
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, in, static_cast<int>(take),
                        reinterpret_cast<wchar_t*>(wide.data()), n);
    out += Utf16ToUtf8(wide);
    return take;
}
#else
// iconv_open takes the target encoding first and the source second.
TextDecoder::Legacy::Legacy(const std::string& name)
    : name_(name), cd_(iconv_open("UTF-8", name.c_str())) {}

TextDecoder::Legacy::~Legacy() {
    // A failed open left no handle to close.
    if (Ok()) {
        iconv_close(cd_);
    }
}

bool TextDecoder::Legacy::Ok() const {
    return cd_ != reinterpret_cast<iconv_t>(-1);
}

std::size_t TextDecoder::Legacy::Convert(const char* in, std::size_t size, bool last,
                                         std::string& out, std::optional<std::string>& error) {
    char* from = const_cast<char*>(in); // iconv's prototype; it does not write there
    std::size_t left = size;
    // Output goes through this fixed buffer in pieces, so the size of the result need not be known
    // beforehand.
    char block[1 << 14];
    while (left > 0) {
        char* to = block;
        std::size_t room = sizeof block;
        // iconv moves `from` and `to` forward and lowers `left` and `room` even when it fails, so
        // the pointers show how far it got.
        const std::size_t result = iconv(cd_, &from, &left, &to, &room);
        // Saved at once, because the append below may change errno.
        const int reason = errno;
        // Done before looking at the result, so what was converted ahead of a fault or a full
        // buffer is kept.
        out.append(block, static_cast<std::size_t>(to - block));
        if (result != static_cast<std::size_t>(-1)) {
            continue;
        }
        // The buffer is full. It has just been emptied into `out`, so the loop goes on from where
        // iconv stopped.
        if (reason == E2BIG) {
            continue;
        }
        if (reason == EINVAL && !last) {
            break; // a character continues in the next block
        }
        // For an invalid sequence iconv leaves `from` at its start, so *from is the byte to name.
        error = reason == EINVAL ? "the " + name_ + " text ends in the middle of a character"
                                 : NotInEncoding(name_, static_cast<unsigned char>(*from));
        break;
    }
    return static_cast<std::size_t>(from - in);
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
        // Asks only for what is missing, so `head` cannot overflow and at most four bytes are held
        // afterwards.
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
    // The choice for input without a mark. A mark found below replaces it, so it wins over a
    // legacy encoding named by the user.
    encoding_ = legacyName_.empty() ? Encoding::Utf8 : Encoding::Legacy;
    // The sv literals keep the NUL bytes of the UTF-32 marks in their length. Those marks are
    // tested before the UTF-16 ones because FF FE 00 00 also begins with FF FE.
    if (startsWith("\xEF\xBB\xBF"sv)) {
        encoding_ = Encoding::Utf8;
        // Only the mark goes; a byte read after it stays in carry_ and becomes the first input of
        // the reader.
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
    if (encoding_ == Encoding::Legacy) {
        legacy_ = std::make_unique<Legacy>(legacyName_);
        if (!legacy_->Ok()) {
            pendingError_ = "'" + legacyName_ + "' is not an encoding this system knows";
        }
    }
}

std::size_t TextDecoder::ReadLegacy(char* buffer, std::size_t capacity) {
    constexpr std::size_t kBlock = 1 << 16;
    // One block may yield no text, for example when it holds no complete line on Windows, and
    // returning 0 then would look like the end of the input. An error with nothing decoded before
    // it is thrown on the next turn of this loop.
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
        // The new block goes right behind the bytes held back, so a character split between two
        // blocks is whole again for Convert.
        const std::size_t got = eof_ ? 0 : read_(carry_.data() + held, kBlock);
        eof_ = got == 0;
        carry_.resize(held + got);
        std::optional<std::string> error;
        const std::size_t used =
            legacy_->Convert(carry_.data(), carry_.size(), eof_, decoded_, error);
        // What Convert did not take stays at the front for the next block.
        carry_.erase(0, used);
        if (error) {
            pendingError_ = std::move(error);
        } else if (eof_ && !carry_.empty()) {
            // Everything left is one incomplete character.
            legacy_->Convert(carry_.data(), carry_.size(), true, decoded_, pendingError_);
            carry_.clear();
            if (!pendingError_) {
                pendingError_ = "the " + legacyName_ + " text ends in the middle of a character";
            }
        }
    }
    // Hand out whole characters only.
    std::size_t n = std::min(capacity, decoded_.size() - decodedPos_);
    if (decodedPos_ + n < decoded_.size()) {
        // Moves the cut back while it would fall on a continuation byte. With "abc" and E2 82 AC
        // decoded and a capacity of 4, n goes from 4 to 3 and the three-byte character waits for
        // the next call. As a character has at most four bytes, the required capacity of 4 always
        // lets one through.
        while (n > 0 && (static_cast<unsigned char>(decoded_[decodedPos_ + n]) & 0xC0U) == 0x80U) {
            --n;
        }
    }
    std::memcpy(buffer, decoded_.data() + decodedPos_, n);
    decodedPos_ += n;
    return n;
}

std::size_t TextDecoder::Read(char* buffer, std::size_t capacity) {
    // Detection runs once, since it replaces Unknown with a definite encoding.
    if (encoding_ == Encoding::Unknown) {
        DetectEncoding();
    }
    if (pendingError_) {
        throw DecodeError(*pendingError_);
    }
    switch (encoding_) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return ReadUtf16(buffer, capacity);
    case Encoding::Legacy:
        return ReadLegacy(buffer, capacity);
    default:
        return ReadUtf8(buffer, capacity);
    }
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

bool TextDecoder::FillRaw(std::size_t want) {
    raw_.assign(carry_.begin(), carry_.end());
    carry_.clear();
    // After the end of the input, leftover bytes still give true, so that ReadUtf16 sees them and
    // can report the cut-off character.
    if (eof_ || raw_.size() >= want) {
        return !raw_.empty();
    }
    const std::size_t held = raw_.size();
    raw_.resize(want);
    const std::size_t got = read_(raw_.data() + held, want - held);
    eof_ = got == 0;
    raw_.resize(held + got);
    return !raw_.empty();
}

std::size_t TextDecoder::ReadUtf16(char* buffer, std::size_t capacity) {
    const bool little = encoding_ == Encoding::Utf16Le;
    // A code unit gives at most three bytes, a surrogate pair four.
    const std::size_t units = capacity / 3;
    for (;;) {
        // Adding the held bytes makes each pass ask for new input. With a capacity of 4, units is
        // 1; if the first half of a surrogate pair were held, asking for just two bytes would read
        // nothing and loop forever.
        if (!FillRaw(units * 2 + carry_.size())) {
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(raw_.data());
        const auto unit = [p, little](std::size_t i) {
            // For the bytes AC 20 in little endian order this gives 0x20AC.
            return little ? static_cast<std::uint32_t>(p[i] | (p[i + 1] << 8U))
                          : static_cast<std::uint32_t>((p[i] << 8U) | p[i + 1]);
        };
        const std::size_t size = raw_.size();
        std::size_t n = 0;
        std::size_t i = 0;
        std::optional<std::string> error;
        bool starved = false; // stopped for want of input rather than of room
        // Room for the longest character is checked before each step, because AppendUtf8 does not
        // check.
        while (n + 4 <= capacity) {
            // True both when the input is used up and when a single odd byte is left.
            if (i + 1 >= size) {
                starved = true;
                break;
            }
            const std::uint32_t u = unit(i);
            if (u < 0xD800 || u > 0xDFFF) {
                AppendUtf8(buffer, n, u);
                i += 2;
                continue;
            }
            if (u <= 0xDBFF && i + 3 >= size) {
                starved = true; // the second half of the pair has not arrived yet
                break;
            }
            // A low surrogate that comes first gets 0 as its partner, so the one range test below
            // rejects both kinds of unpaired surrogate.
            const std::uint32_t second = u <= 0xDBFF ? unit(i + 2) : 0;
            if (second < 0xDC00 || second > 0xDFFF) {
                error = "not valid UTF-16 (unpaired surrogate " +
                        HexByte(static_cast<unsigned char>(u >> 8U)) +
                        HexByte(static_cast<unsigned char>(u & 0xFFU)).substr(2) + ")" +
                        kSaveAdvice;
                break;
            }
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            AppendUtf8(buffer, n, 0x10000 + ((u - 0xD800) << 10U) + (second - 0xDC00));
            i += 4;
        }
        if (!error) {
            // Holds back an unfinished character or units that no longer fit the buffer; only the
            // former is an error at the end of the input, hence the test of `starved`.
            carry_.assign(raw_.data() + i, size - i);
            if (eof_ && starved && !carry_.empty()) {
                error =
                    std::string("the UTF-16 text ends in the middle of a character") + kSaveAdvice;
            }
        }
        if (error) {
            pendingError_ = std::move(error);
            if (n == 0) {
                throw DecodeError(*pendingError_);
            }
            return n;
        }
        // With nothing written and more input possible, only part of a character has arrived, so
        // another pass is needed.
        if (n > 0 || eof_) {
            return n;
        }
    }
}

bool IsKnownEncoding(const std::string& name) {
    // Opens a converter just to see whether that works, and closes it again. An empty name is
    // refused first, as TextDecoder takes it to mean that no legacy encoding is set.
    return !name.empty() && TextDecoder::Legacy(name).Ok();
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

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: a character never needs more UTF-16 units than it has UTF-8 bytes, and
    // each malformed byte gives one unit.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t stop = 0;
        const std::size_t rest = text.size() - i;
        // Only a guess from the lead byte; a byte that cannot start a character gets length 2 here
        // and is then rejected by CheckUtf8.
        const std::size_t length = p[i] < 0x80 ? 1 : (p[i] < 0xE0 ? 2 : (p[i] < 0xF0 ? 3 : 4));
        if (CheckUtf8(text.data() + i, std::min(length, rest), stop) != Utf8Status::Valid ||
            length > rest) {
            // Skips a single byte and tries again at the next, so E2 82 followed by "A" gives two
            // replacement characters and then the "A".
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte, 0x0F for length 3. E2 82 AC starts
        // with 2, then becomes 0x82 and finally 0x20AC.
        std::uint32_t code = length == 1 ? p[i] : p[i] & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6U) | (p[i + k] & 0x3FU);
        }
        if (code >= 0x10000) {
            // Leaves 20 bits to split between two surrogates: 0x1F600 becomes 0xF600, which gives
            // D83D and DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10U));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FFU));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    // Three bytes per unit is the upper bound, as a surrogate pair turns two units into four
    // bytes. The string is cut to the real length at the end.
    std::string out(text.size() * 3, '\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10U) + (text[i + 1] - 0xDC00U);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // AppendUtf8 would encode a lone surrogate as it stands, and CheckUtf8 rejects that
            // form.
            code = 0xFFFD;
        }
        AppendUtf8(out.data(), n, code);
    }
    out.resize(n);
    return out;
}

} // namespace skarvel::cli
