// SPDX-License-Identifier: MIT
// Excel workbooks (.xlsx) in and out of the batch mode, and telling a workbook
// or another spreadsheet file from a CSV text by its content.
//
// Reading streams: the ZIP entries are inflated with minizip and parsed with
// expat piece by piece, so a worksheet of a million rows is never held whole;
// only the workbook's shared-string table lives in memory (one pooled text).
// Writing goes through libxlsxwriter in its constant-memory mode, which keeps
// one row in memory and spools the rest to a temporary file.
#pragma once

#include "cli/sheet.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::cli {

// What a file holds, told from its bytes (never from its name).
enum class FileKind {
    Text,      // none of the below: read as CSV text
    Xlsx,      // an Office Open XML workbook (.xlsx, .xlsm, .xltx ...): readable
    Xlsb,      // an Excel binary workbook (.xlsb)
    Ods,       // an OpenDocument spreadsheet (.ods)
    OtherOdf,  // another OpenDocument file (a text, a drawing ...)
    Xls,       // an OLE compound file: an Excel 97-2003 workbook (.xls) or a
               // workbook saved with a password
    OtherZip,  // a ZIP archive that holds no workbook
    BrokenZip, // starts as a ZIP archive but cannot be read as one (cut short)
    Binary,    // a known non-text format (PDF, picture, archive)
};

// The kind told from the first bytes alone (at least 8 of them, when the file
// has that many). ZIP-based files come out as OtherZip; only DetectFileKind,
// which looks inside the archive, tells them apart. For input that cannot be
// read twice, such as standard input.
FileKind KindFromHead(std::string_view head) noexcept;

// The kind of the file open in binary mode on `file`, which must be seekable
// (a regular file). Reads from the start and leaves the position at the start.
FileKind DetectFileKind(std::FILE* file);

// The one line that tells the user what to do with a file of a kind the batch
// cannot read, `name` being the file as the user gave it ("'bom.ods' is an
// OpenDocument spreadsheet; save it as .xlsx or CSV"). Empty for Text and Xlsx.
std::string SaveAsAdvice(FileKind kind, std::string_view name);

// A workbook that cannot be read or written: a damaged archive, XML that is not
// well-formed, a missing part, a worksheet that does not exist, a text too long
// for a cell. `what()` is one complete line naming the file.
class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of one worksheet of an .xlsx workbook, top to bottom. Rows the
// sheet skips come out as rows without cells, and cells it skips within a row
// as Empty cells, so a cell keeps its row and column; RowNumber is the sheet's
// own row number. Texts (shared, inline, formula results), booleans (TRUE,
// FALSE) and errors (#N/A) come out as Text; numbers as Number with their
// digits as stored ("41.75", "4.5E-2"), whatever format shows them (percent,
// thousands); a number whose cell's format shows a date or a time of day as
// Date, in ISO 8601 form, counted in the workbook's date system (1900, with
// its leap day 1900-02-29, or 1904) and rounded to the millisecond; a
// formula without a computed value as Uncomputed; cells without a value as
// Empty. A duration ("[h]:mm:ss") is a Number.
class XlsxSource : public RowSource {
public:
    // Reads the worksheet named `sheet` (an exact match, or else the one sheet
    // whose name is `sheet` in another letter case, as spreadsheet programs
    // take sheet names), or the first worksheet when `sheet` is
    // empty, from the workbook open in binary mode on `file` (seekable; see
    // DetectFileKind). The caller keeps the file open for the life of the
    // source and closes it; opening it is the caller's, so that paths in any
    // script work on every system. `name` names the file in messages as they should read it
    // ("'bom.xlsx'", "standard input"). Throws XlsxError, and for a sheet that does not exist says
    // which ones do; two sheets that both match only without regard to letter case are an error
    // that names them.
    XlsxSource(std::FILE* file, std::string name, const std::string& sheet = {});
    ~XlsxSource() override;
    XlsxSource(const XlsxSource&) = delete;
    XlsxSource& operator=(const XlsxSource&) = delete;

    // Throws XlsxError on a damaged worksheet.
    bool Next(std::vector<Cell>& cells) override;
    long RowNumber() const override;

    // The names of the workbook's worksheets, in the workbook's order.
    const std::vector<std::string>& SheetNames() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes one worksheet of a new .xlsx workbook. Texts become text cells, never
// formulas ("=1+1" stays a text); Number cells become number cells when their
// text is a finite number in C notation, else text cells; Date cells become
// dates shown as yyyy-mm-dd, yyyy-mm-dd hh:mm:ss or hh:mm:ss as their text has
// them (a text that is no such date stays a text); an Uncomputed cell becomes
// its formula again, with no value, for a spreadsheet program to compute;
// Empty cells are left out. A Header row is bold, and the first one is frozen:
// the rows down to it stay in view when scrolling. The process's locale plays
// no part in the numbers written.
//
// `path` is UTF-8 on every system. On Windows the MinGW build of libxlsxwriter
// this project makes turns it into a wide path itself (see
// scripts/lib/mingw-deps.sh), so the caller passes UTF-8 there too. Nothing is
// written to `path` before Finish; a sink destroyed without Finish leaves no
// file behind. Writing to a temporary name beside the target and renaming it
// afterwards is the caller's; the library does not care about the name's
// extension.
class XlsxSink : public RowSink {
public:
    // `sheet` names the worksheet ("Sheet1" when empty). Throws XlsxError.
    explicit XlsxSink(std::string path, const std::string& sheet = {});
    ~XlsxSink() override;
    XlsxSink(const XlsxSink&) = delete;
    XlsxSink& operator=(const XlsxSink&) = delete;

    // Add and EndRow throw XlsxError for a row or a column past the sheet's
    // limits (1,048,576 rows, 16,384 columns) and for a text longer than a
    // cell takes (32,767 characters).
    void Add(const Cell& cell) override;
    void EndRow(RowStyle style = RowStyle::Plain) override;
    // Writes the workbook; throws XlsxError with the library's reason.
    void Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace skarvel::cli
