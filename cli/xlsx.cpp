// SPDX-License-Identifier: MIT
#include "cli/xlsx.h"

#include "calc/ascii.h"

#include <expat.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <locale.h> // uselocale, which <clocale> need not declare
#include <unistd.h>
#endif

namespace skarvel::cli {
namespace {

// ---------------------------------------------------------------------------
// The ZIP archive, read through a stream the caller opened.

// 64-bit positions on a C stream, so workbooks past 2 GB still seek.
int SeekFile(std::FILE* file, std::uint64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), origin);
#else
    return fseeko(file, static_cast<off_t>(offset), origin);
#endif
}

std::uint64_t TellFile(std::FILE* file) {
#ifdef _WIN32
    const long long pos = _ftelli64(file);
#else
    const off_t pos = ftello(file);
#endif
    return pos < 0 ? static_cast<std::uint64_t>(-1) : static_cast<std::uint64_t>(pos);
}

// minizip's file functions over the caller's stream, which travels as the
// "opaque" pointer: "opening" hands it out and "closing" leaves it open.
extern "C" {
static voidpf ZCALLBACK ZipOpen(voidpf opaque, const void*, int) {
    return opaque;
}
static uLong ZCALLBACK ZipRead(voidpf, voidpf stream, void* buf, uLong size) {
    return static_cast<uLong>(std::fread(buf, 1, size, static_cast<std::FILE*>(stream)));
}
static uLong ZCALLBACK ZipWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}
static ZPOS64_T ZCALLBACK ZipTell(voidpf, voidpf stream) {
    return TellFile(static_cast<std::FILE*>(stream));
}
static long ZCALLBACK ZipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        whence = SEEK_CUR;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        whence = SEEK_END;
    }
    return SeekFile(static_cast<std::FILE*>(stream), offset, whence) == 0 ? 0 : -1;
}
static int ZCALLBACK ZipClose(voidpf, voidpf) {
    return 0;
}
static int ZCALLBACK ZipError(voidpf, voidpf stream) {
    return std::ferror(static_cast<std::FILE*>(stream));
}
}

// Entries are looked up without regard to case, as the package format names
// its parts.
constexpr int kCaseInsensitive = 2;

// Unpacked sizes past which an entry is taken for damage or a decompression
// bomb rather than read on. A worksheet of a million rows of ten cells takes
// well under 1 GiB; reading 2 GiB of XML takes some seconds, not minutes.
constexpr std::uint64_t kSheetLimit = std::uint64_t{2} << 30;   // 2 GiB
constexpr std::uint64_t kStringsLimit = std::uint64_t{1} << 30; // 1 GiB, so offsets fit 32 bits
constexpr std::uint64_t kSmallPartLimit = 64 << 20;             // 64 MiB

class ZipArchive {
public:
    explicit ZipArchive(std::FILE* file) {
        functions_.zopen64_file = ZipOpen;
        functions_.zread_file = ZipRead;
        functions_.zwrite_file = ZipWrite;
        functions_.ztell64_file = ZipTell;
        functions_.zseek64_file = ZipSeek;
        functions_.zclose_file = ZipClose;
        functions_.zerror_file = ZipError;
        functions_.opaque = file;
        SeekFile(file, 0, SEEK_SET);
        zip_ = unzOpen2_64("", &functions_);
    }
    ~ZipArchive() {
        if (zip_ != nullptr) {
            unzClose(zip_);
        }
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool IsOpen() const noexcept { return zip_ != nullptr; }
    bool Has(const std::string& entry) const {
        return unzLocateFile(zip_, entry.c_str(), kCaseInsensitive) == UNZ_OK;
    }
    unzFile Handle() const noexcept { return zip_; }

private:
    zlib_filefunc64_def functions_{};
    unzFile zip_ = nullptr;
};

// Reads one entry of the archive piece by piece.
class EntryReader {
public:
    EntryReader(const ZipArchive& zip, const std::string& entry, std::uint64_t limit)
        : zip_(zip.Handle()), limit_(limit) {
        if (unzLocateFile(zip_, entry.c_str(), kCaseInsensitive) != UNZ_OK) {
            status_ = Status::Missing;
        } else if (unzOpenCurrentFile(zip_) != UNZ_OK) {
            status_ = Status::Unreadable;
        } else {
            open_ = true;
        }
    }
    ~EntryReader() {
        if (open_) {
            unzCloseCurrentFile(zip_);
        }
    }
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    enum class Status { Ok, Missing, Unreadable, TooLarge };
    Status status() const noexcept { return status_; }

    // Up to `capacity` bytes; 0 at the end of the entry. On a failure returns
    // 0 and sets status().
    std::size_t Read(char* buffer, std::size_t capacity) {
        if (!open_ || status_ != Status::Ok) {
            return 0;
        }
        const int n = unzReadCurrentFile(zip_, buffer, static_cast<unsigned>(capacity));
        if (n < 0) {
            status_ = Status::Unreadable; // corrupt data, a wrong checksum, a cut-off file
            return 0;
        }
        read_ += static_cast<std::uint64_t>(n);
        if (read_ > limit_) {
            status_ = Status::TooLarge;
            return 0;
        }
        return static_cast<std::size_t>(n);
    }

private:
    unzFile zip_;
    std::uint64_t limit_;
    std::uint64_t read_ = 0;
    bool open_ = false;
    Status status_ = Status::Ok;
};

// ---------------------------------------------------------------------------
// XML through expat, names reduced to their local part.

constexpr char kNamespaceSeparator = '\x01';

class XmlParser;

// The parser object behind expat's user data (always the XmlParser base).
template <class T> T* Self(void* data) {
    return static_cast<T*>(static_cast<XmlParser*>(data));
}

std::string_view LocalName(const XML_Char* name) {
    std::string_view n(name);
    const auto cut = n.rfind(kNamespaceSeparator);
    return cut == std::string_view::npos ? n : n.substr(cut + 1);
}
bool HasNamespace(const XML_Char* name) {
    return std::strchr(name, kNamespaceSeparator) != nullptr;
}

// The value of the attribute with the given local name: one without a
// namespace, or, with `qualified`, one with a namespace (r:id).
const XML_Char* Attribute(const XML_Char** attributes, std::string_view local,
                          bool qualified = false) {
    for (; attributes[0] != nullptr; attributes += 2) {
        if (HasNamespace(attributes[0]) == qualified && LocalName(attributes[0]) == local) {
            return attributes[1];
        }
    }
    return nullptr;
}

// A streaming XML parser for the parts of a workbook. A workbook never has a
// document type declaration; one is refused, which also shuts out entity
// expansion tricks.
class XmlParser {
public:
    XmlParser() : parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {
        if (parser_ == nullptr) {
            throw std::bad_alloc();
        }
        XML_SetUserData(parser_, this);
        XML_SetStartDoctypeDeclHandler(
            parser_, [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                auto* me = Self<XmlParser>(self);
                me->Stop("a document type declaration is not allowed");
            });
    }
    virtual ~XmlParser() { XML_ParserFree(parser_); }
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    XML_Parser Handle() const noexcept { return parser_; }

