// SPDX-License-Identifier: MIT
// The batch mode of skarvel-calc: a table of screws in, the same table with
// the results beside it out.
#pragma once

#include "calc/calc.h"
#include "cli/csv.h"
#include "cli/sheet.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skarvel::cli {

// Exit statuses of skarvel-calc.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRowFailed = 1; // a computation failed (some row carries an error)
inline constexpr int kExitUsage = 2;     // bad command line or input that is not usable as a whole

// How many failed rows are reported one by one before the rest are only
// counted.
inline constexpr std::size_t kShownRowFailures = 30;

// How many rows from the top may hold titles before the header.
inline constexpr long kHeaderRows = 20;

// The columns the batch reads: the five inputs in the order of kInputNames,
// then the optional class column.
inline constexpr std::size_t kClassColumnIndex = kInputCount;
inline constexpr std::size_t kReadColumns = kInputCount + 1;

// Receives each diagnostic line, without the program's name.
using DiagnosticFn = std::function<void(const std::string& line)>;

// What the batch's caller can add to the message that no header was found.
struct NoHeaderAdvice {
    std::vector<std::string> lines;
    // The lines tell what is wrong (the table is on another worksheet, the
    // text is in another encoding): the usual advice is left out.
    bool decisive = false;
};

struct BatchOptions {
    // --class: only this class's rate and band columns (index into
    // kClassNames); it also stands in for an empty cell of a "class" column.
    std::optional<std::size_t> onlyClass;
    // --numbers: plain numbers instead of the displayed texts with units.
    bool numbers = false;
    // --decimal-comma: "41,75" in a text cell reads as 41.75.
    bool decimalComma = false;
    // --column: the header name of a column, instead of the usual ones
    // (indexed like the columns the batch reads; empty for the usual).
    std::array<std::string, kReadColumns> columnNames;
    // How the input's cells are separated, for messages that list the
    // header's cells ("separated by commas"); empty for a workbook.
    std::function<std::string()> separation;
    std::size_t shownRowFailures = kShownRowFailures;
    // Further lines for the message that no header was found, from what the
    // batch does not know: the workbook's other worksheets, the encoding the
    // text was read in.
    std::function<NoHeaderAdvice()> noHeaderAdvice;
};

// Reads rows from `source` and writes each to `sink`, with the results beside
// the screws.
//
// The header is the first of the first kHeaderRows rows that names the
// columns L, D, dp, Ph and Fa0, once each, in any order; it may name a column
// "class". Names match whatever their letter case and blanks, with a trailing
// unit in brackets or parentheses ("L [mm]", "Fa0 (N)"), and the window's own
// labels match too. Every row comes out as it came in, every cell kept, so
// row N of the output is row N of the input: rows above the header and blank
// rows as they are, the header with the names of the result columns after
// its own, and every other row with its results after its cells. A row that
// cannot be computed (a missing or malformed cell, a text that is not a
// number, a number that reads two ways, an input that leaves L/D or the
// standard torque at "----", a class that cannot be had) gets its error in the
// "error" column and the batch goes on. Each failed row is reported as "row
// N, column C: message", the first `shownRowFailures` of them once the input
// has been read to its end, then one line counts the rest and a last one says
// "K of M rows failed".
//
// Returns kExitOk, kExitRowFailed when some row failed, or kExitUsage after
// reporting what makes the input unusable as a whole (and only that, no row
// errors): no header, a repeated column, an unterminated quoted field at the
// end, undecodable text. Nothing has been written when the header is at
// fault. The sink is finished unless the input is unusable. Input and output
// failures propagate as IoError, and a workbook's damage as XlsxError.
int RunBatch(RowSource& source, RowSink& sink, const BatchOptions& options,
             const DiagnosticFn& diagnostic);

// The usage error for --column names that would make two columns the batch
// reads one and the same header column ("L=Length" beside "D=length", or
// "L=D" while D keeps its usual name); empty when there is none.
std::string ColumnNameClash(const BatchOptions& options);

// Whether one of the first kHeaderRows rows of `source` is a header as
// RunBatch takes it; the row number of the first such row. For telling the
// user which other worksheet holds the table.
std::optional<long> FindHeader(RowSource& source, const BatchOptions& options);

// The batch on CSV text: RunBatch over the reader's rows, written to `writer`
// in the reader's delimiter.
int RunCsvBatch(CsvReader& reader, CsvWriter& writer, const BatchOptions& options,
                const DiagnosticFn& diagnostic);

} // namespace skarvel::cli
