// SPDX-License-Identifier: MIT
// The batch mode of skarvel-calc on one CSV row (or whatever the bytes make of
// it) after a valid header, in any of the field separators and encodings it
// reads.
//
// Properties, for any bytes:
//  - the run ends with a row of texts per record (an empty line is a row
//    too), and stops early only with a diagnostic that names the row, then the
//    only one: exactly what a separately written decoder and reader of the CSV
//    dialect predict (records, field counts, malformed fields, unterminated
//    quotes, undecodable bytes);
//  - each result row repeats its five input texts (with an apostrophe before
//    a text that would start a spreadsheet formula); a blank row is only
//    repeated; the error column of any other is the record's fault, its field
//    count, or one of the calculation failures, a conversion failure or a
//    number that reads two ways quoting one of the row's own texts in full,
//    or the input that leaves L/D or the standard torque at "----", named
//    and quoted as the row has it; no row passes with a "----"; a row with a
//    fault or the wrong field count is not evaluated;
//  - each failed row is reported on the diagnostic channel, the first ones in
//    full, and the exit status says whether some row failed;
//  - the output is valid CSV in the input's separator;
//  - the result does not depend on how the input arrives: reading it in small
//    chunks of uneven size gives the same bytes as reading it at once.
//
// Input: byte 0 sets the reader's chunk size, byte 1 the sizes the source
// hands out per read, byte 2 the field separator (byte % 3: comma, semicolon,
// tab) and the encoding (byte / 3 % 4: UTF-8, UTF-8 with a byte order mark,
// UTF-16 little endian, UTF-16 big endian, both with their mark); the rest
// follows the header line, as bytes of that encoding.

#include "calc/calc.h"
#include "cli/batch.h"
#include "cli/csv.h"
#include "cli/row.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using skarvel::fuzz::Escaped;
using skarvel::fuzz::Fail;
using namespace skarvel::cli;

constexpr std::size_t kInputColumnCount = 5;
constexpr const char* kAdvice = "; save the file as UTF-8, or as UTF-16 with a byte order mark";

enum class Encoding { Utf8, Utf8Mark, Utf16Le, Utf16Be };

// --- Reference decoder -------------------------------------------------------

struct Decoded {
    std::string text;                 // UTF-8, up to the first undecodable byte
    std::optional<std::string> error; // why decoding stopped there
};

std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (int d = digits - 1; d >= 0; --d) {
        out += kDigits[(value >> (4 * d)) & 0xFU];
    }
    return out;
}

void PutUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes one code point at a time and checks it against the ranges of its
// length, the way the Unicode standard defines well-formed UTF-8.
Decoded DecodeUtf8(std::string_view in) {
    Decoded out;
    std::size_t p = 0;
    while (p < in.size()) {
        const auto lead = static_cast<unsigned char>(in[p]);
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        std::uint32_t code = length == 1   ? lead
                             : length == 2 ? lead & 0x1FU
                             : length == 3 ? lead & 0x0FU
                                           : lead & 0x07U;
        bool ok = length > 0 && lead < 0xF8 && p + static_cast<std::size_t>(length) <= in.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(in[p + static_cast<std::size_t>(k)]);
            ok = (byte & 0xC0) == 0x80;
            code = (code << 6) | (byte & 0x3FU);
        }
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        ok =
            ok && code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!ok) {
            out.error = "not valid UTF-8 (byte " + Hex(lead, 2) + ")" + kAdvice;
            return out;
        }
        out.text.append(in.substr(p, static_cast<std::size_t>(length)));
        p += static_cast<std::size_t>(length);
    }
    return out;
}

Decoded DecodeUtf16(std::string_view in, bool little) {
    Decoded out;
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(in[i]);
        const auto b = static_cast<unsigned char>(in[i + 1]);
        return little ? a | (b << 8U) : (a << 8U) | b;
    };
    std::size_t p = 0;
    while (p < in.size()) {
        if (p + 2 > in.size()) {
            out.error = std::string("the UTF-16 text ends in the middle of a character") + kAdvice;
            return out;
        }
        const std::uint32_t u = unit(p);
        if (u < 0xD800 || u > 0xDFFF) {
            PutUtf8(out.text, u);
            p += 2;
            continue;
        }
        if (u <= 0xDBFF && p + 4 > in.size()) {
            out.error = std::string("the UTF-16 text ends in the middle of a character") + kAdvice;
            return out;
        }
        const std::uint32_t second = u <= 0xDBFF ? unit(p + 2) : 0;
        if (second < 0xDC00 || second > 0xDFFF) {
            out.error = "not valid UTF-16 (unpaired surrogate " + Hex(u, 4) + ")" + kAdvice;
            return out;
        }
        PutUtf8(out.text, 0x10000 + ((u - 0xD800) << 10) + (second - 0xDC00));
        p += 4;
    }
    return out;
}