    // Ends parsing with the given reason (from inside a handler).
    void Stop(std::string reason) {
        if (stopReason_.empty()) {
            stopReason_ = std::move(reason);
        }
        XML_StopParser(parser_, XML_FALSE);
    }

    // What went wrong, for a message: the handler's reason or expat's.
    std::string Failure() const {
        std::string where = "line " + std::to_string(XML_GetCurrentLineNumber(parser_));
        if (!stopReason_.empty()) {
            return stopReason_ + " (" + where + ")";
        }
        return std::string("not well-formed XML (") + where + ": " +
               XML_ErrorString(XML_GetErrorCode(parser_)) + ")";
    }

protected:
    XML_Parser parser_;
    std::string stopReason_;
};

// Decodes the _xHHHH_ escapes with which the file format stores characters XML
// cannot hold (a carriage return is "_x000D_", a literal "_x" is "_x005F_x").
void DecodeEscapes(std::string& text, std::size_t from) {
    if (text.find("_x", from) == std::string::npos) {
        return;
    }
    std::string out;
    out.reserve(text.size() - from);
    std::size_t i = from;
    while (i < text.size()) {
        unsigned code = 0;
        if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
            std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16).ptr ==
                text.data() + i + 6) {
            // Code units of the BMP; surrogates are not valid alone.
            if (code >= 0xD800 && code <= 0xDFFF) {
                code = 0xFFFD;
            }
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            i += 7;
        } else {
            out += text[i++];
        }
    }
    text.replace(from, std::string::npos, out);
}

// A number cell's value, when its text is a finite number in C notation
// ("15.625", "-1e-3"), independent of the process locale.
std::optional<double> NumberValue(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
    // LLVM's C++ library of the WebAssembly build has no std::from_chars for
    // double. strtod, in the "C" numeric locale that is the only one a
    // WebAssembly page has, reads the same texts once the blanks it skips and
    // the hexadecimal form it also takes are turned away; infinity and NaN
    // fail below as they do here.
    // A second sign ("++1") is no number for from_chars either.
    if (text.empty() || text.front() == '+' ||
        text.find_first_of(" \t\n\v\f\rxX") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string copy(text); // strtod reads up to a NUL
    char* end = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
#else
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
#endif
    return value;
}

// ---------------------------------------------------------------------------
// Dates: a workbook stores them as numbers, days since its epoch, and tells
// them apart only by the number format of the cell's style.

// What a number format shows of a number taken as a date.
struct DateFormat {
    bool isDate = false; // a date or a time of day, not a plain number or a duration
    bool showsDate = false;
    bool showsTime = false;
};

constexpr DateFormat kNotDate{};
constexpr DateFormat kDateOnly{true, true, false};
constexpr DateFormat kTimeOnly{true, false, true};
constexpr DateFormat kDateAndTime{true, true, true};

// The built-in formats that have no code in the workbook: 14-22 and 45-47 of
// every locale, and the East Asian ones 27-36 and 50-58. 46 ("[h]:mm:ss") is
// a duration, which may pass 24 hours, not a time of day.
DateFormat BuiltInFormat(long id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
        id == 57 || id == 58) {
        return kDateOnly;
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || id == 45 || id == 47 || id == 55 ||
        id == 56) {
        return kTimeOnly;
    }
    return id == 22 ? kDateAndTime : kNotDate;
}

// A format code's date and time tokens (y, m, d, h, s, AM/PM), outside quoted
// texts, [brackets] (colours, conditions, locales), and characters taken
// literally (\x) or as padding (_x, *x). An elapsed-time bracket ([h], [mm],
// [ss]) without a year or day makes a duration, which is a plain number.
DateFormat CustomFormat(std::string_view code) {
    bool year = false;
    bool month = false; // or minute: "m" is the month unless hours or seconds are shown
    bool day = false;
    bool time = false;
    bool elapsed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = AsciiLower(code[i]);
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            const std::string_view inside =
                code.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
            const char first = inside.empty() ? '\0' : AsciiLower(inside.front());
            if ((first == 'h' || first == 'm' || first == 's') &&
                std::all_of(inside.begin(), inside.end(),
                            [&](char x) { return AsciiLower(x) == first; })) {
                elapsed = true;
                time = true;
            }
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == 'y') {
            year = true;
        } else if (c == 'd') {
            day = true;
        } else if (c == 'm') {
            month = true;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'a') {
            std::string rest;
            for (const char x : code.substr(i, 5)) {
                rest += AsciiLower(x);
            }
            if (rest == "am/pm" || rest.substr(0, 3) == "a/p") {
                time = true;
                i += rest == "am/pm" ? 4 : 2;
            }
        }
    }
    if (elapsed && !year && !day) {
        return kNotDate;
    }
    DateFormat format;
    format.showsDate = year || day || (month && !time);
    format.showsTime = time;
    format.isDate = format.showsDate || format.showsTime;
    return format;
}

