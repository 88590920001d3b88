// The batch mode of skarvel-calc: a CSV of screws in, a CSV of results out.
#pragma once

#include "cli/csv.h"

#include <string>

namespace skarvel::cli {

// Exit statuses of skarvel-calc.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRowFailed = 1; // a computation failed (some row carries an error)
inline constexpr int kExitUsage = 2;     // bad command line or input that is not usable as a whole

// Reads the header and the rows from `reader` and writes one result row per
// input row to `writer`, flushing it before returning. The header must name
// the columns L, D, dp, Ph and Fa0 once each, in any order; other columns are
// ignored. Returns kExitOk, kExitRowFailed when some row has an error, or
// kExitUsage with the reason in `diagnostic` ("line 7: unterminated quoted
// field") for a bad header or malformed CSV; rows before the malformed record
// have been written by then. Input and output failures propagate as IoError.
int RunCsvBatch(CsvReader& reader, CsvWriter& writer, std::string& diagnostic);

} // namespace skarvel::cli
