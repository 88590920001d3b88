// SPDX-License-Identifier: MIT
// Workbooks in and out: telling files apart by content, reading worksheets
// written by openpyxl and LibreOffice (tests/cli/xlsx/make-fixtures.py made
// them), refusing damaged ones with a clear message, and reading back what
// XlsxSink wrote.

#include "cli/csv_rows.h"
#include "cli/xlsx.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using skarvel::cli::Cell;
using skarvel::cli::FileKind;
using skarvel::cli::RowStyle;
using skarvel::cli::XlsxError;
using skarvel::cli::XlsxSink;
using skarvel::cli::XlsxSource;

const std::string kFixtures = SKARVEL_XLSX_FIXTURE_DIR;

// A file open for reading, closed at the end of the scope.
class File {
public:
    explicit File(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
        if (file_ == nullptr) {
            throw std::runtime_error("cannot open " + path);
        }
    }
    ~File() { std::fclose(file_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
};

// A row as one line: numbers as #digits, texts in quotes, dates as @ISO,
// formulas without a value as =formula, empty cells as _, separated by |; led
// by the row number.
std::string Render(long number, const std::vector<Cell>& cells) {
    std::string line = std::to_string(number) + ":";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        line += i == 0 ? " " : "|";
        switch (cells[i].kind) {
        case Cell::Kind::Empty:
            line += "_";
            break;
        case Cell::Kind::Number:
            line += "#" + std::string(cells[i].text);
            break;
        case Cell::Kind::Text:
            line += "\"" + std::string(cells[i].text) + "\"";
            break;
        case Cell::Kind::Date:
            line += "@" + std::string(cells[i].text);
            break;
        case Cell::Kind::Uncomputed:
            line += "=" + std::string(cells[i].text);
            break;
        }
    }
    return line;
}

std::vector<std::string> ReadSheet(const std::string& path, const std::string& sheet = {}) {
    File file(path);
    XlsxSource source(file.get(), "'" + path + "'", sheet);
    std::vector<std::string> rows;
    std::vector<Cell> cells;
    while (source.Next(cells)) {
        rows.push_back(Render(source.RowNumber(), cells));
    }
    return rows;
}

// ---------------------------------------------------------------------------

struct KindCase {
    const char* file;
    FileKind kind;
};

class FileKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(FileKindTest, ToldByContent) {
    File file(kFixtures + "/" + GetParam().file);
    EXPECT_EQ(skarvel::cli::DetectFileKind(file.get()), GetParam().kind);
    // The file is left at its start for whoever reads it next.
    EXPECT_EQ(std::ftell(file.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FileKindTest,
                         testing::Values(KindCase{"openpyxl.xlsx", FileKind::Xlsx},
                                         KindCase{"libreoffice.xlsx", FileKind::Xlsx},
                                         KindCase{"libreoffice.ods", FileKind::Ods},
                                         KindCase{"libreoffice.xls", FileKind::Xls},
                                         KindCase{"broken-truncated.xlsx", FileKind::BrokenZip},
                                         KindCase{"broken-no-workbook.xlsx", FileKind::OtherZip},
                                         KindCase{"make-fixtures.py", FileKind::Text}));

TEST(FileKind, FromFirstBytes) {
    using skarvel::cli::KindFromHead;
    EXPECT_EQ(KindFromHead("L,D,dp,Ph,Fa0\n"), FileKind::Text);
    EXPECT_EQ(KindFromHead(""), FileKind::Text);
    EXPECT_EQ(KindFromHead("PK\x03\x04\x14\x00"), FileKind::OtherZip);
    EXPECT_EQ(KindFromHead("%PDF-1.7"), FileKind::Binary);
    EXPECT_EQ(KindFromHead("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"), FileKind::Xls);
}

TEST(FileKind, AdviceNamesTheFileAndWhatToSaveItAs) {
    using skarvel::cli::SaveAsAdvice;
    EXPECT_EQ(SaveAsAdvice(FileKind::Ods, "'bom.ods'"),
              "'bom.ods' is an OpenDocument spreadsheet; save it as .xlsx or CSV");
    EXPECT_EQ(SaveAsAdvice(FileKind::Text, "bom.csv"), "");
    EXPECT_EQ(SaveAsAdvice(FileKind::Xlsx, "bom.xlsx"), "");
    for (FileKind kind : {FileKind::Xlsb, FileKind::Ods, FileKind::OtherOdf, FileKind::Xls,
                          FileKind::OtherZip, FileKind::BrokenZip, FileKind::Binary}) {
        const std::string advice = SaveAsAdvice(kind, "'x.bin'");
        EXPECT_EQ(advice.rfind("'x.bin' ", 0), 0u) << advice;
        EXPECT_NE(advice.find(".xlsx or CSV"), std::string::npos) << advice;
    }
}

// ---------------------------------------------------------------------------

struct SheetCase {
    const char* name;
    const char* file;
    const char* sheet;
    std::vector<std::string> rows;
};

class SheetTest : public testing::TestWithParam<SheetCase> {};

TEST_P(SheetTest, RowsComeOutWhereTheSheetHasThem) {
    EXPECT_EQ(ReadSheet(kFixtures + "/" + GetParam().file, GetParam().sheet), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SheetTest,
    testing::Values(
        // Inline strings; row 2 and row 6 left out; column E left out of row
        // 5; a formula without a computed value; a boolean; a date; "=1+1" as text.
        SheetCase{"openpyxl",
                  "openpyxl.xlsx",
                  "",
                  {
                      R"(1: "Ball screws, line 4")",
                      "2:",
                      R"x(3: "Pos"|"Part"|"L [mm]"|"D"|"dp"|"Ph"|"Fa0 (N)"|"Note")x",
                      R"(4: #1|"BS-40-10"|#1300|#40|#41.75|#10|#3000|"  spaced  ")",
                      R"(5: #2|"BS-16-05"|#250|#16|_|#5|#500)",
                      "6:",
                      R"(7: #3|"丝杠 25"|=C4*2|#1e-05|"TRUE"|@2026-12-16|"=1+1")",
                  }},
        SheetCase{
            "openpyxl_second_sheet", "openpyxl.xlsx", "Notes", {R"(1: "second sheet")", "2: _|#7"}},
        // Dates by their cells' number formats; a date where a length belongs.
        SheetCase{"dates_in_a_table",
                  "dates.xlsx",
                  "",
                  {
                      R"(1: "Pos"|"L"|"D"|"dp"|"Ph"|"Fa0"|"Delivered")",
                      R"(2: #1|#1300|#40|#41.75|#10|#3000|@2024-03-15 00:00:00)",
                      R"(3: #2|@2024-03-15|#40|#41.75|#10|#3000|@2024-03-15 08:30:00)",
                  }},
        // Each format shows the value beside its name. Durations, and formats
        // whose letters are quoted, escaped or colours, are numbers; serial 60
        // is the leap day of 1900 that spreadsheets count; values round to
        // the millisecond, and a time shows where the value has one.
        SheetCase{"date_formats",
                  "dates.xlsx",
                  "Formats",
                  {
                      R"(1: "built-in 14"|@2024-03-15)",
                      R"(2: "built-in 22"|@2024-03-15 08:30:00)",
                      R"(3: "built-in 18"|@18:00:00)",
                      R"(4: "built-in 45"|@00:12:30)",
                      R"(5: "built-in 46 is a duration"|#1.5)",
                      R"(6: "custom"|@2024-03-15)",
                      R"(7: "custom, colour and locale"|@2024-03-15)",
                      R"(8: "East Asian, built-in 31"|@2024-03-15)",
                      R"(9: "quoted and escaped letters"|#12.5)",
                      R"(10: "colour"|#-3.25)",
                      R"(11: "percent"|#0.125)",
                      R"(12: "thousands"|#1234567.891)",
                      R"(13: "elapsed minutes"|#90)",
                      R"(14: "day before the leap day"|@1900-02-28)",
                      R"(15: "the leap day 1900 never had"|@1900-02-29)",
                      R"(16: "day after it"|@1900-03-01)",
                      R"(17: "a time in a date format"|@2024-03-15 12:00:00)",
                      R"(18: "rounds to the next day"|@2024-03-16 00:00:00)",
                      R"(19: "milliseconds"|@2024-03-15 08:30:00.250)",
                      R"(20: "day 0 of 1900"|@00:00:00)",
                      R"(21: "negative"|#-1)",
                      R"(22: "past 9999"|#3000000)",
                  }},
        // Dates a library stored as ISO 8601 texts.
        SheetCase{"dates_as_iso_texts",
                  "dates-iso.xlsx",
                  "",
                  {R"(1: @2024-03-15|@2024-03-15 08:30:00.250|@06:00:00|"15.03.2024")"}},
        // Day 0 is 1904-01-01, a day like any other.
        SheetCase{"dates_from_1904",
                  "dates-1904.xlsx",
                  "",
                  {"1: @2024-03-15", "2: @2024-03-15 08:30:00", "3: @1904-01-01", "4: @06:00:00"}},
        // Shared strings, a rich text of two runs, formula results (number,
        // text, error), a line break inside a cell, a repeated text.
        SheetCase{"libreoffice",
                  "libreoffice.xlsx",
                  "",
                  {
                      R"(1: "L"|"D"|"dp"|"Ph"|"Fa0"|"Description")",
                      R"(2: #1300|#40|#41.75|#10|#3000|"Ball screw")",
                      "3: #2600|\"D40\"|\"#N/A\"|#1|\"first line\nsecond line\"|\"D40\"",
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XlsxSource, AMissingSheetIsNamedWithTheOnesThatExist) {
    try {
        ReadSheet(kFixtures + "/openpyxl.xlsx", "Parts");
        FAIL() << "no error";
    } catch (const XlsxError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "has no worksheet named 'Parts'; its worksheets are 'BOM', 'Notes'"),
                  std::string::npos)
            << e.what();
    }
}

// Sheet names match as spreadsheet programs match them, without regard to
// letter case, an exact match first.
struct SheetNameCase {
    const char* wanted;
    const char* firstCell;
};

class SheetNameTest : public testing::TestWithParam<SheetNameCase> {};

TEST_P(SheetNameTest, FindsTheSheetWhateverTheLetterCase) {
    const auto rows = ReadSheet(kFixtures + "/sheet-names.xlsx", GetParam().wanted);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), std::string("1: \"") + GetParam().firstCell + "\"");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SheetNameTest,
                         testing::Values(SheetNameCase{"BOM", "upper"}, SheetNameCase{"bom", "bom"},
                                         SheetNameCase{"NOTES", "Notes"},
                                         SheetNameCase{"notes", "Notes"},
                                         SheetNameCase{"STÜCKLISTE", "Stückliste"},
                                         SheetNameCase{"stückliste", "Stückliste"}));

TEST(XlsxSource, SheetNamesThatDifferOnlyInLetterCaseAreAmbiguous) {
    try {
        ReadSheet(kFixtures + "/sheet-names.xlsx", "Bom");
        FAIL() << "no error";
    } catch (const XlsxError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "has more than one worksheet named 'Bom' when letter case is ignored ('BOM', "
                      "'bom'); give --sheet the name exactly as it is written"),
                  std::string::npos)
            << e.what();
    }
}

struct BrokenCase {
    const char* file;
    const char* message; // a part of the error message
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.file;
}

class BrokenTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTest, StopsWithAClearError) {
    const std::string path = kFixtures + "/" + GetParam().file;
    try {
        ReadSheet(path);
        FAIL() << "no error";
    } catch (const XlsxError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("'" + path + "' cannot be read as a workbook: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenTest,
    testing::Values(BrokenCase{"broken-truncated.xlsx", "not a ZIP archive, or a damaged one"},
                    BrokenCase{"broken-no-workbook.xlsx", "it has no part xl/workbook.xml"},
                    BrokenCase{"broken-xml.xlsx",
                               "xl/worksheets/sheet1.xml: not well-formed XML (line 1"},
                    BrokenCase{"broken-row-order.xlsx", "row 2 comes after row 4"},
                    BrokenCase{"broken-doctype.xlsx", "a document type declaration is not allowed"},
                    BrokenCase{"libreoffice.ods", "it has no part xl/workbook.xml"},
                    BrokenCase{"libreoffice.xls", "not a ZIP archive"}));

// ---------------------------------------------------------------------------

// A path in the system's temporary folder, removed at the end of the scope.
class TempPath {
public:
    explicit TempPath(const std::string& name)
        : path_((std::filesystem::temp_directory_path() /
                 ("skarvel-xlsx-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
                  name))
                    .string()) {}
    ~TempPath() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::string& str() const { return path_; }

private:
    std::string path_;
};

void AddRow(XlsxSink& sink, const std::vector<Cell>& cells, RowStyle style = RowStyle::Plain) {
    for (const Cell& cell : cells) {
        sink.Add(cell);
    }
    sink.EndRow(style);
}

// The process runs in the user's locale; a decimal comma there must neither
// change how number texts are read nor how the workbook stores them.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() : old_(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                return;
            }
        }
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, old_.c_str()); }
    // Whether the locale is there (scripts/install-deps.sh makes it).
    static bool Active() { return std::localeconv()->decimal_point[0] == ','; }