// The proleptic Gregorian date `days` days after 1970-01-01 (H. Hinnant's
// civil-from-days).
struct CivilDate {
    long long year;
    unsigned month;
    unsigned day;
};
CivilDate CivilFromDays(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    return {static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Days from 1970-01-01 to the epochs' day 0 (1899-12-31 and 1904-01-01) and
// to 1899-12-30, from which the 1900 serials count after Excel's leap day.
constexpr long long kEpoch1900 = -25568;
constexpr long long kAfterLeapDay1900 = -25569;
constexpr long long kEpoch1904 = -24107;
constexpr long long kMillisecondsPerDay = 86400000;

void AppendDigits(std::string& out, long long value, int width) {
    std::array<char, 24> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    for (auto n = static_cast<int>(end - digits.data()); n < width; ++n) {
        out += '0';
    }
    out.append(digits.data(), end);
}

// The ISO 8601 text of a date cell's number ("2024-03-15", "2024-03-15
// 08:30:00", "08:30:00"), rounded to the millisecond; nullopt for a number no
// spreadsheet shows as a date (negative, past 9999-12-31). Serial 60 of the
// 1900 system is 1900-02-29, the day the first spreadsheets took 1900 to have
// and every one since keeps counting.
std::optional<std::string> DateText(double serial, bool date1904, DateFormat format) {
    const double rounded = std::round(serial * static_cast<double>(kMillisecondsPerDay));
    if (!(rounded >= 0) || rounded > 3.0e6 * static_cast<double>(kMillisecondsPerDay)) {
        return std::nullopt;
    }
    const auto milliseconds = static_cast<long long>(rounded);
    const long long days = milliseconds / kMillisecondsPerDay;
    const long long ofDay = milliseconds % kMillisecondsPerDay;
    // Day 0 of the 1900 system ("1900-01-00") is no date: its number is a time.
    const bool timeOnly = days == 0 && (!date1904 || !format.showsDate);
    CivilDate date{1900, 2, 29};
    if (date1904) {
        date = CivilFromDays(kEpoch1904 + days);
    } else if (days != 60) {
        date = CivilFromDays((days < 60 ? kEpoch1900 : kAfterLeapDay1900) + days);
    }
    if (date.year > 9999) {
        return std::nullopt;
    }
    std::string text;
    if (!timeOnly) {
        AppendDigits(text, date.year, 4);
        text += '-';
        AppendDigits(text, date.month, 2);
        text += '-';
        AppendDigits(text, date.day, 2);
    }
    if (timeOnly || format.showsTime || ofDay != 0) {
        text += timeOnly ? "" : " ";
        AppendDigits(text, ofDay / 3600000, 2);
        text += ':';
        AppendDigits(text, ofDay / 60000 % 60, 2);
        text += ':';
        AppendDigits(text, ofDay / 1000 % 60, 2);
        if (ofDay % 1000 != 0) {
            text += '.';
            AppendDigits(text, ofDay % 1000, 3);
        }
    }
    return text;
}

// The shapes of a Date cell's text, each written with the number format
// that shows it the same way.
enum class DateShape { Date, DateTime, DateTimeMilliseconds, Time, TimeMilliseconds };
constexpr std::size_t kDateShapes = 5;
constexpr std::array<const char*, kDateShapes> kDateFormats = {
    "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd hh:mm:ss.000", "hh:mm:ss", "hh:mm:ss.000"};

// Reads `count` digits at `at` of `text`; false unless they are all there.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A Date cell's text as the library takes it: "YYYY-MM-DD", then " hh:mm:ss"
// and ".mmm" if present, or a time alone ("hh:mm:ss", a day of no date); a
// day that does not exist, or one before 1900, which no spreadsheet shows as
// a date, is none.
std::optional<std::pair<lxw_datetime, DateShape>> ParseDateText(std::string_view text) {
    lxw_datetime when{};
    std::size_t at = 0;
    bool hasDate = false;
    if (text.size() >= 10 && text[4] == '-') {
        if (!ReadDigits(text, 0, 4, when.year) || text[7] != '-' ||
            !ReadDigits(text, 5, 2, when.month) || !ReadDigits(text, 8, 2, when.day) ||
            when.year < 1900 || when.month < 1 || when.month > 12 || when.day < 1) {
            return std::nullopt;
        }
        // Days in the month; spreadsheets give 1900 a February 29th.
        static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
        const bool leap = (when.year % 4 == 0 && when.year % 100 != 0) || when.year % 400 == 0 ||
                          when.year == 1900;
        if (when.day >
            kDays[static_cast<std::size_t>(when.month - 1)] + (when.month == 2 && leap ? 1 : 0)) {
            return std::nullopt;
        }
        hasDate = true;
        at = 10;
        if (at == text.size()) {
            return std::pair{when, DateShape::Date};
        }
        if (text[at] != ' ') {
            return std::nullopt;
        }
        ++at;
    }
    int second = 0;
    if (!ReadDigits(text, at, 2, when.hour) || text.size() < at + 8 || text[at + 2] != ':' ||
        !ReadDigits(text, at + 3, 2, when.min) || text[at + 5] != ':' ||
        !ReadDigits(text, at + 6, 2, second) || when.hour > 23 || when.min > 59 || second > 59) {
        return std::nullopt;
    }
    at += 8;
    int milliseconds = 0;
    const bool hasMilliseconds = at < text.size();
    if (hasMilliseconds &&
        (text[at] != '.' || !ReadDigits(text, at + 1, 3, milliseconds) || at + 4 != text.size())) {
        return std::nullopt;
    }
    when.sec = second + milliseconds / 1000.0;
    const DateShape shape =
        hasDate ? (hasMilliseconds ? DateShape::DateTimeMilliseconds : DateShape::DateTime)
                : (hasMilliseconds ? DateShape::TimeMilliseconds : DateShape::Time);
    return std::pair{when, shape};
}

// ---------------------------------------------------------------------------
// The parts before the worksheet.

struct SheetEntry {
    std::string name;
    std::string relationship;
};

class WorkbookParser : public XmlParser {
public:
    WorkbookParser() {
        XML_SetStartElementHandler(
            parser_, [](void* self, const XML_Char* name, const XML_Char** attributes) {
                auto* me = Self<WorkbookParser>(self);
                if (LocalName(name) == "workbookPr") {
                    const XML_Char* date1904 = Attribute(attributes, "date1904");
                    me->date1904 = date1904 != nullptr && (std::strcmp(date1904, "1") == 0 ||
                                                           std::strcmp(date1904, "true") == 0);
                    return;
                }
                if (LocalName(name) != "sheet") {
                    return;
                }
                const XML_Char* sheetName = Attribute(attributes, "name");
                const XML_Char* id = Attribute(attributes, "id", true);
                if (sheetName == nullptr || id == nullptr) {
                    me->Stop("a sheet without a name or a relationship");
                    return;
                }
                me->sheets.push_back({sheetName, id});
            });
    }
    std::vector<SheetEntry> sheets;
    bool date1904 = false; // day 0 is 1904-01-01 (workbooks from old Macs)
};

// The styles part, as far as dates need it: what the number format of each
// cell style shows, indexed like the cells' s attribute.
class StylesParser : public XmlParser {
public:
    StylesParser() {
        XML_SetElementHandler(
            parser_,
            [](void* self, const XML_Char* name, const XML_Char** attributes) {
                auto* me = Self<StylesParser>(self);
                const auto local = LocalName(name);
                if (local == "numFmt") {
                    const XML_Char* id = Attribute(attributes, "numFmtId");
                    const XML_Char* code = Attribute(attributes, "formatCode");
                    if (id != nullptr && code != nullptr) {
                        me->custom_.emplace_back(std::atol(id), CustomFormat(code));
                    }
                } else if (local == "cellXfs") {
                    me->inCellStyles_ = true;
                } else if (local == "xf" && me->inCellStyles_) {
                    const XML_Char* id = Attribute(attributes, "numFmtId");
                    me->cellStyles.push_back(me->Format(id == nullptr ? 0 : std::atol(id)));
                }
            },
            [](void* self, const XML_Char* name) {
                if (LocalName(name) == "cellXfs") {
                    Self<StylesParser>(self)->inCellStyles_ = false;
                }
            });
    }
    std::vector<DateFormat> cellStyles;

private:
    // A workbook's own code for an id wins, built-in ones included.
    DateFormat Format(long id) const {
        for (const auto& [customId, format] : custom_) {
            if (customId == id) {
                return format;
            }
        }
        return BuiltInFormat(id);
    }

    std::vector<std::pair<long, DateFormat>> custom_;
    bool inCellStyles_ = false;
};

struct Relationship {
    std::string id;
    std::string type; // the last segment of the type URI ("worksheet")
    std::string target;
};

class RelationshipsParser : public XmlParser {
public:
    RelationshipsParser() {
        XML_SetStartElementHandler(
            parser_, [](void* self, const XML_Char* name, const XML_Char** attributes) {
                auto* me = Self<RelationshipsParser>(self);
                if (LocalName(name) != "Relationship") {
                    return;
                }
                const XML_Char* id = Attribute(attributes, "Id");
                const XML_Char* type = Attribute(attributes, "Type");
                const XML_Char* target = Attribute(attributes, "Target");
                if (id == nullptr || type == nullptr || target == nullptr) {
                    return; // not one a worksheet can be found by
                }
                std::string_view t(type);
                t = t.substr(t.rfind('/') + 1);
                me->relationships.push_back({id, std::string(t), target});
            });
    }
    std::vector<Relationship> relationships;
};

// The shared-string table: every text one after the other in one pool, with
// the offsets where each begins, so a million short texts cost two
// allocations that grow geometrically.
class SharedStringsParser : public XmlParser {
public:
    SharedStringsParser() {
        XML_SetElementHandler(
            parser_,
            [](void* self, const XML_Char* name, const XML_Char**) {
                auto* me = Self<SharedStringsParser>(self);
                const auto local = LocalName(name);
                if (local == "si") {
                    me->starts.push_back(static_cast<std::uint32_t>(me->pool.size()));
                    me->inItem_ = true;
                } else if (local == "rPh") {
                    me->inPhonetic_ = true; // reading aids above the text, not part of it
                } else if (local == "t" && me->inItem_ && !me->inPhonetic_) {
                    me->inText_ = true;
                }
            },
            [](void* self, const XML_Char* name) {
                auto* me = Self<SharedStringsParser>(self);
                const auto local = LocalName(name);
                if (local == "si") {
                    DecodeEscapes(me->pool, me->starts.back());
                    me->inItem_ = false;
                } else if (local == "rPh") {
                    me->inPhonetic_ = false;
                } else if (local == "t") {
                    me->inText_ = false;
                }
            });
        XML_SetCharacterDataHandler(parser_, [](void* self, const XML_Char* s, int len) {
            auto* me = Self<SharedStringsParser>(self);
            if (me->inText_) {
                me->pool.append(s, static_cast<std::size_t>(len));
            }
        });
    }

    std::string pool;
    std::vector<std::uint32_t> starts; // the pool is smaller than the part it comes from

private:
    bool inItem_ = false;
    bool inPhonetic_ = false;
    bool inText_ = false;
};

// The path of a relationship's target inside the archive: relative to the
// folder of the part it belongs to, or from the root when it starts with "/".
std::string ResolveTarget(std::string_view folder, std::string_view target) {
    std::string path;
    if (!target.empty() && target.front() == '/') {
        target.remove_prefix(1);
    } else {
        path = folder;
    }
    while (target.substr(0, 3) == "../") {
        target.remove_prefix(3);
        if (!path.empty()) {
            path.pop_back();
            path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        }
    }
    path += target;
    return path;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The text of a cell that stores its date as ISO 8601 text (t="d", as some
// libraries write them: "2024-03-15T08:30:00Z") in the form of every Date
// cell: a space for the "T", no zone, milliseconds only when there are any, no
// midnight after a date. nullopt for a text that is no such date, which then
// stays a text.
std::optional<std::string> IsoDateText(std::string_view text) {
    if (!text.empty() && text.back() == 'Z') {
        text.remove_suffix(1);
    }
    std::string out(text);
    if (out.size() > 10 && out[10] == 'T') {
        out[10] = ' ';
    }
    const std::size_t dot = out.find('.');
    if (dot != std::string::npos) {
        out.resize(std::min(out.size(), dot + 4)); // to the millisecond
        while (out.size() < dot + 4) {
            out += '0';
        }
        if (out.compare(dot, 4, ".000") == 0) {
            out.resize(dot);
        }
    }
    if (out.size() == 19 && out.compare(10, 9, " 00:00:00") == 0) {
        out.resize(10);
    }
    return ParseDateText(out) ? std::optional<std::string>(out) : std::nullopt;
}

// Excel's largest sheet.
constexpr long kMaxRows = 1048576;
constexpr long kMaxColumns = 16384;

// The 1-based column of a cell reference ("AB12" is 28); 0 when it has no
// column letters or names a column past the sheet's last.
long ColumnOf(std::string_view reference) {
    long column = 0;
    std::size_t i = 0;
    for (; i < reference.size() && i < 4; ++i) {
        const char c = reference[i];
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + (c - 'A' + 1);
        } else if (c >= 'a' && c <= 'z') {
            column = column * 26 + (c - 'a' + 1);
        } else {
            break;
        }
    }
    return i == 0 || column > kMaxColumns ? 0 : column;
}

// `text` with its letters in lower case, as far as sheet names need it: ASCII,
// the Latin letters of Latin-1 and Latin Extended-A, Greek and Cyrillic. Bytes
// that are not UTF-8 stay as they are.
std::string FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += AsciiLower(text[i]);
            ++i;
            continue;
        }
        // Two-byte sequences cover every letter folded here (U+0080 to U+07FF).
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0U;
        if ((byte & 0xE0U) != 0xC0U || (next & 0xC0U) != 0x80U) {
            out += text[i++];
            continue;
        }
        unsigned code = ((byte & 0x1FU) << 6U) | (next & 0x3FU);
        if ((code >= 0xC0 && code <= 0xDE && code != 0xD7) || (code >= 0x391 && code <= 0x3AB) ||
            (code >= 0x410 && code <= 0x42F)) {
            code += 0x20; // À-Þ, Greek Α-Ϋ, Cyrillic А-Я
        } else if (code >= 0x400 && code <= 0x40F) {
            code += 0x50; // Ѐ-Џ
        } else if (code == 0x178) {
            code = 0xFF; // Ÿ
        } else if ((code >= 0x100 && code <= 0x12F) || (code >= 0x132 && code <= 0x137) ||
                   (code >= 0x14A && code <= 0x177)) {
            code |= 1U; // pairs: even upper, odd lower (Ā ā ... Ŷ ŷ)
        } else if ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E)) {
            code += code % 2; // pairs the other way round (Ĺ ĺ ... Ž ž)
        }
        out += static_cast<char>(0xC0U | (code >> 6U));
        out += static_cast<char>(0x80U | (code & 0x3FU));
        i += 2;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Telling the kind of a file.

