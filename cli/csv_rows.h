// SPDX-License-Identifier: MIT
// CSV text as rows of cells for the batch mode: a RowSource over CsvReader and
// a RowSink over CsvWriter.
#pragma once

#include "cli/csv.h"
#include "cli/sheet.h"

#include <vector>

namespace skarvel::cli {

// The records of a CsvReader as rows; an empty line is a row without cells,
// as a spreadsheet program shows it. Every field is a text cell.
class CsvRowSource : public RowSource {
public:
    explicit CsvRowSource(CsvReader& reader);

    bool Next(std::vector<Cell>& cells) override;
    long RowNumber() const override { return row_; }
    std::optional<Fault> RowFault() const override;

private:
    CsvReader& reader_;
    std::vector<std::string_view> fields_;
    long row_ = 0;
};

// Rows as CSV records in the writer's delimiter. Number cells are written
// with a decimal comma when asked to, for spreadsheets that read numbers so;
// the output starts with a UTF-8 byte order mark when asked to, for
// spreadsheet programs that take text without one for their own code page.
class CsvRowSink : public RowSink {
public:
    explicit CsvRowSink(CsvWriter& writer, bool decimalComma = false, bool byteOrderMark = false);

    void Add(const Cell& cell) override;
    // Input texts that a spreadsheet would run as formulas get a leading
    // apostrophe.
    void AddInputCell(const Cell& cell) override;
    void EndRow(RowStyle style = RowStyle::Plain) override;
    void Finish() override;

    // Writes in the delimiter `reader` found; it is known once the reader has
    // read its first record, before the batch writes anything.
    void FollowDelimiterOf(const CsvReader& reader) { delimiterFrom_ = &reader; }

private:
    void Start();

    CsvWriter& writer_;
    bool decimalComma_;
    bool byteOrderMark_;
    std::string number_;
    const CsvReader* delimiterFrom_ = nullptr;
};

} // namespace skarvel::cli