// --- Reference reader --------------------------------------------------------

struct Record {
    long line = 0;
    std::vector<std::string> fields;
    std::optional<std::size_t> faultField;
    std::string faultReason;
    bool endedByLineEnd = false;
};

struct SyntaxError {
    long line = 0;
    std::string reason;
};

struct Parsed {
    std::vector<Record> records;
    std::optional<SyntaxError> error; // after the records above
};

// Fields separated by `delimiter`, records ended by LF or CRLF (any other CR
// is data), quoted fields with doubled quotes inside, an empty line a record
// without fields. A
// quote in an unquoted field is data, and text after a closing quote makes the
// field its raw text up to the next separator or line end; both mark the
// record. Written for clarity, not speed.
Parsed ReadAll(std::string_view in, char delimiter) {
    Parsed out;
    std::size_t p = 0;
    long line = 1;
    const auto at = [&in](std::size_t i, char c) { return i < in.size() && in[i] == c; };
    // The raw text from `from` to the next separator or LF at or after `scan`,
    // without the CR of a CRLF; leaves p after the separator or LF and says
    // whether the record ended.
    const auto rawUntilSeparator = [&](std::size_t from, std::size_t scan, std::string& field) {
        std::size_t q = scan;
        while (q < in.size() && in[q] != delimiter && in[q] != '\n') {
            ++q;
        }
        std::size_t end = q;
        if (at(q, '\n') && end > from && in[end - 1] == '\r') {
            --end;
        }
        field.assign(in.substr(from, end - from));
        p = q < in.size() ? q + 1 : q;
        return !at(q, delimiter);
    };
    for (;;) {
        if (at(p, '\n') || (at(p, '\r') && at(p + 1, '\n'))) {
            p += at(p, '\n') ? 1 : 2;
            Record empty;
            empty.line = line++;
            empty.endedByLineEnd = true;
            out.records.push_back(std::move(empty));
            continue;
        }
        if (p == in.size()) {
            return out;
        }
        Record record;
        record.line = line;
        const std::size_t start = p;
        bool ended = false;
        while (!ended) {
            std::string field;
            const auto fault = [&](const char* reason) {
                if (!record.faultField) {
                    record.faultField = record.fields.size();
                    record.faultReason = reason;
                }
            };
            if (at(p, '"')) {
                const std::size_t open = p;
                ++p;
                for (;;) {
                    if (p == in.size()) {
                        out.error = SyntaxError{line, "unterminated quoted field"};
                        return out;
                    }
                    if (in[p] == '"' && at(p + 1, '"')) {
                        field += '"';
                        p += 2;
                    } else if (in[p] == '"') {
                        ++p;
                        break;
                    } else {
                        field += in[p++];
                    }
                }
                if (p == in.size()) {
                    ended = true;
                } else if (in[p] == delimiter) {
                    ++p;
                } else if (in[p] == '\n') {
                    ++p;
                    ended = true;
                } else if (in[p] == '\r' && at(p + 1, '\n')) {
                    p += 2;
                    ended = true;
                } else {
                    fault("text after the closing quote of a field");
                    ended = rawUntilSeparator(open, p, field);
                }
            } else {
                const std::size_t begin = p;
                ended = rawUntilSeparator(begin, begin, field);
                if (field.find('"') != std::string::npos) {
                    fault("quote inside an unquoted field");
                }
            }
            record.fields.push_back(std::move(field));
        }
        record.endedByLineEnd = p > start && in[p - 1] == '\n';
        line += static_cast<long>(std::count(in.begin() + static_cast<std::ptrdiff_t>(start),
                                             in.begin() + static_cast<std::ptrdiff_t>(p), '\n'));
        out.records.push_back(std::move(record));
    }
}

// --- The code under test -------------------------------------------------------

struct Outcome {
    int status = -1;
    std::string output;
    std::vector<std::string> diagnostics;
};