FileKind KindFromHead(std::string_view head) noexcept {
    const auto starts = [head](std::string_view magic) {
        return head.substr(0, magic.size()) == magic;
    };
    if (starts("PK\x03\x04") || starts(std::string_view("PK\x05\x06", 4))) {
        return FileKind::OtherZip;
    }
    if (starts("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        return FileKind::Xls;
    }
    if (starts("%PDF-") || starts("\x89PNG") || starts("\xFF\xD8\xFF") || starts("GIF8") ||
        starts("\x1F\x8B") || starts("7z\xBC\xAF") || starts("Rar!") || starts("BZh")) {
        return FileKind::Binary;
    }
    return FileKind::Text;
}

FileKind DetectFileKind(std::FILE* file) {
    std::array<char, 8> head{};
    SeekFile(file, 0, SEEK_SET);
    const std::size_t n = std::fread(head.data(), 1, head.size(), file);
    std::clearerr(file);
    SeekFile(file, 0, SEEK_SET);
    const FileKind kind = KindFromHead(std::string_view(head.data(), n));
    if (kind != FileKind::OtherZip) {
        return kind;
    }
    FileKind result = FileKind::OtherZip;
    {
        ZipArchive zip(file);
        if (!zip.IsOpen()) {
            result = FileKind::BrokenZip;
        } else if (zip.Has("xl/workbook.xml")) {
            result = FileKind::Xlsx;
        } else if (zip.Has("xl/workbook.bin")) {
            result = FileKind::Xlsb;
        } else if (zip.Has("mimetype")) {
            EntryReader entry(zip, "mimetype", 256);
            std::array<char, 256> type{};
            const std::size_t length = entry.Read(type.data(), type.size());
            const std::string_view mime(type.data(), length);
            if (mime.substr(0, 46) == "application/vnd.oasis.opendocument.spreadsheet") {
                result = FileKind::Ods;
            } else if (mime.substr(0, 35) == "application/vnd.oasis.opendocument.") {
                result = FileKind::OtherOdf;
            }
        }
    }
    std::clearerr(file);
    SeekFile(file, 0, SEEK_SET);
    return result;
}

std::string SaveAsAdvice(FileKind kind, std::string_view name) {
    const std::string file(name);
    switch (kind) {
    case FileKind::Text:
    case FileKind::Xlsx:
        return {};
    case FileKind::Xlsb:
        return file + " is an Excel binary workbook; save it as .xlsx or CSV";
    case FileKind::Ods:
        return file + " is an OpenDocument spreadsheet; save it as .xlsx or CSV";
    case FileKind::OtherOdf:
        return file +
               " is an OpenDocument file but not a spreadsheet; save the table as .xlsx or CSV";
    case FileKind::Xls:
        return file +
               " is an Excel 97-2003 workbook (or one saved with a password); save it as .xlsx or "
               "CSV without a password";
    case FileKind::OtherZip:
        return file + " is a ZIP archive but not a workbook; save the table as .xlsx or CSV";
    case FileKind::BrokenZip:
        return file + " is a damaged or incomplete ZIP archive (a workbook cut short?); save it "
                      "again as .xlsx or CSV";
    case FileKind::Binary:
        return file + " is not a table file; save the table as .xlsx or CSV";
    }
    return {};
}

// ---------------------------------------------------------------------------
// XlsxSource

struct XlsxSource::Impl : XmlParser {
    std::string name;
    ZipArchive zip;
    std::vector<std::string> sheetNames;
    std::string sheetPart;
    std::string strings; // the shared-string pool
    std::vector<std::uint32_t> stringStarts;
    std::optional<EntryReader> entry;
    std::vector<char> chunk;
    bool inputDone = false;

    // Parsing state of the worksheet.
    bool inSheetData = false;
    bool sheetDataDone = false;
    bool inCell = false;
    bool inValue = false; // in a <v>, or in an inline string's <t>
    bool inInline = false;
    bool inPhonetic = false;
    long parsedRow = 0; // the row being parsed, or the one parsed last
    long column = 0;    // the cell being parsed, or the one parsed last
    enum class Type { Number, Shared, Inline, Text, Boolean, IsoDate } type = Type::Number;
    std::string cellText;
    bool cellHasValue = false;
    bool cellHasFormula = false;
    bool inFormula = false;
    std::string formulaText;
    DateFormat cellFormat;
    std::vector<DateFormat> cellStyles; // indexed by a cell's s attribute
    bool date1904 = false;

    // The row parsed last, until it is handed out.
    struct Span {
        Cell::Kind kind;
        bool shared; // a view into `strings` rather than into `rowText`
        std::size_t begin;
        std::size_t length;
    };
    std::vector<Span> rowCells;
    std::string rowText;
    bool rowReady = false;
    long returnedRow = 0;

    Impl(std::FILE* file, std::string fileName) : name(std::move(fileName)), zip(file) {}

    [[noreturn]] void Fail(const std::string& detail) const {
        throw XlsxError(name + " cannot be read as a workbook: " + detail);
    }

    void Check(const EntryReader& reader, const std::string& part, std::uint64_t limit) const {
        switch (reader.status()) {
        case EntryReader::Status::Ok:
            return;
        case EntryReader::Status::Missing:
            Fail("it has no part " + part);
        case EntryReader::Status::Unreadable:
            Fail(part + " is damaged (is the file complete?)");
        case EntryReader::Status::TooLarge:
            Fail(part + " unpacks to more than " + std::to_string(limit >> 20) +
                 " MiB, far more than a table needs; the file is damaged or made to exhaust "
                 "memory");
        }
    }

    // Parses a whole part with `parser`.
    void ParsePart(XmlParser& parser, const std::string& part, std::uint64_t limit) {
        EntryReader reader(zip, part, limit);
        Check(reader, part, limit);
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const std::size_t n = reader.Read(buffer.data(), buffer.size());
            Check(reader, part, limit);
            if (XML_Parse(parser.Handle(), buffer.data(), static_cast<int>(n), n == 0) !=
                XML_STATUS_OK) {
                Fail(part + ": " + parser.Failure());
            }
            if (n == 0) {
                return;
            }
        }
    }

    void Open(const std::string& wanted) {
        if (!zip.IsOpen()) {
            Fail("it is not a ZIP archive, or a damaged one (is the file complete?)");
        }
        const std::string workbookPart = "xl/workbook.xml";
        WorkbookParser workbook;
        ParsePart(workbook, workbookPart, kSmallPartLimit);
        RelationshipsParser relationships;
        ParsePart(relationships, "xl/_rels/workbook.xml.rels", kSmallPartLimit);

        const auto find = [&](const std::string& id) -> const Relationship* {
            for (const auto& r : relationships.relationships) {
                if (r.id == id) {
                    return &r;
                }
            }
            return nullptr;
        };
        // Chart sheets and dialog sheets hold no cells: only worksheets count.
        // Spreadsheet programs take sheet names without regard to letter
        // case, so "bom" finds "BOM"; a name given exactly wins over one
        // that only folds to it.
        std::vector<std::string> targets;
        std::optional<std::size_t> exact;
        std::vector<std::size_t> folded;
        const std::string wantedKey = FoldCase(wanted);
        for (const auto& sheet : workbook.sheets) {
            const Relationship* r = find(sheet.relationship);
            if (r == nullptr || r->type != "worksheet") {
                continue;
            }
            if (!exact && (wanted.empty() || sheet.name == wanted)) {
                exact = sheetNames.size();
            } else if (!wanted.empty() && FoldCase(sheet.name) == wantedKey) {
                folded.push_back(sheetNames.size());
            }
            sheetNames.push_back(sheet.name);
            targets.push_back(ResolveTarget("xl/", r->target));
        }
        if (sheetNames.empty()) {
            Fail("it has no worksheet");
        }
        const auto list = [&](const std::vector<std::size_t>& which) {
            std::string text;
            for (const std::size_t i : which) {
                text += (text.empty() ? "" : ", ") + Quoted(sheetNames[i]);
            }
            return text;
        };
        if (!exact && folded.size() > 1) {
            throw XlsxError(name + " has more than one worksheet named " + Quoted(wanted) +
                            " when letter case is ignored (" + list(folded) +
                            "); give --sheet the name exactly as it is written");
        }
        if (!exact && folded.empty()) {
            std::vector<std::size_t> all(sheetNames.size());
            for (std::size_t i = 0; i < all.size(); ++i) {
                all[i] = i;
            }
            throw XlsxError(name + " has no worksheet named " + Quoted(wanted) +
                            "; its worksheets are " + list(all));
        }
        sheetPart = targets[exact ? *exact : folded.front()];

        date1904 = workbook.date1904;
        for (const auto& r : relationships.relationships) {
            if (r.type == "styles") {
                StylesParser styles;
                ParsePart(styles, ResolveTarget("xl/", r.target), kSmallPartLimit);
                cellStyles = std::move(styles.cellStyles);
            }
        }
        for (const auto& r : relationships.relationships) {
            if (r.type == "sharedStrings") {
                SharedStringsParser shared;
                ParsePart(shared, ResolveTarget("xl/", r.target), kStringsLimit);
                strings = std::move(shared.pool);
                stringStarts = std::move(shared.starts);
                stringStarts.push_back(static_cast<std::uint32_t>(strings.size()));
                strings.shrink_to_fit();
                stringStarts.shrink_to_fit();
                break;
            }
        }

        entry.emplace(zip, sheetPart, kSheetLimit);
        Check(*entry, sheetPart, kSheetLimit);
        XML_SetElementHandler(
            parser_,
            [](void* self, const XML_Char* element, const XML_Char** attributes) {
                Self<Impl>(self)->StartElement(element, attributes);
            },
            [](void* self, const XML_Char* element) { Self<Impl>(self)->EndElement(element); });
        XML_SetCharacterDataHandler(parser_, [](void* self, const XML_Char* s, int len) {
            auto* me = Self<Impl>(self);
            if (me->inValue) {
                me->cellText.append(s, static_cast<std::size_t>(len));
            } else if (me->inFormula) {
                me->formulaText.append(s, static_cast<std::size_t>(len));
            }
        });
    }

    // Pauses the parser once a row is complete, so that rows come out one at
    // a time however many a chunk of input holds.
    void RowComplete() {
        rowReady = true;
        XML_StopParser(parser_, XML_TRUE);
    }

    // Parses on until a row is complete; false at the end of the worksheet.
    bool ParseRow() {
        while (!rowReady) {
            const XML_Status status = [&] {
                XML_ParsingStatus state;
                XML_GetParsingStatus(parser_, &state);
                if (state.parsing == XML_SUSPENDED) {
                    return XML_ResumeParser(parser_);
                }
                if (inputDone) {
                    return XML_STATUS_OK;
                }
                void* buffer = XML_GetBuffer(parser_, 1 << 16);
                if (buffer == nullptr) {
                    throw std::bad_alloc();
                }
                const std::size_t n = entry->Read(static_cast<char*>(buffer), 1 << 16);
                Check(*entry, sheetPart, kSheetLimit);
                inputDone = n == 0;
                return XML_ParseBuffer(parser_, static_cast<int>(n), inputDone);
            }();
            if (status == XML_STATUS_ERROR) {
                Fail(SheetLabel() + ": " + Failure());
            }
            if (!rowReady && status == XML_STATUS_OK && inputDone) {
                XML_ParsingStatus state;
                XML_GetParsingStatus(parser_, &state);
                if (state.parsing != XML_SUSPENDED) {
                    return false;
                }
            }
        }
        return true;
    }

    std::string SheetLabel() const { return "worksheet " + sheetPart; }

    void StartElement(const XML_Char* element, const XML_Char** attributes) {
        const auto local = LocalName(element);
        if (!inSheetData) {
            if (local == "sheetData" && !sheetDataDone) {
                inSheetData = true;
            }
            return;
        }
        if (local == "row") {
            const XML_Char* r = Attribute(attributes, "r");
            long number = parsedRow + 1;
            if (r != nullptr) {
                const std::string_view text(r);
                const auto [end, ec] =
                    std::from_chars(text.data(), text.data() + text.size(), number);
                if (ec != std::errc() || end != text.data() + text.size()) {
                    number = 0;
                }
            }
            if (number <= parsedRow || number > kMaxRows) {
                Stop(r == nullptr || number <= 0 || number > kMaxRows
                         ? "a row without a valid number"
                         : "row " + std::to_string(number) + " comes after row " +
                               std::to_string(parsedRow));
                return;
            }
            parsedRow = number;
            column = 0;
            rowCells.clear();
            rowText.clear();
        } else if (local == "c") {
            const XML_Char* r = Attribute(attributes, "r");
            long next = column + 1;
            if (r != nullptr) {
                next = ColumnOf(r);
                if (next <= column) {
                    Stop(next == 0 ? std::string("a cell reference that is not valid: ") + r
                                   : std::string("cell ") + r + " comes after a cell to its right");
                    return;
                }
            } else if (next > kMaxColumns) {
                Stop("more cells in a row than a worksheet has columns");
                return;
            }
            column = next;
            const XML_Char* t = Attribute(attributes, "t");
            const std::string_view typeName = t == nullptr ? "n" : t;
            type = typeName == "s"           ? Type::Shared
                   : typeName == "inlineStr" ? Type::Inline
                   : typeName == "b"         ? Type::Boolean
                   : typeName == "n"         ? Type::Number
                   : typeName == "d"         ? Type::IsoDate
                                             : Type::Text; // "str", "e"
            const XML_Char* style = Attribute(attributes, "s");
            const auto styleIndex = style == nullptr ? 0UL : std::strtoul(style, nullptr, 10);
            cellFormat = styleIndex < cellStyles.size() ? cellStyles[styleIndex] : kNotDate;
            inCell = true;
            cellText.clear();
            cellHasValue = false;
            cellHasFormula = false;
            formulaText.clear();
        } else if (inCell && local == "f") {
            inFormula = true;
            cellHasFormula = true;
        } else if (inCell && local == "v") {
            inValue = type != Type::Inline;
            cellHasValue = cellHasValue || inValue;
        } else if (inCell && local == "is") {
            inInline = true;
        } else if (inInline && local == "rPh") {
            inPhonetic = true;
        } else if (inInline && !inPhonetic && local == "t") {
            inValue = true;
            cellHasValue = true;
        }
    }

    void EndElement(const XML_Char* element) {
        if (!inSheetData) {
            return;
        }
        const auto local = LocalName(element);
        if (local == "v" || local == "t") {
            inValue = false;
        } else if (local == "f") {
            inFormula = false;
        } else if (local == "rPh") {
            inPhonetic = false;
        } else if (local == "is") {
            inInline = false;
        } else if (local == "c" && inCell) {
            inCell = false;
            EndCell();
        } else if (local == "row") {
            RowComplete();
        } else if (local == "sheetData") {
            inSheetData = false;
            sheetDataDone = true;
        }
    }

    void EndCell() {
        // A formatted cell without a value is empty; so is a formula whose
        // result is an empty text (t="str" with <v></v>). A formula without
        // any value, or a number formula with an empty one, was never
        // computed.
        const bool noValue = !cellHasValue || (type != Type::Inline && cellText.empty());
        const bool uncomputed =
            cellHasFormula && (!cellHasValue || (type != Type::Text && cellText.empty()));
        if (noValue && !uncomputed) {
            return;
        }
        while (static_cast<long>(rowCells.size()) + 1 < column) {
            rowCells.push_back({Cell::Kind::Empty, false, 0, 0});
        }
        if (uncomputed) {
            rowCells.push_back({Cell::Kind::Uncomputed, false, rowText.size(), formulaText.size()});
            rowText += formulaText;
            return;
        }
        if (type == Type::Shared) {
            std::size_t index = 0;
            const auto [end, ec] =
                std::from_chars(cellText.data(), cellText.data() + cellText.size(), index);
            if (ec != std::errc() || end != cellText.data() + cellText.size() ||
                index + 1 >= stringStarts.size()) {
                Stop("a cell refers to shared text " + cellText +
                     ", which the workbook does not have");
                return;
            }
            rowCells.push_back({Cell::Kind::Text, true, stringStarts[index],
                                stringStarts[index + 1] - stringStarts[index]});
            return;
        }
        Cell::Kind kind = Cell::Kind::Text;
        if (type == Type::Number) {
            kind = Cell::Kind::Number;
            if (cellFormat.isDate) {
                const std::optional<double> serial = NumberValue(cellText);
                std::optional<std::string> date;
                if (serial) {
                    date = DateText(*serial, date1904, cellFormat);
                }
                if (date) {
                    kind = Cell::Kind::Date;
                    cellText = std::move(*date);
                }
            }
        } else if (type == Type::IsoDate) {
            if (std::optional<std::string> date = IsoDateText(cellText)) {
                kind = Cell::Kind::Date;
                cellText = std::move(*date);
            }
        } else if (type == Type::Boolean) {
            cellText = cellText == "1" ? "TRUE" : cellText == "0" ? "FALSE" : cellText;
        } else if (type == Type::Inline) {
            DecodeEscapes(cellText, 0);
        }
        rowCells.push_back({kind, false, rowText.size(), cellText.size()});
        rowText += cellText;
    }
};