private:
    std::string old_;
};

TEST(XlsxSink, WhatItWritesReadsBack) {
    using Kind = Cell::Kind;
    TempPath out("roundtrip.xlsx");
    {
        DecimalCommaLocale locale;
        if (!DecimalCommaLocale::Active()) {
            GTEST_SKIP() << "no locale with a decimal comma on this machine";
        }
        XlsxSink sink(out.str(), "Results");
        AddRow(sink, {{Kind::Text, "Ball screws"}});
        AddRow(sink, {});
        AddRow(sink, {{Kind::Text, "L [mm]"}, {Kind::Text, "Note"}, {Kind::Text, "T"}},
               RowStyle::Header);
        AddRow(sink, {{Kind::Number, "15.625"},
                      {Kind::Text, "=1+1"},
                      {Kind::Empty, ""},
                      {Kind::Number, "-1e-3"},
                      {Kind::Text, "12"}});
        // Number texts that are no finite C number stay texts, never a wrong value.
        AddRow(sink, {{Kind::Number, "41,75"}, {Kind::Number, "1e999"}, {Kind::Number, ""}});
        // Characters XML cannot hold as they are, and a line break.
        AddRow(sink, {{Kind::Text, "a\x01b"}, {Kind::Text, "first\nsecond"}});
        // Dates and times stay dates; a formula without a value is kept as a
        // formula for a spreadsheet to compute, its value still unknown; a
        // date text that is no date (a day that does not exist, one before
        // 1900, another form) stays a text.
        AddRow(sink, {{Kind::Date, "2024-03-15"},
                      {Kind::Uncomputed, "A4*2"},
                      {Kind::Date, "2024-03-15 08:30:00"},
                      {Kind::Date, "08:30:00.250"},
                      {Kind::Date, "1900-02-29"}});
        AddRow(sink, {{Kind::Date, "2024-13-01"},
                      {Kind::Date, "2023-02-29"},
                      {Kind::Date, "1899-12-31"},
                      {Kind::Date, "8:30"}});
        sink.Finish();
    }
    const std::vector<std::string> expected = {
        R"(1: "Ball screws")",
        "2:",
        R"(3: "L [mm]"|"Note"|"T")",
        R"(4: #15.625|"=1+1"|_|#-0.001|"12")",
        R"(5: "41,75"|"1e999")",
        "6: \"a\x01b\"|\"first\nsecond\"",
        R"(7: @2024-03-15|_|@2024-03-15 08:30:00|@08:30:00.250|@1900-02-29)",
        R"(8: "2024-13-01"|"2023-02-29"|"1899-12-31"|"8:30")",
    };
    EXPECT_EQ(ReadSheet(out.str(), "Results"), expected);
}

