// SPDX-License-Identifier: MIT
// CSV text as rows of cells for the batch mode: a RowSource over CsvReader and
// a RowSink over CsvWriter.
#pragma once

#include "cli/csv.h"
#include "cli/sheet.h"

#include <vector>

namespace skarvel::cli {

// The records of a CsvReader as rows; an empty line is a row without cells,
// as a spreadsheet program shows it. A field that is a plain decimal number
// (see PlainDecimal) is a Number cell, so that a workbook written from it
// holds numbers; every other field is a text cell, as it was.
class CsvRowSource : public RowSource {
public:
    // `decimalComma`: the file's numbers are written with a decimal comma
    // ("41,75"); their Number cells then hold them with a point ("41.75").
    explicit CsvRowSource(CsvReader& reader, bool decimalComma = false);

    bool Next(std::vector<Cell>& cells) override;
    long RowNumber() const override { return row_; }
    std::optional<Fault> RowFault() const override;

private:
    CsvReader& reader_;
    bool decimalComma_;
    std::vector<std::string_view> fields_;
    std::string points_; // the row's decimal-comma numbers with a point, one after the other
    long row_ = 0;
};

// Whether `text` is a plain decimal number: an optional sign, digits, and at
// most one `separator` with digits on both sides ("1300", "-2.5", "41,75"
// with a comma), no leading zero before another digit ("0012" is a part
// number), no exponent, no blanks, and at most 15 significant digits, which a
// spreadsheet's number holds exactly (a longer run of digits is an article
// number rather than a quantity).
bool PlainDecimal(std::string_view text, char separator = '.');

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