XlsxSource::XlsxSource(std::FILE* file, std::string name, const std::string& sheet)
    : impl_(std::make_unique<Impl>(file, std::move(name))) {
    impl_->Open(sheet);
}

XlsxSource::~XlsxSource() = default;

bool XlsxSource::Next(std::vector<Cell>& cells) {
    Impl& m = *impl_;
    cells.clear();
    if (!m.rowReady && !m.ParseRow()) {
        return false;
    }
    // Rows the sheet leaves out come out empty, so that positions are kept.
    if (m.returnedRow + 1 < m.parsedRow) {
        ++m.returnedRow;
        return true;
    }
    m.returnedRow = m.parsedRow;
    m.rowReady = false;
    cells.reserve(m.rowCells.size());
    for (const auto& span : m.rowCells) {
        const std::string& text = span.shared ? m.strings : m.rowText;
        cells.push_back({span.kind, std::string_view(text).substr(span.begin, span.length)});
    }
    return true;
}

long XlsxSource::RowNumber() const {
    return impl_->returnedRow;
}

const std::vector<std::string>& XlsxSource::SheetNames() const noexcept {
    return impl_->sheetNames;
}

// ---------------------------------------------------------------------------
// XlsxSink

namespace {

// libxlsxwriter prints the numbers of a workbook (cell values, page margins)
// with printf, which follows LC_NUMERIC: in a locale with a decimal comma (the
// batch runs in the user's) it would store 15,625 and spoil the workbook. Its
// calls run with the "C" numeric conventions for this thread alone, leaving
// the process's locale as it is. The builds this project makes of the library
// (scripts/lib/mingw-deps.sh: Windows, arm64, WebAssembly) print numbers
// without printf, shortest and exact; Windows has no per-thread locale of
// this kind and needs none.
class CNumericConventions {
public:
#ifdef _WIN32
    CNumericConventions() = default;
#else
    // The thread's locale as it is, but for its numbers.
    CNumericConventions() {
        const locale_t current = duplocale(uselocale(locale_t{}));
        if (current != locale_t{}) {
            locale_ = newlocale(LC_NUMERIC_MASK, "C", current);
            if (locale_ == locale_t{}) {
                freelocale(current);
            }
        }
    }
    ~CNumericConventions() {
        if (locale_ != locale_t{}) {
            freelocale(locale_);
        }
    }
#endif
    CNumericConventions(const CNumericConventions&) = delete;
    CNumericConventions& operator=(const CNumericConventions&) = delete;