// A CSV field becomes a number cell only when it is a plain decimal number,
// so that part numbers, codes and texts reach the workbook as they were.
struct PlainDecimalCase {
    const char* text;
    char separator;
    bool plain;
};

class PlainDecimalTest : public testing::TestWithParam<PlainDecimalCase> {};

TEST_P(PlainDecimalTest, OnlyPlainDecimalsAreNumbers) {
    EXPECT_EQ(skarvel::cli::PlainDecimal(GetParam().text, GetParam().separator), GetParam().plain)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Csv, PlainDecimalTest,
    testing::Values(PlainDecimalCase{"1300", '.', true}, PlainDecimalCase{"41.75", '.', true},
                    PlainDecimalCase{"-2.5", '.', true}, PlainDecimalCase{"+5", '.', true},
                    PlainDecimalCase{"0", '.', true}, PlainDecimalCase{"0.05", '.', true},
                    PlainDecimalCase{"41,75", ',', true}, PlainDecimalCase{"41,75", '.', false},
                    PlainDecimalCase{"41.75", ',', false}, PlainDecimalCase{"1.300,5", ',', false},
                    PlainDecimalCase{"0012", '.', false}, PlainDecimalCase{"1e3", '.', false},
                    PlainDecimalCase{".5", '.', false}, PlainDecimalCase{"5.", '.', false},
                    PlainDecimalCase{" 7", '.', false}, PlainDecimalCase{"7 ", '.', false},
                    PlainDecimalCase{"-", '.', false}, PlainDecimalCase{"", '.', false},
                    PlainDecimalCase{"1.2.3", '.', false}, PlainDecimalCase{"0x1F", '.', false},
                    // 15 significant digits fit a spreadsheet's number; more
                    // are an article number, not a quantity.
                    PlainDecimalCase{"123456789012345", '.', true},
                    PlainDecimalCase{"0.000123456789012345", '.', true},
                    PlainDecimalCase{"1234567890.1234500", '.', true},
                    PlainDecimalCase{"1234567890123456", '.', false},
                    PlainDecimalCase{"4006381333931.123", '.', false}));