// Runs the batch with the reader's chunk size `chunk`; the source hands out at
// most `step(i)` bytes on its i-th read.
template <typename Step> Outcome Run(std::string_view input, std::size_t chunk, Step step) {
    Outcome outcome;
    std::size_t offset = 0;
    std::size_t reads = 0;
    CsvReader reader(
        [&](char* buffer, std::size_t capacity) {
            const std::size_t n =
                std::min({capacity, input.size() - offset, std::max<std::size_t>(step(reads), 1)});
            ++reads;
            std::memcpy(buffer, input.data() + offset, n);
            offset += n;
            return n;
        },
        chunk);
    CsvWriter writer([&outcome](std::string_view block) { outcome.output.append(block); }, 64);
    try {
        outcome.status =
            RunCsvBatch(reader, writer, BatchOptions{}, [&outcome](const std::string& line) {
                outcome.diagnostics.push_back(line);
            });
    } catch (const std::exception& e) {
        Fail(std::string("the batch threw: ") + e.what());
    } catch (...) {
        Fail("the batch threw a non-standard exception");
    }
    return outcome;
}

// --- Checks --------------------------------------------------------------------

std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x" + Hex(byte, 2).substr(2);
        } else {
            out += c;
        }
    }
    return out;
}

constexpr std::string_view kCommaHint = " Numbers with a decimal comma need --decimal-comma.";

bool AllowedCalcError(const std::string& error, const Record& input) {
    if (error.empty() || error == "Invalid floating point operation." ||
        error == "Floating point overflow.") {
        return true;
    }
    for (const std::string& text : input.fields) {
        const std::string conversion = "'" + text + "' is not a valid floating point value.";
        if (error == conversion ||
            (text.find_first_of(",.") != std::string::npos &&
             error == conversion + std::string(kCommaHint)) ||
            (text.find(',') != std::string::npos &&
             error.rfind("'" + text + "' could mean ", 0) == 0)) {
            return true;
        }
    }
    return false;
}

// Whether `text` is what an input that the usability tests reject may hold:
// empty, or a number that is 0 (perhaps written with thousands separators).
bool ReadsAsZero(const std::string& text) {
    if (text.find(',') != std::string::npos) {
        return true;
    }
    try {
        return skarvel::ParseNumber(text) == 0;
    } catch (const skarvel::ConversionError&) {
        return false;
    }
}

// For an error that tells which input leaves a group at "----": the columns
// it names ("column L", "columns L, dp"), after checking that each named input
// holds what the message says and that the group's result is "----".
std::optional<std::string> UnusableColumns(const std::string& error, const Record& input,
                                           const std::vector<std::string>& names,
                                           const std::vector<std::string>& row) {
    const auto parts = [&](std::size_t first, std::size_t last, const std::string& result) {
        std::vector<std::pair<std::string, std::string>> candidates; // message, column
        for (std::size_t c = first; c < last && c < input.fields.size(); ++c) {
            const std::string& text = input.fields[c];
            const std::string tail = ", so there is no " + result;
            if (text.empty()) {
                candidates.emplace_back(names[c] + " is empty" + tail, names[c]);
            } else if (ReadsAsZero(text)) {
                std::string_view spaced = text;
                while (!spaced.empty() && spaced.front() == ' ') {
                    spaced.remove_prefix(1);
                }
                while (!spaced.empty() && spaced.back() == ' ') {
                    spaced.remove_suffix(1);
                }
                candidates.emplace_back(spaced == "0" ? names[c] + " is 0" + tail
                                                      : names[c] + " is '" + text +
                                                            "', which reads as 0" + tail,
                                        names[c]);
            }
        }
        return candidates;
    };
    const auto ratio = parts(0, 2, "L/D ratio");
    const auto torque = parts(2, kInputColumnCount, "standard torque");
    const bool ratioShown = row[kInputColumnCount] == skarvel::kPlaceholder;
    const bool torqueShown = row[kInputColumnCount + 1] == skarvel::kPlaceholder;
    for (const auto& [message, column] : ratio) {
        if (error == message && ratioShown && !torqueShown) {
            return "column " + Printable(column);
        }
        for (const auto& [second, other] : torque) {
            if (error == message + "; " + second && ratioShown && torqueShown) {
                return "columns " + Printable(column) + ", " + Printable(other);
            }
        }
    }
    for (const auto& [message, column] : torque) {
        if (error == message && torqueShown && !ratioShown) {
            return "column " + Printable(column);
        }
    }
    return std::nullopt;
}

// Blanks as a spreadsheet cell has them around its text.
bool IsBlankText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
        } else if (text.substr(i, 2) == "\u00A0") {
            i += 2;
        } else if (text.substr(i, 3) == "\u3000") {
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool IsBlankRecord(const Record& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& field) { return IsBlankText(field); });
}

// What a spreadsheet would run as a formula, unless it reads as a number.
std::string Echoed(const std::string& text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) {
        return text;
    }
    try {
        skarvel::ParseNumber(text);
        return text;
    } catch (const skarvel::ConversionError&) {
        return "'" + text;
    }
}