    // Holds the conventions for the thread while it lives.
    class Scope {
    public:
#ifdef _WIN32
        explicit Scope(const CNumericConventions& /*unused*/) {}
#else
        explicit Scope(const CNumericConventions& conventions)
            : old_(conventions.locale_ != locale_t{} ? uselocale(conventions.locale_)
                                                     : locale_t{}) {}
        ~Scope() {
            if (old_ != locale_t{}) {
                uselocale(old_);
            }
        }
#endif
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

#ifndef _WIN32
    private:
        locale_t old_;
#endif
    };

#ifndef _WIN32
private:
    locale_t locale_{};
#endif
};

// libxlsxwriter says what went wrong on standard error by itself, in its own
// words ("[ERROR] workbook_close(): Error creating ..."), besides returning
// it as an error code. The sink says it once, in the program's words, from
// the code: while a call of the library that can print runs, standard error
// leads nowhere.
class LibraryQuiet {
public:
    LibraryQuiet() {
        std::fflush(stderr);
#ifdef _WIN32
        saved_ = _dup(kStderr);
        const int nowhere = _open("NUL", _O_WRONLY);
#else
        saved_ = dup(kStderr);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
#endif
        if (saved_ >= 0 && nowhere >= 0) {
            Redirect(nowhere);
        }
        if (nowhere >= 0) {
            Close(nowhere);
        }
    }
    ~LibraryQuiet() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            Redirect(saved_);
            Close(saved_);
        }
    }
    LibraryQuiet(const LibraryQuiet&) = delete;
    LibraryQuiet& operator=(const LibraryQuiet&) = delete;

