// SPDX-License-Identifier: MIT
// Rows of cells in and out of the batch mode, whatever the file holding them:
// a CSV text or a worksheet of an .xlsx workbook. The batch reads a RowSource
// and writes a RowSink and never asks which kind of file stands behind them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace skarvel::cli {

// One cell as read from a row, or as handed to a sink.
struct Cell {
    enum class Kind {
        Empty,  // nothing in the cell (a missing CSV field reads as an empty Text)
        Text,   // a text, UTF-8
        Number, // a number; `text` is its digits as stored ("41.75", "1E-3")
        // A workbook's date or time: `text` is its ISO 8601 form, the date
        // alone ("2024-03-15"), with its time ("2024-03-15 08:30:00", with
        // ".250" when there are milliseconds), or a time of no day
        // ("08:30:00").
        Date,
        // A workbook's formula that was never computed (a workbook written by
        // a script and never opened in a spreadsheet program): no value to
        // read. `text` is the formula, without its "=".
        Uncomputed,
    };
    Kind kind = Kind::Text;
    std::string_view text;
};

// Hands out the rows of one table, top to bottom. A spreadsheet row that holds
// nothing still comes out, as a row without cells, so that row N of the
// output can stand beside row N of the input.
class RowSource {
public:
    virtual ~RowSource() = default;

    // Reads the next row into `cells`; false at the end of the table. The
    // views stay valid until the next call. Throws on input that cannot be
    // read on (the kinds of error are the source's own).
    virtual bool Next(std::vector<Cell>& cells) = 0;

    // The 1-based number of the row last returned by Next, as a spreadsheet
    // program shows it (a CSV record spanning several lines is one row).
    virtual long RowNumber() const = 0;

    // A cell of the row last returned by Next that is not written as the
    // file's format wants (a CSV field with a stray quote): the row still
    // comes out, the cell with its raw text, and this says which and why.
    struct Fault {
        std::size_t cell; // 0-based
        const char* reason;
    };
    virtual std::optional<Fault> RowFault() const { return std::nullopt; }
};

// How a sink should present a row it is given.
enum class RowStyle {
    Plain,
    Header, // the column names: bold, and kept in view when scrolling
};

// Takes the rows of one table, top to bottom.
class RowSink {
public:
    virtual ~RowSink() = default;

    virtual void Add(const Cell& cell) = 0;
    // A cell copied from the input as it was. A sink whose reader might run a
    // text as a formula (a CSV file opened in a spreadsheet) guards it; a
    // workbook's text cell is never a formula, so by default it is added as
    // it is.
    virtual void AddInputCell(const Cell& cell) { Add(cell); }
    virtual void EndRow(RowStyle style = RowStyle::Plain) = 0;
    // Completes the output (flushes it, closes the file). Nothing written to
    // a file counts until Finish has returned.
    virtual void Finish() = 0;
};

} // namespace skarvel::cli