void CheckOutcome(const Decoded& decoded, char delimiter, const Outcome& got) {
    Parsed in = ReadAll(decoded.text, delimiter);
    std::string fatal;
    if (decoded.error) {
        // Decoding stopped: only the records that ended before the fault are
        // complete, and the fault is what stops the batch.
        while (!in.records.empty() && !in.records.back().endedByLineEnd) {
            in.records.pop_back();
        }
        fatal = "row " + std::to_string(in.records.size() + 1) + ": " + *decoded.error;
    } else if (in.error) {
        fatal = "row " + std::to_string(in.records.size() + 1) + ": " + in.error->reason;
    }
    if (in.records.empty() || in.records[0].fields.size() != kInputColumnCount) {
        Fail("the reference reader lost the header");
    }
    const std::size_t rows = in.records.size() - 1;

    const Parsed out = ReadAll(got.output, delimiter);
    if (out.error) {
        Fail("the output is not valid CSV: " + out.error->reason);
    }
    if (out.records.size() != rows + 1) {
        Fail(std::to_string(out.records.size()) + " output records for " + std::to_string(rows) +
             " input rows");
    }
    std::vector<std::string> columns = in.records[0].fields;
    for (const std::string& name : OutputColumns(OutputLayout{})) {
        columns.push_back(name);
    }
    if (out.records[0].fields != columns) {
        Fail("wrong output header");
    }

    std::vector<std::string> expectedDiagnostics;
    std::size_t failed = 0;
    std::size_t computed = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const Record& source = in.records[r + 1];
        const std::vector<std::string>& row = out.records[r + 1].fields;
        const std::string where = "result row " + std::to_string(r + 1) + ": ";
        if (IsBlankRecord(source)) {
            std::vector<std::string> echoed;
            for (const std::string& field : source.fields) {
                echoed.push_back(Echoed(field));
            }
            if (row != echoed) {
                Fail(where + "a blank row does not come out as it was");
            }
            continue;
        }
        ++computed;
        if (row.size() != columns.size() || out.records[r + 1].faultField) {
            Fail(where + std::to_string(row.size()) + " fields or a malformed field");
        }
        for (std::size_t c = 0; c < kInputColumnCount; ++c) {
            const std::string input = c < source.fields.size() ? source.fields[c] : "";
            if (row[c] != Echoed(input)) {
                Fail(where + "repeats \"" + Escaped(row[c]) + "\" for the input \"" +
                     Escaped(input) + "\"");
            }
        }
        const std::string& error = row.back();
        std::string expectedError;
        std::string column;
        if (source.faultField) {
            expectedError = source.faultReason;
            if (*source.faultField < kInputColumnCount) {
                column = in.records[0].fields[*source.faultField];
            }
        } else if (source.fields.size() != kInputColumnCount &&
                   !std::all_of(source.fields.begin() +
                                    static_cast<std::ptrdiff_t>(
                                        std::min(source.fields.size(), kInputColumnCount)),
                                source.fields.end(),
                                [](const std::string& field) { return IsBlankText(field); })) {
            const std::size_t n = source.fields.size();
            expectedError =
                std::to_string(n) + (n == 1 ? " field" : " fields") + " where the header has 5";
        } else if (source.fields.size() < kInputColumnCount) {
            const std::size_t n = source.fields.size();
            expectedError = "the row ends before this column (" + std::to_string(n) +
                            (n == 1 ? " field" : " fields") + " where the header has 5)";
            column = in.records[0].fields[n];
        }
        if (!expectedError.empty()) {
            if (error != expectedError) {
                Fail(where + "error \"" + Escaped(error) + "\", expected \"" +
                     Escaped(expectedError) + "\"");
            }
            for (std::size_t c = kInputColumnCount; c + 1 < row.size(); ++c) {
                if (!row[c].empty()) {
                    Fail(where + "a record that is not a screw has results");
                }
            }
        }
        const std::optional<std::string> unusable =
            expectedError.empty() ? UnusableColumns(error, source, in.records[0].fields, row)
                                  : std::nullopt;
        if (expectedError.empty() && !unusable && !AllowedCalcError(error, source)) {
            Fail(where + "reports \"" + Escaped(error) + "\"");
        }
        if (error.empty()) {
            if (row[kInputColumnCount] == skarvel::kPlaceholder ||
                row[kInputColumnCount + 1] == skarvel::kPlaceholder) {
                Fail(where + "passes with a \"----\" and no error");
            }
            continue;
        }
        if (++failed > kShownRowFailures) {
            continue;
        }
        const std::string line = "row " + std::to_string(r + 2);
        const std::string message = ": " + Printable(error);
        if (unusable) {
            expectedDiagnostics.push_back(line + ", " + *unusable + message);
        } else if (expectedError.empty() && error.front() != '\'') {
            // A calculation failure names the columns of the step that failed.
            const std::string& got_line = got.diagnostics.size() > expectedDiagnostics.size()
                                              ? got.diagnostics[expectedDiagnostics.size()]
                                              : std::string();
            const auto& names = in.records[0].fields;
            const std::string ratio = names[0] + ", " + names[1];
            const std::string torque = names[2] + ", " + names[3] + ", " + names[4];
            bool named = false;
            for (const std::string& list : {ratio, torque, ratio + ", " + torque}) {
                named = named || got_line == line + ", columns " + Printable(list) + message;
            }
            expectedDiagnostics.push_back(named ? got_line : line + ", columns ?" + message);
        } else if (expectedError.empty() && error.front() == '\'') {
            // A conversion failure names one of the five input columns.
            const std::string& got_line = got.diagnostics.size() > expectedDiagnostics.size()
                                              ? got.diagnostics[expectedDiagnostics.size()]
                                              : std::string();
            bool named = false;
            for (std::size_t c = 0; c < kInputColumnCount; ++c) {
                named = named || got_line == line + ", column " +
                                                 Printable(in.records[0].fields[c]) + message;
            }
            expectedDiagnostics.push_back(named ? got_line : line + ", column ?" + message);
        } else {
            expectedDiagnostics.push_back(line + (column.empty() ? "" : ", column " + column) +
                                          message);
        }
    }
    if (failed > kShownRowFailures) {
        const std::size_t more = failed - kShownRowFailures;
        expectedDiagnostics.push_back(std::to_string(more) + " more failed " +
                                      (more == 1 ? "row" : "rows") + " left out");
    }
    if (failed > 0) {
        expectedDiagnostics.push_back(std::to_string(failed) + " of " + std::to_string(computed) +
                                      " rows failed");
    }
    if (!fatal.empty()) {
        // A run that cannot be used as a whole says only why.
        expectedDiagnostics = {fatal};
    }
    if (got.diagnostics != expectedDiagnostics) {
        const std::vector<std::string>& expected = expectedDiagnostics;
        std::string report;
        for (const std::vector<std::string>* list : {&got.diagnostics, &expected}) {
            report += list == &got.diagnostics ? "\ngot:" : "\nexpected:";
            for (const std::string& line : *list) {
                report += "\n  " + Escaped(line);
            }
        }
        Fail("diagnostics differ" + report);
    }
    const int expectedStatus =
        !fatal.empty() ? kExitUsage : (failed > 0 ? kExitRowFailed : kExitOk);
    if (got.status != expectedStatus) {
        Fail("exit status " + std::to_string(got.status) + ", expected " +
             std::to_string(expectedStatus));
    }
}