private:
    static constexpr int kStderr = 2;

    static void Redirect(int descriptor) {
#ifdef _WIN32
        _dup2(descriptor, kStderr);
#else
        dup2(descriptor, kStderr);
#endif
    }
    static void Close(int descriptor) {
#ifdef _WIN32
        _close(descriptor);
#else
        close(descriptor);
#endif
    }

    int saved_ = -1;
};

} // namespace

struct XlsxSink::Impl {
    std::string path;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* worksheet = nullptr;
    lxw_format* bold = nullptr;
    // The date formats, plain and bold, made when first needed.
    std::array<std::array<lxw_format*, kDateShapes>, 2> dateFormats{};
    CNumericConventions numeric;
    bool frozen = false;
    long row = 0; // 0-based row being collected

    // The row being collected: a header is known only at its end, and its
    // cells are written bold.
    std::vector<Cell::Kind> kinds;
    std::vector<std::size_t> ends;
    std::string text;

    ~Impl() {
        if (workbook != nullptr) {
            lxw_workbook_free(workbook); // abandoned: nothing was written to the file
        }
    }
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    lxw_format* DateFormatFor(DateShape shape, bool header) {
        lxw_format*& format = dateFormats[header ? 1 : 0][static_cast<std::size_t>(shape)];
        if (format == nullptr) {
            format = workbook_add_format(workbook);
            format_set_num_format(format, kDateFormats[static_cast<std::size_t>(shape)]);
            if (header) {
                format_set_bold(format);
            }
        }
        return format;
    }

