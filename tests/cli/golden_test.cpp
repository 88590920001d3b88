// SPDX-License-Identifier: MIT
// Drives the real skarvel-calc binary: golden input and output files, exit
// statuses and diagnostics, each case once under the C locale and once under a
// locale whose decimal separator is ",", where every text must be the same.

#include "process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

using skarvel::testing::RunProcess;

// The macro comes from the build, not from this file, and must expand to something a std::string
// can be built from, such as a quoted path. RunProcess gets it as the first element of the
// argument vector.
const std::string kBinary = SKARVEL_CALC_PATH;
// No trailing slash is needed, since the code adds "/" itself. The test opens files below this
// folder and also hands the path to the child inside arguments, so it has to mean the same folder
// to both processes; an absolute path does.
const std::string kGoldenDir = SKARVEL_GOLDEN_DIR;

// A locale that writes numbers with a decimal comma.
constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Returns the whole file as bytes. Names are relative to the golden folder and may climb out of
// it: "../fixtures/zh.err.txt" reaches a folder beside it. A file that cannot be opened is
// reported as a test failure and comes back as an empty string, so the caller goes on and its own
// comparison may fail as well.
std::string ReadGolden(const std::string& name) {
    // Binary mode keeps line ends and byte order marks as they are on disk. The comparisons are
    // byte for byte, so a translated CR LF would hide a difference or invent one.
    std::ifstream in(kGoldenDir + "/" + name, std::ios::binary);
    // This has to be an EXPECT: the ASSERT macros leave the function with a plain return, which
    // does not compile in a function that returns a string.
    EXPECT_TRUE(in.good()) << "missing golden file " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether `name` is installed and really uses "," as its decimal separator.
bool HasCommaDecimalLocale(const char* name) {
    // With a null name setlocale changes nothing and reports the current setting. The result is
    // copied into a string because the next setlocale call may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // setlocale gives null when the locale is not installed, and the && then stops before
    // localeconv, which would still describe the previous locale. The second half catches a locale
    // that is there under this name but has another decimal separator. The separator becomes a
    // std::string so that the text is compared, not the pointers.
    const bool ok = std::setlocale(LC_ALL, name) != nullptr &&
                    std::string(std::localeconv()->decimal_point) == ",";
    // The setting is process-wide, so it is put back before returning, whatever the outcome;
    // otherwise the rest of the test program would go on formatting with a decimal comma. After a
    // failed switch nothing has changed and this call just sets the same locale again. The child
    // is not affected either way: it is given its locale through LC_ALL.
    std::setlocale(LC_ALL, saved.c_str());
    return ok;
}

// One run of the program and what it must leave behind. This must stay an aggregate, because
// kCases fills it with designated initializers, and those must follow the order of the fields
// here: moving a field means moving it in the rows too. A field left out keeps its default, and
// the defaults are expectations as well: no outFile and no outText demands an empty standard
// output, no status demands 0, and no error field demands an empty standard error.
struct GoldenCase {
    // Becomes part of the test's name and of its scratch folder's name. It therefore has to be
    // unique in the table and made of ASCII letters, digits and underscores, which is what
    // GoogleTest accepts in a parameter name.
    const char* name;
    // Written as the shell would pass them, without the program itself, which the test puts in
    // front. "{golden}" may be part of a longer argument, while "{out}" must be a whole argument
    // of its own.
    std::vector<std::string> args;   // "{golden}" stands for the golden directory
    const char* stdinFile = nullptr; // golden file on standard input; none when null
    // Takes precedence over outText when both are given. Files are used for the longer outputs and
    // for those whose exact bytes matter, such as a byte order mark.
    const char* outFile = nullptr;   // golden file holding the exact standard output
    const char* outText = "";        // the exact standard output when outFile is null
    // In the table 0 goes with complete results, 1 with a run in which a row or the one screw
    // failed although the rest was processed, and 2 with an input or a command line that is
    // refused as a whole. An input can also be refused late: csv_unterminated_quote expects 2
    // together with rows already written to standard output.
    int status = 0;
    // Consulted just when errFile is null. With errContains set it must not be left empty, since
    // an empty text is found in any string and the check would prove nothing.
    const char* errText = ""; // standard error: exactly this, or containing it (errContains)
    bool errContains = false;
    // Takes precedence over errText and errContains, so a row that sets it needs neither.
    const char* errFile = nullptr; // golden file holding the exact standard error, if not null
    // "{out}" in args stands for a fresh .csv path: the golden file it must
    // hold afterwards, or, when null, it must not exist afterwards.
    const char* writtenFile = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// GoldenCase. Without it a failure message would show the parameter as a dump of the struct's raw
// bytes instead of the case's name.
void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

// Many expected figures can be checked by hand. For 1300 40 41.75 10 3000, L/D is 1300 / 40 =
// 32.5. C7's rate of 40% around 865 N.mm gives 519 to 1211 N.mm, shown as 0.52 and 1.21 N.m. Row
// numbers in messages count the header: in csv_class_option_not_offered the second and fourth of
// the four screws fail, and they are reported as rows 3 and 5. A new row here needs no other
// registration, since the instantiation below takes the whole array.
const GoldenCase kCases[] = {
    // Batch mode: computed files.
    {.name = "csv_default",
     .args = {"--csv"},
     .stdinFile = "default.in.csv",
     .outFile = "default.out.csv"},
    {.name = "csv_default_named_file",
     .args = {"--csv", "{golden}/default.in.csv"},
     .outFile = "default.out.csv"},
    {.name = "csv_default_dash_is_stdin",
     .args = {"--csv", "-"},
     .stdinFile = "default.in.csv",
     .outFile = "default.out.csv"},
    {.name = "csv_table_boundaries",
     .args = {"--csv"},
     .stdinFile = "boundaries.in.csv",
     .outFile = "boundaries.out.csv"},
    {.name = "csv_unusable_groups",
     .args = {"--csv"},
     .stdinFile = "unusable.in.csv",
     .outFile = "unusable.out.csv",
     .status = 1,
     .errFile = "unusable.err.txt"},
    {.name = "csv_failures",
     .args = {"--csv"},
     .stdinFile = "failures.in.csv",
     .outFile = "failures.out.csv",
     .status = 1,
     .errFile = "failures.err.txt"},
    {.name = "csv_bom_crlf_reordered_extra_columns",
     .args = {"--csv"},
     .stdinFile = "layout.in.csv",
     .outFile = "layout.out.csv"},
    {.name = "csv_quoting",
     .args = {"--csv"},
     .stdinFile = "quoting.in.csv",
     .outFile = "quoting.out.csv",
     .status = 1,
     .errFile = "quoting.err.txt"},

    // Batch mode: malformed records become rows with an error, and the batch
    // goes on.
    {.name = "csv_stray_quote",
     .args = {"--csv"},
     .stdinFile = "stray-quote.in.csv",
     .outFile = "stray-quote.out.csv",
     .status = 1,
     .errFile = "stray-quote.err.txt"},
    {.name = "csv_text_after_quote",
     .args = {"--csv"},
     .stdinFile = "text-after-quote.in.csv",
     .outFile = "text-after-quote.out.csv",
     .status = 1,
     .errFile = "text-after-quote.err.txt"},
    {.name = "csv_short_record",
     .args = {"--csv"},
     .stdinFile = "short-record.in.csv",
     .outFile = "short-record.out.csv",
     .status = 1,
     .errFile = "short-record.err.txt"},
    {.name = "csv_long_record",
     .args = {"--csv"},
     .stdinFile = "long-record.in.csv",
     .outFile = "long-record.out.csv",
     .status = 1,
     .errFile = "long-record.err.txt"},
    {.name = "csv_many_failures_listed_up_to_a_limit",
     .args = {"--csv"},
     .stdinFile = "many-failures.in.csv",
     .outFile = "many-failures.out.csv",
     .status = 1,
     .errFile = "many-failures.err.txt"},
    {.name = "csv_formula_texts_get_an_apostrophe",
     .args = {"--csv"},
     .stdinFile = "formula.in.csv",
     .outFile = "formula.out.csv",
     .status = 1,
     .errFile = "formula.err.txt"},

    // Batch mode: the files spreadsheets and editors write.
    {.name = "csv_semicolons",
     .args = {"--csv"},
     .stdinFile = "semicolon.in.csv",
     .outFile = "semicolon.out.csv",
     .status = 1,
     .errFile = "semicolon.err.txt"},
    {.name = "csv_tabs",
     .args = {"--csv"},
     .stdinFile = "tab.in.csv",
     .outFile = "tab.out.csv",
     .status = 1,
     .errFile = "tab.err.txt"},
    {.name = "csv_header_spaces_and_case",
     .args = {"--csv"},
     .stdinFile = "header-spaces-case.in.csv",
     .outFile = "header-spaces-case.out.csv",
     .status = 1,
     .errFile = "header-spaces-case.err.txt"},
    {.name = "csv_utf8_with_mark",
     .args = {"--csv"},
     .stdinFile = "utf8-bom.in.csv",
     .outFile = "utf8-bom.out.csv",
     .status = 1,
     .errFile = "utf8-bom.err.txt"},
    {.name = "csv_utf16_little_endian",
     .args = {"--csv"},
     .stdinFile = "utf16le.in.csv",
     .outFile = "utf8-bom.out.csv",
     .status = 1,
     .errFile = "utf8-bom.err.txt"},
    {.name = "csv_utf16_big_endian",
     .args = {"--csv", "{golden}/utf16be.in.csv"},
     .outFile = "utf8-bom.out.csv",
     .status = 1,
     .errFile = "utf8-bom.err.txt"},
    {.name = "csv_delimiter_tie_is_an_error",
     .args = {"--csv"},
     .stdinFile = "forced-semicolon.in.csv",
     .status = 2,
     .errText = "skarvel-calc: row 1: the header line holds as many commas as semicolons; name "
                "the field separator with --delimiter\n"},
    {.name = "csv_delimiter_forced",
     .args = {"--csv", "-", "--delimiter", ";"},
     .stdinFile = "forced-semicolon.in.csv",
     .outFile = "forced-semicolon.out.csv"},
    {.name = "csv_delimiter_forced_by_name",
     .args = {"--delimiter", "semicolon", "--csv"},
     .stdinFile = "forced-semicolon.in.csv",
     .outFile = "forced-semicolon.out.csv"},
    {.name = "csv_delimiter_forced_wrong",
     .args = {"--csv", "--delimiter", "tab"},
     .stdinFile = "default.in.csv",
     .status = 2,
     .errText = "skarvel-calc: no header: none of the 2 rows names all five columns L, D, dp, Ph "
                "and Fa0\n"
                "skarvel-calc: row 1 is the header when its fields are separated by commas: read "
                "it with --delimiter comma\n"},

    // Batch mode: classes and plain numbers.
    {.name = "csv_class_option",
     .args = {"--csv", "--class", "C3"},
     .stdinFile = "class-option.in.csv",
     .outFile = "class-option.out.csv"},
    {.name = "csv_class_option_not_offered",
     .args = {"--csv", "--class", "c0", "{golden}/class-option.in.csv"},
     .outText = "L,D,dp,Ph,Fa0,ld_ratio,standard_torque,classes,C0_rate,C0_nm,C0_kgfcm,error\n"
                "1300,40,41.75,10,3000,32.5,865 N.mm,C0 C1 C3 C5 C7,\u00B120%,0.69~1.04 N.m,"
                "7.05~10.58 Kgf.cm,\n"
                "5000,50,41.75,10,17372.4,100,5007 N.mm,C3 C5 C7,,,,"
                "class C0 is not offered for this screw\n"
                "1300,40,41.75,10,1000,32.5,288 N.mm,C0 C1 C3 C5,\u00B130%,0.2~0.37 N.m,"
                "2.06~3.82 Kgf.cm,\n"
                "1300,40,41.75,10,27758.5,32.5,8000 N.mm,C1 C3 C5 C7,,,,"
                "class C0 is not offered for this screw\n",
     .status = 1,
     .errText = "skarvel-calc: row 3: class C0 is not offered for this screw\n"
                "skarvel-calc: row 5: class C0 is not offered for this screw\n"
                "skarvel-calc: 2 of 4 rows failed\n"},
    {.name = "csv_class_column",
     .args = {"--csv"},
     .stdinFile = "class-column.in.csv",
     .outFile = "class-column.out.csv",
     .status = 1,
     .errFile = "class-column.err.txt"},
    {.name = "csv_class_column_option_fills_empty_cells_numbers",
     .args = {"--csv", "--class", "C5", "--numbers"},
     .stdinFile = "class-column.in.csv",
     .outFile = "class-column-numbers.out.csv",
     .status = 1,
     .errFile = "class-column-numbers.err.txt"},
    {.name = "csv_numbers",
     .args = {"--csv", "--numbers"},
     .stdinFile = "boundaries.in.csv",
     .outFile = "boundaries-numbers.out.csv"},
    {.name = "csv_numbers_unusable_groups",
     .args = {"--numbers", "--csv"},
     .stdinFile = "unusable.in.csv",
     .outFile = "unusable-numbers.out.csv",
     .status = 1,
     .errFile = "unusable.err.txt"},
    {.name = "csv_numbers_one_class",
     .args = {"--csv", "--numbers", "--class", "C7"},
     .stdinFile = "default.in.csv",
     .outText = "L,D,dp,Ph,Fa0,ld_ratio,standard_torque,classes,C7_rate,C7_nm_low,C7_nm_high,"
                "C7_kgfcm_low,C7_kgfcm_high,error\n"
                "1300,40,41.75,10,3000,32.5,865,C0 C1 C3 C5 C7,40,0.52,1.21,5.29,12.34,\n"},

    // Batch mode: numbers with thousands separators, read where they can only
    // be one number and refused with both readings where they could be two.
    {.name = "csv_thousands_separators",
     .args = {"--csv", "{golden}/thousands.in.csv"},
     .outFile = "thousands.out.csv",
     .status = 1,
     .errFile = "thousands.err.txt"},
    {.name = "csv_thousands_separators_decimal_comma",
     .args = {"--csv", "{golden}/thousands.in.csv", "--decimal-comma"},
     .outFile = "thousands-comma.out.csv",
     .status = 1,
     .errFile = "thousands-comma.err.txt"},

    // The examples of --help, the manual page and the README.
    {.name = "example_semicolon_file",
     .args = {"--csv", "{golden}/example-semicolon.in.csv", "--class", "C3"},
     .outFile = "example-semicolon.out.csv",
     .status = 1,
     .errFile = "example-semicolon.err.txt"},
    {.name = "example_bom_decimal_comma_units_file_out",
     .args = {"check", "{golden}/example-bom.in.csv", "--decimal-comma", "--numbers", "--column",
              "class=Klasse", "-o", "{out}"},
     .outFile = nullptr,
     .writtenFile = "example-bom.out.csv"},
    {.name = "example_numbers",
     .args = {"--csv", "{golden}/example-numbers.in.csv", "--numbers", "--class", "C3"},
     .outFile = "example-numbers.out.csv"},

    // Batch mode: bills of materials as LibreOffice saves them
    // (tests/cli/fixtures/make-fixtures.sh): a title row and a blank row above
    // the header, the window's own labels or names with units, blank rows and
    // a cell with a line break among the screws. Every row comes out where it
    // was, rows counted as the spreadsheet shows them.
    {.name = "sheet_chinese_labels_utf8",
     .args = {"check", "{golden}/../fixtures/zh-utf8.csv"},
     .outFile = "../fixtures/zh-utf8.out.csv",
     .status = 1,
     .errFile = "../fixtures/zh.err.txt"},
    {.name = "sheet_chinese_gbk_refused_with_its_likely_encoding",
     .args = {"check", "{golden}/../fixtures/zh-gbk.csv", "-o", "{out}"},
     .status = 2,
     .errText = "skarvel-calc: line 1: not valid UTF-8 (byte 0xB9); the text is likely GB18030: "
                "read it with --encoding GB18030 (or the encoding it was saved in), or save the "
                "file as UTF-8\n"},
    {.name = "sheet_chinese_gbk_read_with_encoding_output_gets_a_mark",
     .args = {"check", "{golden}/../fixtures/zh-gbk.csv", "--encoding", "GBK"},
     .outFile = "../fixtures/zh-gbk.out.csv",
     .status = 1,
     .errFile = "../fixtures/zh.err.txt"},
    {.name = "sheet_chinese_utf16_tabs_blank_rows_with_class",
     .args = {"--csv", "{golden}/../fixtures/zh-utf16.csv", "--class", "C3"},
     .outFile = "../fixtures/zh-utf16.out.csv",
     .status = 1,
     .errFile = "../fixtures/zh.err.txt"},
    {.name = "sheet_german_windows_1252_refused",
     .args = {"check", "{golden}/../fixtures/de-1252.csv"},
     .status = 2,
     .errText = "skarvel-calc: line 1: not valid UTF-8 (byte 0xFC); the text is likely "
                "windows-1252: read it with --encoding windows-1252 (or the encoding it was saved "
                "in), or save the file as UTF-8\n"},
    {.name = "sheet_german_windows_1252_decimal_commas_to_a_file",
     .args = {"check", "{golden}/../fixtures/de-1252.csv", "--encoding", "windows-1252",
              "--decimal-comma", "--numbers", "--output", "{out}"},
     .status = 1,
     .errFile = "../fixtures/de.err.txt",
     .writtenFile = "../fixtures/de-1252.out.csv"},
    {.name = "sheet_german_decimal_commas_named_in_the_error",
     .args = {"check", "{golden}/../fixtures/de-utf8.csv", "--class", "C5", "--column",
              "class=Klasse"},
     .outFile = "../fixtures/de-utf8.out.csv",
     .status = 1,
     .errFile = "../fixtures/de-utf8.err.txt"},
    {.name = "column_named_on_the_command_line_short_rows",
     .args = {"check", "{golden}/column-map.in.csv", "--column", "L=Length", "--class", "C3"},
     .outFile = "column-map.out.csv",
     .status = 1,
     .errFile = "column-map.err.txt"},
    {.name = "result_names_kept_apart_from_input_names",
     .args = {"--csv", "{golden}/name-clash.in.csv", "--class", "C3"},
     .outFile = "name-clash.out.csv"},

    // Batch mode: files that are not CSV text, and output files.
    {.name = "zip_file_refused",
     .args = {"--csv"},
     .stdinFile = "zip.in.bin",
     .status = 2,
     .errText = "skarvel-calc: standard input is a damaged or incomplete ZIP archive (a workbook "
                "cut short?); save it again as .xlsx or CSV\n"},
    {.name = "old_xls_refused",
     .args = {"check", "{golden}/ole2.in.bin", "-o", "{out}"},
     .status = 2,
     .errText = "ole2.in.bin' is an Excel 97-2003 workbook (or one saved with a password); save it "
                "as .xlsx or CSV without a password\n",
     .errContains = true},
    {.name = "ods_refused_by_its_content",
     .args = {"check", "{golden}/../xlsx/libreoffice.ods"},
     .status = 2,
     .errText = "libreoffice.ods' is an OpenDocument spreadsheet; save it as .xlsx or CSV\n",
     .errContains = true},

    // Batch mode: workbooks.
    {.name = "workbook_first_sheet",
     .args = {"check", "{golden}/../xlsx/openpyxl.xlsx", "--class", "C3"},
     .outFile = "workbook.out.csv",
     .status = 1,
     .errText = "skarvel-calc: row 5, column dp: dp is empty, so there is no standard torque\n"
                "skarvel-calc: row 7, column L [mm]: cell C7 holds a formula without a computed "
                "value; opening the workbook in a spreadsheet program and saving it there "
                "computes it\n"
                "skarvel-calc: 2 of 3 rows failed\n"},
    {.name = "workbook_on_standard_input",
     .args = {"--csv", "--numbers", "--decimal-comma"},
     .stdinFile = "../xlsx/libreoffice.xlsx",
     .outFile = "workbook-stdin.out.csv",
     .status = 1,
     .errText = "skarvel-calc: row 3, column D: 'D40' is not a valid floating point value.\n"
                "skarvel-calc: 1 of 2 rows failed\n"},
    {.name = "workbook_sheet_missing",
     .args = {"check", "{golden}/../xlsx/openpyxl.xlsx", "--sheet", "Parts", "-o", "{out}"},
     .status = 2,
     .errText = "openpyxl.xlsx' has no worksheet named 'Parts'; its worksheets are 'BOM', "
                "'Notes'\n",
     .errContains = true},
    {.name = "output_file_left_out_when_the_input_is_unusable",
     .args = {"check", "{golden}/missing-column.in.csv", "-o", "{out}"},
     .status = 2,
     .errText = "skarvel-calc: no header: none of the 4 rows names all five columns L, D, dp, Ph "
                "and Fa0\n"
                "skarvel-calc: row 3 comes closest; it has no column 'Fa0' (its columns, separated "
                "by commas, are 'L', 'D', 'dp', 'Ph', 'Fa')\n"
                "skarvel-calc: if the header has Fa0 under another name, give it with --column "
                "Fa0=<name>\n"},
    {.name = "output_file_left_out_after_a_late_fatal_error",
     .args = {"check", "{golden}/unterminated.in.csv", "-o", "{out}"},
     .status = 2,
     .errText = "skarvel-calc: row 4: unterminated quoted field\n"},
    {.name = "output_format_from_the_name",
     .args = {"check", "{golden}/default.in.csv", "-o", "screws.txt"},
     .status = 2,
     .errText = "skarvel-calc: --output: 'screws.txt' names neither a .csv nor an .xlsx file; the "
                "name's ending chooses the format\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "sheet_of_a_csv_file",
     .args = {"check", "{golden}/default.in.csv", "--sheet", "Screws"},
     .status = 2,
     .errText = "skarvel-calc: --sheet: the input is CSV text, which has no sheets\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "check_and_csv_together",
     .args = {"check", "{golden}/default.in.csv", "--csv", "{golden}/default.in.csv"},
     .status = 2,
     .errText = "skarvel-calc: give either check FILE or --csv, not both\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "unknown_encoding",
     .args = {"check", "{golden}/default.in.csv", "--encoding", "klingon"},
     .status = 2,
     .errText = "skarvel-calc: --encoding: 'klingon' is not an encoding this system knows\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "column_named_twice",
     .args = {"check", "{golden}/default.in.csv", "--column", "L=Length", "--column", "L=Len"},
     .status = 2,
     .errText = "skarvel-calc: --column: column L is named twice (L=Length and L=Len)\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "two_columns_named_alike",
     .args = {"check", "{golden}/default.in.csv", "--column", "L=Length", "--column",
              "D=length [mm]"},
     .status = 2,
     .errText = "skarvel-calc: --column: L=Length and D=length [mm] name the same header column\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "column_named_as_another_column_is",
     .args = {"check", "{golden}/default.in.csv", "--column", "class=dp"},
     .status = 2,
     .errText = "skarvel-calc: --column: class=dp names the header column dp is read from; name "
                "dp's column too (--column dp=<name>)\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "column_map_of_no_input",
     .args = {"check", "{golden}/default.in.csv", "--column", "X=Length"},
     .status = 2,
     .errText = "skarvel-calc: --column: 'X=Length' is not C=NAME with C one of L, D, dp, Ph, "
                "Fa0 and class\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},

    // Batch mode: input that cannot be used as a whole.
    {.name = "csv_unterminated_quote",
     .args = {"--csv"},
     .stdinFile = "unterminated.in.csv",
     .outFile = "unterminated.out.csv",
     .status = 2,
     .errText = "skarvel-calc: row 4: unterminated quoted field\n"},
    {.name = "csv_not_utf8_stops_before_writing",
     .args = {"--csv"},
     .stdinFile = "latin1.in.csv",
     .status = 2,
     .errText = "skarvel-calc: line 5: not valid UTF-8 (byte 0xDF); the text is likely "
                "windows-1252: read it with --encoding windows-1252 (or the encoding it was saved "
                "in), or save the file as UTF-8\n"},
    {.name = "csv_not_utf8_read_in_the_named_encoding",
     .args = {"--csv", "{golden}/latin1.in.csv", "--encoding", "windows-1252"},
     .outFile = "latin1.out.csv"},
    {.name = "csv_utf16_unpaired_surrogate",
     .args = {"--csv"},
     .stdinFile = "utf16-unpaired.in.csv",
     .outFile = "utf16-unpaired.out.csv",
     .status = 2,
     .errText = "skarvel-calc: row 3: not valid UTF-16 (unpaired surrogate 0xD800); save the "
                "file as UTF-8, or as UTF-16 with a byte order mark\n"},
    {.name = "csv_utf16_without_mark",
     .args = {"--csv"},
     .stdinFile = "utf16-no-bom.in.csv",
     .status = 2,
     .errText = "skarvel-calc: the text holds NUL bytes, as UTF-16 text without a byte order mark "
                "does; save the file as UTF-8, or as UTF-16 with a byte order mark\n"},
    {.name = "csv_utf32",
     .args = {"--csv"},
     .stdinFile = "utf32.in.csv",
     .status = 2,
     .errText = "skarvel-calc: row 1: UTF-32 text is not supported; save the file as UTF-8, or "
                "as UTF-16 with a byte order mark\n"},
    {.name = "csv_missing_column",
     .args = {"--csv"},
     .stdinFile = "missing-column.in.csv",
     .status = 2,
     .errText = "skarvel-calc: no header: none of the 4 rows names all five columns L, D, dp, Ph "
                "and Fa0\n"
                "skarvel-calc: row 3 comes closest; it has no column 'Fa0' (its columns, separated "
                "by commas, are 'L', 'D', 'dp', 'Ph', 'Fa')\n"
                "skarvel-calc: if the header has Fa0 under another name, give it with --column "
                "Fa0=<name>\n"},
    {.name = "csv_header_below_row_20",
     .args = {"--csv", "{golden}/header-late.in.csv"},
     .status = 2,
     .errText =
         "skarvel-calc: no header: none of the first 20 rows names all five columns L, D, "
         "dp, Ph and Fa0\n"
         "skarvel-calc: no row names any of them; row 1's columns, separated by commas, are "
         "'Ball screws for line 4'\n"
         "skarvel-calc: put the header within the first 20 rows; if it names the columns "
         "otherwise, give their names with --column L=<name>, --column D=<name> and so on\n"},
    {.name = "csv_header_with_unknown_labels",
     .args = {"--csv"},
     .stdinFile = "column-map.in.csv",
     .status = 2,
     .errText = "skarvel-calc: no header: none of the 3 rows names all five columns L, D, dp, Ph "
                "and Fa0\n"
                "skarvel-calc: row 1 comes closest; it has no column 'L' (its columns, separated "
                "by commas, are 'Pos', 'Length', 'D', 'dp', 'Ph', 'Fa0', 'Note')\n"
                "skarvel-calc: if the header has L under another name, give it with --column "
                "L=<name>\n"},
    {.name = "gbk_read_as_windows_1252_names_the_likely_encoding",
     .args = {"check", "{golden}/../fixtures/zh-gbk.csv", "--encoding", "windows-1252"},
     .status = 2,
     .errText = "skarvel-calc: no header: none of the 7 rows names all five columns L, D, dp, Ph "
                "and Fa0\n"
                "skarvel-calc: no row names any of them; row 1's columns, separated by commas, are "
                "'\u00B9\u00F6\u00D6\u00E9\u00CB\u00BF\u00B8\u00DC\u00C7\u00E5\u00B5\u00A5'\n"
                "skarvel-calc: the text is not UTF-8 and was read as windows-1252 (as --encoding "
                "says), but it is likely GB18030: read it with --encoding GB18030\n"},
    {.name = "workbook_list_on_another_sheet",
     .args = {"check", "{golden}/../xlsx/cover-sheet.xlsx", "-o", "{out}"},
     .status = 2,
     .errText = "skarvel-calc: no header: none of the 2 rows names all five columns L, D, dp, Ph "
                "and Fa0\n"
                "skarvel-calc: no row names any of them; row 1's columns are 'Line 4 ball screws'\n"
                "skarvel-calc: the worksheet 'Screw list' has a header, in row 1: read it with "
                "--sheet \"Screw list\"\n"},
    {.name = "workbook_sheet_without_the_list",
     .args = {"check", "{golden}/../xlsx/cover-sheet.xlsx", "--sheet", "Notes"},
     .status = 2,
     .errText = "skarvel-calc: no header: the one row does not name all five columns L, D, dp, Ph "
                "and Fa0\n"
                "skarvel-calc: no row names any of them; row 1's columns are 'L, D, dp, Ph and Fa0 "
                "as in the catalogue'\n"
                "skarvel-calc: the worksheet 'Screw list' has a header, in row 1: read it with "
                "--sheet \"Screw list\"\n"},
    {.name = "workbook_no_sheet_has_the_columns",
     .args = {"check", "{golden}/../xlsx/openpyxl.xlsx", "--column", "Fa0=Preload"},
     .status = 2,
     .errText = "skarvel-calc: no header: none of the 7 rows names all five columns L, D, dp, Ph "
                "and Fa0\n"
                "skarvel-calc: row 3 comes closest; it has no column 'Preload' (its columns are "
                "'Pos', 'Part', 'L [mm]', 'D', 'dp', 'Ph', 'Fa0 (N)', 'Note')\n"
                "skarvel-calc: if the header has Fa0 under another name, give it with --column "
                "Fa0=<name>\n"
                "skarvel-calc: this is the worksheet 'BOM'; read another one with --sheet <name> "
                "(the workbook's worksheets are 'BOM', 'Notes')\n"},
    {.name = "csv_fatal_error_after_failed_rows_stands_alone",
     .args = {"check", "{golden}/late-fatal.in.csv", "-o", "{out}"},
     .status = 2,
     .errText = "skarvel-calc: row 5: unterminated quoted field\n"},
    {.name = "workbook_damaged_after_failed_rows_stands_alone",
     .args = {"--csv"},
     .stdinFile = "../xlsx/broken-after-rows.xlsx",
     .status = 2,
     .errText = "skarvel-calc: standard input cannot be read as a workbook: worksheet "
                "xl/worksheets/sheet1.xml: not well-formed XML (line 1: no element found)\n"},
    {.name = "csv_duplicate_column",
     .args = {"--csv"},
     .stdinFile = "duplicate-column.in.csv",
     .status = 2,
     .errText = "skarvel-calc: row 1: column 'L' appears more than once in the header\n"},
    {.name = "csv_empty_input",
     .args = {"--csv"},
     .stdinFile = "empty.in.csv",
     .status = 2,
     .errText = "skarvel-calc: the input has no header row\n"},
    {.name = "csv_only_empty_lines",
     .args = {"--csv"},
     .stdinFile = "empty-lines.in.csv",
     .status = 2,
     .errText = "skarvel-calc: the input has no header row\n"},
    {.name = "csv_missing_file",
     .args = {"--csv", "{golden}/no-such-file.csv"},
     .status = 2,
     .errText = "/no-such-file.csv': ",
     .errContains = true},
    {.name = "csv_directory",
     .args = {"--csv", "{golden}"},
     .status = 2,
     .errText = "skarvel-calc: cannot read '",
     .errContains = true},
    {.name = "csv_with_screw_values",
     .args = {"--csv", "{golden}/default.in.csv", "40"},
     .status = 2,
     .errText = "skarvel-calc: --csv takes at most one file and no screw values\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "check_with_screw_values",
     .args = {"check", "{golden}/default.in.csv", "40"},
     .status = 2,
     .errText = "skarvel-calc: check takes one file and no screw values\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "csv_file_after_other_options",
     .args = {"--csv", "--class", "C3", "{golden}/class-option.in.csv"},
     .outFile = "class-option.out.csv"},

    // One screw.
    {.name = "one_default",
     .args = {"1300", "40", "41.75", "10", "3000"},
     .outFile = "default.out.txt"},
    {.name = "one_after_double_dash",
     .args = {"--", "1300", "40", "41.75", "10", "3000"},
     .outFile = "default.out.txt"},
    {.name = "one_negative_values",
     .args = {"1300", "40", "-41.75", "-10", "3000"},
     .outFile = "negative.out.txt"},
    {.name = "one_negative_fraction",
     .args = {"1300", "40", "41.75", "10", "-.5"},
     .outText = "L/D ratio:        32.5\nStandard torque:  0 N.mm\n\n"
                "No precision class is offered for this screw.\n"},
    {.name = "one_unusable_group",
     .args = {"1300", "0", "41.75", "10", "3000"},
     .outFile = "unusable.out.txt",
     .status = 1,
     .errText = "skarvel-calc: D is 0, so there is no L/D ratio\n"},
    {.name = "one_empty_text",
     .args = {"", "40", "41.75", "10", "3000"},
     .outFile = "unusable.out.txt",
     .status = 1,
     .errText = "skarvel-calc: L is empty, so there is no L/D ratio\n"},
    {.name = "one_both_groups_unusable",
     .args = {"1300", ".", "41.75", "0.0", "0"},
     .outText = "L/D ratio:        ----\nStandard torque:  ----\n\nNo precision class can be "
                "offered while L/D or the standard torque is \"----\".\n",
     .status = 1,
     .errText = "skarvel-calc: D is '.', which reads as 0, so there is no L/D ratio; Ph is "
                "'0.0', which reads as 0, so there is no standard torque\n"},
    {.name = "one_none_offered",
     .args = {"12000", "100", "41.75", "10", "3000"},
     .outFile = "none-offered.out.txt"},
    {.name = "one_invalid_operation",
     .args = {"1300", "40", "41.75", "-10", "3000"},
     .outFile = "invalid-operation.out.txt",
     .status = 1,
     .errText = "skarvel-calc: Invalid floating point operation.\n"},
    {.name = "one_conversion_failure",
     .args = {"1300", "40", "41.75", "10", "abc"},
     .outText = "L/D ratio:        32.5\n",
     .status = 1,
     .errText = "skarvel-calc: 'abc' is not a valid floating point value.\n"},
    {.name = "one_overflow",
     .args = {"1300", "40", "41.75", "10", "1e4000"},
     .outText = "L/D ratio:        32.5\n",
     .status = 1,
     .errText = "skarvel-calc: Floating point overflow.\n"},
    {.name = "one_class",
     .args = {"--class", "C5", "1300", "40", "41.75", "10", "3000"},
     .outText = "L/D ratio:        32.5\nStandard torque:  865 N.mm\n\n"
                "Class  Rate  Torque band (N.m)  Torque band (Kgf.cm)\n"
                "C5     \u00B135%  0.56~1.17 N.m      5.73~11.9 Kgf.cm\n"},
    {.name = "one_class_not_offered",
     .args = {"1300", "40", "41.75", "10", "1000", "--class", "C7"},
     .outText = "L/D ratio:        32.5\nStandard torque:  288 N.mm\n",
     .status = 1,
     .errText = "skarvel-calc: class C7 is not offered for this screw\n"},
    {.name = "one_class_while_unusable",
     .args = {"--class", "C3", "--", "1300", "", "41.75", "10", "3000"},
     .outText = "L/D ratio:        ----\nStandard torque:  865 N.mm\n",
     .status = 1,
     .errText = "skarvel-calc: D is empty, so there is no L/D ratio\n"},

    // Command line.
    {.name = "version", .args = {"--version"}, .outText = "skarvel-calc 1.0.0.0\n"},
    {.name = "no_arguments",
     .args = {},
     .status = 2,
     .errText = "skarvel-calc: expected the five values L D dp Ph Fa0 (or --csv), got 0\n",
     .errContains = true},
    {.name = "four_values",
     .args = {"1300", "40", "41.75", "10"},
     .status = 2,
     .errText = "skarvel-calc: expected the five values L D dp Ph Fa0 (or --csv), got 4\n",
     .errContains = true},
    {.name = "unknown_option",
     .args = {"--bogus"},
     .status = 2,
     .errText = "skarvel-calc: The following argument was not expected: --bogus\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "letter_after_minus_needs_double_dash",
     .args = {"1300", "40", "41.75", "10", "-e5"},
     .status = 2,
     .errText = "skarvel-calc: The following argument was not expected: -e5\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "option_value_that_is_a_number_stand_in",
     .args = {"--class", "-.5", "1300", "40", "41.75", "10", "3000"},
     .status = 2,
     .errText = "skarvel-calc: --class: '-.5' is not a precision class (C0, C1, C3, C5 or C7)\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "no_class_at_all",
     .args = {"--csv", "{golden}/default.in.csv", "--class", "C4"},
     .status = 2,
     .errText = "skarvel-calc: --class: 'C4' is not a precision class (C0, C1, C3, C5 or C7)\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "class_without_a_name",
     .args = {"--csv", "{golden}/default.in.csv", "--class"},
     .status = 2,
     .errText = "skarvel-calc: ",
     .errContains = true},
    {.name = "bad_delimiter",
     .args = {"--csv", "{golden}/default.in.csv", "--delimiter", "|"},
     .status = 2,
     .errText = "skarvel-calc: --delimiter: '|' is not a field separator (use \",\", \";\" or "
                "\"tab\")\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
    {.name = "numbers_needs_csv",
     .args = {"--numbers", "1300", "40", "41.75", "10", "3000"},
     .status = 2,
     .errText = "skarvel-calc: --numbers requires --csv or check\n"
                "skarvel-calc: run 'skarvel-calc --help' for the usage\n"},
};

// The parameter is a case and the name of the locale to run it under, in the order in which
// Combine builds the tuple below. The fixture holds no state of its own: the test body creates and
// removes its folder itself, so the runs do not depend on each other's order.
class GoldenTest : public ::testing::TestWithParam<std::tuple<GoldenCase, const char*>> {};

// One run: skip if the locale is missing, make an empty folder, fill in the placeholders, start
// the program, then compare standard output, exit status, standard error and the files left
// behind. The checks are EXPECTs, so one run reports every mismatch together and still reaches the
// clean-up.
TEST_P(GoldenTest, MatchesExpectedOutputAndStatus) {
    const auto& [c, locale] = GetParam();
    // The std::string makes this a comparison of texts rather than of addresses. Runs under "C" do
    // not probe anything and are not skipped for a missing locale.
    if (std::string(locale) == kCommaLocale && !HasCommaDecimalLocale(locale)) {
        // A locale that is not installed cannot give the child a decimal comma, so a pass would
        // say nothing about it; a skip keeps that visible in the report. GTEST_SKIP returns from
        // the test at once, and as it stands before the folder is made, there is nothing to clean
        // up.
        GTEST_SKIP() << "locale " << locale << " is not installed; generate it with "
                     << "'localedef -i de_DE -f UTF-8 de_DE.UTF-8' (Debian package locales)";
    }

    // TempDir() ends with a path separator, so the name can follow directly. Case and locale
    // together make the folder different for each instance: with "/tmp/" the case version gives
    // "/tmp/skarvel-golden-version-C" and "/tmp/skarvel-golden-version-de_DE.UTF-8". Instances run
    // side by side in separate processes therefore do not see each other's files.
    const std::string outDir = ::testing::TempDir() + "skarvel-golden-" + c.name + "-" + locale;
    const std::string outPath = outDir + "/out.csv";
    // A run that was killed may have left its folder behind, and an old out.csv in it would be
    // counted among the files of this run. Removing a folder that does not exist is not an error.
    std::filesystem::remove_all(outDir);
    // Made for each case, even one without "{out}", so that the later steps need no special case.
    // The file itself is not created: whether out.csv appears is part of what is tested.
    std::filesystem::create_directories(outDir);
    std::vector<std::string> argv = {kBinary};
    // Taken by value on purpose: the placeholders are replaced in the copy, while c.args keeps the
    // literal "{out}" that is looked for after the run.
    for (std::string arg : c.args) {
        // Replaces the first "{golden}" wherever it stands in the argument, and just that one.
        // "{golden}/default.in.csv" becomes the golden folder followed by "/default.in.csv", and
        // "{golden}/../fixtures/de-1252.csv" reaches the folder beside it.
        if (const auto at = arg.find("{golden}"); at != std::string::npos) {
            // 8 is the length of "{golden}" and has to change with the placeholder.
            arg.replace(at, 8, kGoldenDir);
        }
        // The whole argument must match. A form such as "--output={out}" would be passed on
        // unchanged, and the search after the run, which also compares whole arguments, would not
        // notice it either.
        if (arg == "{out}") {
            arg = outPath;
        }
        argv.push_back(arg);
    }
    // This is the path of the file, not its content. It stays an empty string when the case names
    // no standard input.
    const std::string input = c.stdinFile != nullptr ? kGoldenDir + "/" + c.stdinFile : "";
    // LANG and the LC_* categories are cleared so that LC_ALL alone decides.
    const auto result = RunProcess(argv, input,
                                   {{"LC_ALL", locale},
                                    {"LANG", ""},
                                    {"LC_NUMERIC", ""},
                                    {"LC_MESSAGES", ""},
                                    {"LANGUAGE", ""}});

    // The file is read just when the case names one. Both branches become std::string, so a short
    // outText and a whole golden file go through the same comparison.
    const std::string expectedOut = c.outFile != nullptr ? ReadGolden(c.outFile) : c.outText;
    // Both locales are held against the same bytes, and this is what exposes a number written with
    // the locale's separator: "32,5" in place of "32.5" fails here. For a case that writes to
    // "{out}" without naming an outFile, the expected text is empty, so nothing may reach standard
    // output as well.
    EXPECT_EQ(result.out, expectedOut);
    // The message adds standard error, because an unexpected status is usually explained there.
    EXPECT_EQ(result.exitStatus, c.status) << "stderr: " << result.err;
    // The strictest source wins: a golden file first, then a contained text, then the exact
    // errText. The last branch also serves the successful cases, where the default empty errText
    // means that not a single warning may be printed.
    if (c.errFile != nullptr) {
        EXPECT_EQ(result.err, ReadGolden(c.errFile));
    } else if (c.errContains) {
        // For messages with a part that differs between machines or is too long to repeat.
        // old_xls_refused, for example, starts its text at "ole2.in.bin'" because the folder
        // before it depends on where the tests lie, and csv_missing_file stops before the reason
        // that follows the file name.
        EXPECT_NE(result.err.find(c.errText), std::string::npos) << "stderr: " << result.err;
    } else {
        EXPECT_EQ(result.err, c.errText);
    }
    // c.args still holds the unexpanded placeholder, so this picks exactly the cases that were
    // given outPath.
    if (std::find(c.args.begin(), c.args.end(), "{out}") != c.args.end()) {
        if (c.writtenFile != nullptr) {
            // Read directly and not through ReadGolden, as this file is not in the golden folder.
            // If the program wrote nothing, the stream yields an empty string and the comparison
            // with a golden file that has content fails.
            std::ifstream written(outPath, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
                      ReadGolden(c.writtenFile));
        }
        // Only the finished file is left behind, or nothing at all.
        std::vector<std::string> left;
        // Lists all names in the folder, so a temporary file forgotten beside the output is found
        // too, not just a wrong or missing out.csv. The order of a directory listing is
        // unspecified, but that does not matter here: the expected list has at most one name, and
        // a longer one fails in any order.
        for (const auto& entry : std::filesystem::directory_iterator(outDir)) {
            left.push_back(entry.path().filename().string());
        }
        // With a null writtenFile the folder must be empty, so a refused input may not leave a
        // partial out.csv. Should a second name ever be expected, put the whole expression in
        // parentheses: braces do not protect a comma from the macro, which would see a third
        // argument.
        EXPECT_EQ(left, c.writtenFile != nullptr ? std::vector<std::string>{"out.csv"}
                                                 : std::vector<std::string>{});
    }
    // Comes after the last look at the folder. It is reached after failed checks too, because an
    // EXPECT does not leave the test; an ASSERT further up would return early and leave the folder
    // behind.
    std::filesystem::remove_all(outDir);

    // Every line on standard error names the program.
    std::size_t lineStart = 0;
    // lineStart is the index of a line's first character at the top of each turn. For
    // "skarvel-calc: a\nskarvel-calc: b\n" it takes the values 0 and 16, and at 32, the length of
    // the text, the loop ends. An empty standard error gives no turns. The check also covers the
    // cases that compare just a part of the text, so the lines around that part are held to the
    // same form.
    while (lineStart < result.err.size()) {
        // 14 is the length of "skarvel-calc: ", with its space. compare cuts the range at the end
        // of the text, so a shorter last line counts as a mismatch and does not throw. A blank
        // line fails as well.
        EXPECT_EQ(result.err.compare(lineStart, 14, "skarvel-calc: "), 0)
            << "stderr line without the program name: " << result.err.substr(lineStart);
        // Searching from lineStart finds the end of this line; for a blank line it is lineStart
        // itself, and the step past it below still moves on.
        const std::size_t lineEnd = result.err.find('\n', lineStart);
        // A last line without a newline has to be handled apart: npos + 1 wraps to 0, and the loop
        // would start over for ever.
        lineStart = lineEnd == std::string::npos ? result.err.size() : lineEnd + 1;
    }
}

// Builds the readable end of the test's name, so that one case can be picked with a filter:
// version under "C" is Cli/GoldenTest.MatchesExpectedOutputAndStatus/version_C. GoogleTest stops
// at registration if two instances get the same name or a name holds other characters than
// letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<GoldenTest::ParamType>& info) {
    // Held as a std::string so that the comparison with "C" is one of texts and not of pointers.
    const std::string locale = std::get<1>(info.param);
    // The locale's own name cannot be used, since "de_DE.UTF-8" contains a dot and a hyphen. Any
    // locale other than "C" gets the same ending, so adding a third one to the instantiation needs
    // an ending of its own here, or the names collide.
    return std::string(std::get<0>(info.param).name) + (locale == "C" ? "_C" : "_comma_locale");
}

// Combine pairs each case with each locale, so a row in kCases yields two tests. ValuesIn takes
// its length from the array, and CaseName supplies names in place of running numbers.
INSTANTIATE_TEST_SUITE_P(Cli, GoldenTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values("C", kCommaLocale)),
                         CaseName);

// Looks for fragments rather than the full text, so the wording of the help can change freely
// while these options, topics and the exit statuses stay mentioned.
TEST(CommandLineTest, HelpNamesBothModesTheOptionsAndTheExitStatuses) {
    const auto result = RunProcess({kBinary, "--help"}, "", {{"LC_ALL", "C"}});
    EXPECT_EQ(result.exitStatus, 0);
    // Each fragment is checked by itself, and the failure message names it, so one run shows all
    // that are missing. The spelling and the spacing inside a fragment count: "--csv [FILE]" is
    // not found if the placeholder is renamed.
    for (const char* text :
         {"Usage: skarvel-calc", "--csv [FILE]", "--delimiter D", "--class C", "--numbers",
          "L D dp Ph Fa0", "UTF-16", "semicolons", "Exit status: 0"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text << " missing in\n"
                                                            << result.out;
    }
    // Help that was asked for belongs on standard output alone, where it can be piped into a
    // pager.
    EXPECT_EQ(result.err, "");
}

// The examples in --help show the real input, messages and output, each line
// indented by two spaces.
TEST(CommandLineTest, HelpExamplesShowWhatTheProgramPrints) {
    // The exit status is left to the test above; here just the text matters.
    const auto result = RunProcess({kBinary, "--help"}, "", {{"LC_ALL", "C"}});
    // These files are also the inputs and expected results of the example_ cases in kCases. Those
    // cases tie the files to what the program does, and this test ties the help to the files, so a
    // change in the output has to be carried through to both the golden file and the help text.
    for (const char* file :
         {"example-semicolon.in.csv", "example-semicolon.err.txt", "example-semicolon.out.csv",
          "example-numbers.in.csv", "example-numbers.out.csv", "example-bom.in.csv",
          "example-bom.out.csv"}) {
        // A byte order mark is told about, not shown.
        std::string text = ReadGolden(file);
        // With position 0, rfind can match nowhere but at the very start, which makes this a test
        // for a prefix that does not scan the whole file. The three bytes are the byte order mark
        // in UTF-8.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
            // The count is in bytes, matching the three of the mark.
            text.erase(0, 3);
        }
        std::string indented;
        // Copies byte by byte, which leaves multi-byte UTF-8 characters whole, because nothing is
        // inserted except at the start of a line.
        for (const char c : text) {
            // The indent goes in just before a line's first character, not after a newline, so a
            // final newline leaves no stray spaces at the end: "a\nb\n" becomes "  a\n  b\n". A
            // blank line inside the file gets the two spaces as well. empty() is tested first
            // because back() must not be called on an empty string.
            indented += indented.empty() || indented.back() == '\n' ? "  " : "";
            indented += c;
        }
        // The whole file must appear as one unbroken block, with its lines in order and each
        // indented by exactly two spaces. An unreadable golden file would give an empty text,
        // which is found in any help; ReadGolden has then already failed the test.
        EXPECT_NE(result.out.find(indented), std::string::npos)
            << "--help does not show " << file << ":\n"
            << indented;
    }
}

} // namespace
