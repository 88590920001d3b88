// The batch mode of skarvel-calc on one CSV row (or whatever the bytes make of
// it) after a valid header.
//
// Properties, for any bytes:
//  - the run ends with a row of texts per record, or with a diagnostic that
//    names the line: exactly what a separately written reader of the CSV
//    dialect predicts (records, field counts, syntax errors and their lines);
//  - each result row repeats its five input texts, and its error column is
//    empty or one of the calculation failures, a conversion failure quoting
//    one of the row's own texts in full;
//  - the exit status says whether some row failed;
//  - the result does not depend on how the input arrives: reading it in small
//    chunks of uneven size gives the same bytes as reading it at once.
//
// Input: byte 0 sets the reader's chunk size, byte 1 the sizes the source
// hands out per read; the rest follows the header line.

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
#include <vector>

namespace {

using skarvel::fuzz::Escaped;
using skarvel::fuzz::Fail;
using namespace skarvel::cli;

constexpr std::string_view kHeader = "L,D,dp,Ph,Fa0\n";
constexpr std::size_t kInputColumnCount = 5;

// --- Reference reader --------------------------------------------------------

struct Record {
    long line = 0;
    std::vector<std::string> fields;
};

struct SyntaxError {
    long line = 0;
    std::string reason;
};

struct Parsed {
    std::vector<Record> records;
    std::optional<SyntaxError> error; // after the records above
};

// Fields separated by ",", records ended by LF or CRLF (any other CR is data),
// quoted fields with doubled quotes inside, a UTF-8 byte order mark dropped at
// the very start, empty lines skipped. Written for clarity, not speed.
Parsed ReadAll(std::string_view in) {
    Parsed out;
    std::size_t p = 0;
    long line = 1;
    if (in.substr(0, 3) == "\xEF\xBB\xBF") {
        p = 3;
    }
    const auto at = [&in](std::size_t i, char c) { return i < in.size() && in[i] == c; };
    for (;;) {
        if (at(p, '\n')) {
            ++p;
            ++line;
            continue;
        }
        if (at(p, '\r') && at(p + 1, '\n')) {
            p += 2;
            ++line;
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
            if (at(p, '"')) {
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
                } else if (in[p] == ',') {
                    ++p;
                } else if (in[p] == '\n') {
                    ++p;
                    ended = true;
                } else if (in[p] == '\r' && at(p + 1, '\n')) {
                    p += 2;
                    ended = true;
                } else {
                    out.error = SyntaxError{line, "text after the closing quote of a field"};
                    return out;
                }
            } else {
                while (p < in.size() && in[p] != ',' && in[p] != '\n') {
                    if (in[p] == '"') {
                        out.error = SyntaxError{line, "quote inside an unquoted field"};
                        return out;
                    }
                    field += in[p++];
                }
                if (at(p, ',')) {
                    ++p;
                } else {
                    if (at(p, '\n')) {
                        if (!field.empty() && field.back() == '\r') {
                            field.pop_back();
                        }
                        ++p;
                    }
                    ended = true;
                }
            }
            record.fields.push_back(std::move(field));
        }
        line += static_cast<long>(std::count(in.begin() + static_cast<std::ptrdiff_t>(start),
                                             in.begin() + static_cast<std::ptrdiff_t>(p), '\n'));
        out.records.push_back(std::move(record));
    }
}

// --- The code under test -------------------------------------------------------

struct Outcome {
    int status = -1;
    std::string output;
    std::string diagnostic;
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
        outcome.status = RunCsvBatch(reader, writer, outcome.diagnostic);
    } catch (const std::exception& e) {
        Fail(std::string("the batch threw: ") + e.what());
    } catch (...) {
        Fail("the batch threw a non-standard exception");
    }
    return outcome;
}

// --- Checks --------------------------------------------------------------------