    [[noreturn]] void Fail(const std::string& detail) const {
        throw XlsxError("cannot write " + Quoted(path) + ": " + detail);
    }

    void Check(lxw_error error, long column) const {
        if (error == LXW_NO_ERROR) {
            return;
        }
        const std::string where =
            "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) + ": ";
        if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            Fail(where + "a text longer than 32,767 characters does not fit a cell");
        }
        if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE) {
            Fail(where + "past the last row or column of a worksheet (1,048,576 rows, "
                         "16,384 columns)");
        }
        Fail(where + lxw_strerror(error));
    }
};

XlsxSink::XlsxSink(std::string path, const std::string& sheet) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.path = std::move(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = nullptr;
    {
        const LibraryQuiet quiet;
        m.workbook = workbook_new_opt(m.path.c_str(), &options);
    }
    if (m.workbook == nullptr) {
        m.Fail("the workbook cannot be started");
    }
    {
        const LibraryQuiet quiet;
        m.worksheet = workbook_add_worksheet(m.workbook, sheet.empty() ? nullptr : sheet.c_str());
    }
    if (m.worksheet == nullptr) {
        m.Fail("the worksheet cannot be started (is " + Quoted(sheet) + " a valid sheet name?)");
    }
    m.bold = workbook_add_format(m.workbook);
    format_set_bold(m.bold);
}

XlsxSink::~XlsxSink() = default;

void XlsxSink::Add(const Cell& cell) {
    Impl& m = *impl_;
    m.kinds.push_back(cell.kind);
    m.text += cell.text;
    m.ends.push_back(m.text.size());
}

void XlsxSink::EndRow(RowStyle style) {
    Impl& m = *impl_;
    if (m.row >= kMaxRows) {
        m.Check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, 0);
    }
    const CNumericConventions::Scope numeric(m.numeric);
    const bool header = style == RowStyle::Header;
    lxw_format* format = header ? m.bold : nullptr;
    std::string value; // NUL-terminated copy for the library
    std::size_t begin = 0;
    for (std::size_t i = 0; i < m.kinds.size(); ++i) {
        const std::string_view text = std::string_view(m.text).substr(begin, m.ends[i] - begin);
        begin = m.ends[i];
        const auto column = static_cast<lxw_col_t>(i);
        if (i >= static_cast<std::size_t>(kMaxColumns)) {
            m.Check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, static_cast<long>(i));
        }
        const auto row = static_cast<lxw_row_t>(m.row);
        lxw_error error = LXW_NO_ERROR;
        if (m.kinds[i] == Cell::Kind::Empty) {
            continue;
        }
        const auto number =
            m.kinds[i] == Cell::Kind::Number ? NumberValue(text) : std::optional<double>();
        auto date = m.kinds[i] == Cell::Kind::Date ? ParseDateText(text) : std::nullopt;
        if (number) {
            error = worksheet_write_number(m.worksheet, row, column, *number, format);
        } else if (date) {
            error = worksheet_write_datetime(m.worksheet, row, column, &date->first,
                                             m.DateFormatFor(date->second, header));
        } else if (m.kinds[i] == Cell::Kind::Uncomputed) {
            // The formula as the user wrote it, for a spreadsheet program to
            // compute when it opens the workbook; its value is not known.
            if (!text.empty()) {
                value.assign(text);
                error = worksheet_write_formula_str(m.worksheet, row, column, value.c_str(), format,
                                                    "");
            }
        } else if (!text.empty()) {
            // A string cell, whatever the text: "=1+1" stays a text, never a formula.
            value.assign(text);
            error = worksheet_write_string(m.worksheet, row, column, value.c_str(), format);
        }
        m.Check(error, static_cast<long>(i));
    }
    if (style == RowStyle::Header && !m.frozen) {
        worksheet_freeze_panes(m.worksheet, static_cast<lxw_row_t>(m.row + 1), 0);
        m.frozen = true;
    }
    m.kinds.clear();
    m.ends.clear();
    m.text.clear();
    ++m.row;
}

void XlsxSink::Finish() {
    Impl& m = *impl_;
    if (!m.kinds.empty()) {
        EndRow();
    }
    lxw_workbook* workbook = std::exchange(m.workbook, nullptr);
    if (workbook == nullptr) {
        return;
    }
    const CNumericConventions::Scope numeric(m.numeric);
    lxw_error error = LXW_NO_ERROR;
    {
        const LibraryQuiet quiet;
        error = workbook_close(workbook);
    }
    if (error != LXW_NO_ERROR) {
        m.Fail(lxw_strerror(error));
    }
}

} // namespace skarvel::cli