TEST(XlsxSink, NothingIsWrittenWithoutFinish) {
    TempPath out("abandoned.xlsx");
    {
        XlsxSink sink(out.str());
        AddRow(sink, {{Cell::Kind::Text, "L"}});
    }
    EXPECT_FALSE(std::filesystem::exists(out.str()));
}

// The path is UTF-8 on every system; on Windows the file must get its name in
// full, not as the ANSI code page would spell it.
TEST(XlsxSink, APathBeyondAsciiIsWrittenAsNamed) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / std::filesystem::path(u8"Prüfung 丝杠.xlsx");
    const std::u8string utf8 = path.u8string();
    {
        XlsxSink sink(std::string(utf8.begin(), utf8.end()));
        AddRow(sink, {{Cell::Kind::Number, "1300"}});
        sink.Finish();
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

TEST(XlsxSink, TooLongATextIsAnError) {
    TempPath out("long.xlsx");
    XlsxSink sink(out.str());
    const std::string text(40000, 'x');
    sink.Add({Cell::Kind::Text, text});
    try {
        sink.EndRow();
        FAIL() << "no error";
    } catch (const XlsxError& e) {
        EXPECT_NE(std::string(e.what()).find("row 1, column 1: a text longer than 32,767"),
                  std::string::npos)
            << e.what();
    }
}

// Said once, in the program's words: the library's own "[ERROR] ..." line
// never reaches standard error.
TEST(XlsxSink, AnUnwritableFolderIsReportedAtFinish) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "no-such-folder" / "x.xlsx").string();
    XlsxSink sink(path);
    AddRow(sink, {{Cell::Kind::Text, "L"}});
    testing::internal::CaptureStderr();
    try {
        sink.Finish();
        ADD_FAILURE() << "no error";
    } catch (const XlsxError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("cannot write '" + path + "': ")) << e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
