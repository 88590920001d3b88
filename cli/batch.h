// SPDX-License-Identifier: MIT
// The batch mode of skarvel-calc: a CSV of screws in, a CSV of results out.
#pragma once

#include "cli/csv.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace skarvel::cli {

// Exit statuses of skarvel-calc.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRowFailed = 1; // a computation failed (some row carries an error)
inline constexpr int kExitUsage = 2;     // bad command line or input that is not usable as a whole

// How many failed rows are reported one by one before the rest are only
// counted.
inline constexpr std::size_t kShownRowFailures = 30;

struct BatchOptions {
    // --class: only this class's rate and band columns (index into
    // kClassNames); it also stands in for an empty cell of a "class" column.
    std::optional<std::size_t> onlyClass;
    // --numbers: plain numbers instead of the displayed texts with units.
    bool numbers = false;
    std::size_t shownRowFailures = kShownRowFailures;
};

// Receives each diagnostic line, without the program's name.
using DiagnosticFn = std::function<void(const std::string& line)>;

// Reads the header and the rows from `reader` and writes one result row per
// input record to `writer` (in the input's delimiter), flushing it before
// returning.
//
// The header must name the columns L, D, dp, Ph and Fa0 once each, in any
// order, and may name a column "class"; names match with surrounding blanks
// trimmed and whatever their letter case; other columns are ignored. A record
// with the wrong number of fields, a malformed field, a text that is not a
// number or a class that cannot be had becomes a result row with its error in
// the "error" column, and the batch goes on. Each failed row is reported as
// "line N, column C: message" ("line N: message" when no single column is at
// fault), the first `shownRowFailures` of them as they come, then one line
// counts the rest and a last one says "K of M rows failed".
//
// Returns kExitOk, kExitRowFailed when some row failed, or kExitUsage after
// reporting what makes the input unusable as a whole: no header, a missing or
// repeated column, an unterminated quoted field at the end, undecodable text
// (rows before it have been written by then). Input and output failures
// propagate as IoError.
int RunCsvBatch(CsvReader& reader, CsvWriter& writer, const BatchOptions& options,
                const DiagnosticFn& diagnostic);

} // namespace skarvel::cli