std::string Encode(std::string_view ascii, Encoding encoding) {
    std::string out;
    for (const char c : ascii) {
        if (encoding == Encoding::Utf16Le) {
            out += c;
            out += '\0';
        } else if (encoding == Encoding::Utf16Be) {
            out += '\0';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::size_t chunk = 1 + data[0] % 64;
    const unsigned pattern = data[1];
    const char delimiter = kDelimiters[data[2] % 3];
    const auto encoding = static_cast<Encoding>(data[2] / 3 % 4);

    const std::string header = std::string("L") + delimiter + "D" + delimiter + "dp" + delimiter +
                               "Ph" + delimiter + "Fa0\n";
    static constexpr const char* kMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    std::string input = kMarks[static_cast<int>(encoding)] + Encode(header, encoding);
    const std::string_view body(reinterpret_cast<const char*>(data + 3), size - 3);
    input.append(body);

    const std::string_view content =
        std::string_view(input).substr(std::strlen(kMarks[static_cast<int>(encoding)]));
    const Decoded decoded = encoding == Encoding::Utf16Le   ? DecodeUtf16(content, true)
                            : encoding == Encoding::Utf16Be ? DecodeUtf16(content, false)
                                                            : DecodeUtf8(content);

    const Outcome whole = Run(input, 1 << 16, [](std::size_t) { return std::size_t{1} << 20; });
    CheckOutcome(decoded, delimiter, whole);

    const Outcome pieces = Run(input, chunk, [pattern](std::size_t i) {
        return std::size_t{1} + (pattern * (i + 1) + i * i) % 23;
    });
    if (pieces.status != whole.status || pieces.output != whole.output ||
        pieces.diagnostics != whole.diagnostics) {
        Fail("reading in chunks of " + std::to_string(chunk) + " changes the result");
    }
    return 0;
}