bool AllowedError(const std::string& error, const Record& input) {
    if (error.empty() || error == "Invalid floating point operation." ||
        error == "Floating point overflow.") {
        return true;
    }
    for (const std::string& text : input.fields) {
        if (error == "'" + text + "' is not a valid floating point value.") {
            return true;
        }
    }
    return false;
}

void CheckOutcome(std::string_view input, const Outcome& got) {
    const Parsed in = ReadAll(input);
    if (in.records.empty() || in.records[0].fields.size() != kInputColumnCount) {
        Fail("the reference reader lost the header");
    }

    // Which records the batch evaluates, and how it must stop.
    std::size_t evaluated = 0;
    std::string expectedDiagnostic;
    for (std::size_t r = 1; r < in.records.size(); ++r) {
        const Record& record = in.records[r];
        if (record.fields.size() != kInputColumnCount) {
            const std::size_t n = record.fields.size();
            expectedDiagnostic = "line " + std::to_string(record.line) + ": " + std::to_string(n) +
                                 (n == 1 ? " field" : " fields") + " where the header has 5";
            break;
        }
        ++evaluated;
    }
    if (expectedDiagnostic.empty() && in.error) {
        expectedDiagnostic = "line " + std::to_string(in.error->line) + ": " + in.error->reason;
    }
    if (got.diagnostic != expectedDiagnostic) {
        Fail("diagnostic \"" + Escaped(got.diagnostic) + "\", expected \"" +
             Escaped(expectedDiagnostic) + "\"");
    }

    const Parsed out = ReadAll(got.output);
    if (out.error) {
        Fail("the output is not valid CSV: " + out.error->reason);
    }
    if (out.records.size() != evaluated + 1) {
        Fail(std::to_string(out.records.size() - 1) + " result rows for " +
             std::to_string(evaluated) + " input rows");
    }
    const std::vector<std::string>& header = out.records[0].fields;
    if (!std::equal(header.begin(), header.end(), kOutputColumns.begin(), kOutputColumns.end())) {
        Fail("wrong output header");
    }
    bool anyFailed = false;
    for (std::size_t r = 0; r < evaluated; ++r) {
        const Record& source = in.records[r + 1];
        const std::vector<std::string>& row = out.records[r + 1].fields;
        if (row.size() != kOutputColumns.size()) {
            Fail("result row " + std::to_string(r + 1) + " has " + std::to_string(row.size()) +
                 " fields");
        }
        for (std::size_t c = 0; c < kInputColumnCount; ++c) {
            if (row[c] != source.fields[c]) {
                Fail("result row " + std::to_string(r + 1) + " repeats \"" + Escaped(row[c]) +
                     "\" for the input \"" + Escaped(source.fields[c]) + "\"");
            }
        }
        const std::string& error = row.back();
        if (!AllowedError(error, source)) {
            Fail("result row " + std::to_string(r + 1) + " reports \"" + Escaped(error) + "\"");
        }
        anyFailed = anyFailed || !error.empty();
    }
    const int expectedStatus =
        !expectedDiagnostic.empty() ? kExitUsage : (anyFailed ? kExitRowFailed : kExitOk);
    if (got.status != expectedStatus) {
        Fail("exit status " + std::to_string(got.status) + ", expected " +
             std::to_string(expectedStatus));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t chunk = 1 + data[0] % 64;
    const unsigned pattern = data[1];
    std::string input(kHeader);
    input.append(reinterpret_cast<const char*>(data + 2), size - 2);

    const Outcome whole = Run(input, 1 << 16, [](std::size_t) { return std::size_t{1} << 20; });
    CheckOutcome(input, whole);

    const Outcome pieces = Run(input, chunk, [pattern](std::size_t i) {
        return std::size_t{1} + (pattern * (i + 1) + i * i) % 23;
    });
    if (pieces.status != whole.status || pieces.output != whole.output ||
        pieces.diagnostic != whole.diagnostic) {
        Fail("reading in chunks of " + std::to_string(chunk) + " changes the result");
    }
    return 0;
}
