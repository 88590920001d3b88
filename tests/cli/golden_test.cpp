// Drives the real skarvel-calc binary: golden input and output files, exit
// statuses and diagnostics, each case once under the C locale and once under a
// locale whose decimal separator is ",", where every text must be the same.

#include "process.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

using skarvel::testing::RunProcess;

const std::string kBinary = SKARVEL_CALC_PATH;
const std::string kGoldenDir = SKARVEL_GOLDEN_DIR;

// A locale that writes numbers with a decimal comma.
constexpr const char* kCommaLocale = "de_DE.UTF-8";

std::string ReadGolden(const std::string& name) {
    std::ifstream in(kGoldenDir + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing golden file " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether `name` is installed and really uses "," as its decimal separator.
bool HasCommaDecimalLocale(const char* name) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool ok = std::setlocale(LC_ALL, name) != nullptr &&
                    std::string(std::localeconv()->decimal_point) == ",";
    std::setlocale(LC_ALL, saved.c_str());
    return ok;
}

struct GoldenCase {
    const char* name;
    std::vector<std::string> args;   // "{golden}" stands for the golden directory
    const char* stdinFile = nullptr; // golden file on standard input; none when null
    const char* outFile = nullptr;   // golden file holding the exact standard output
    const char* outText = "";        // the exact standard output when outFile is null
    int status = 0;
    const char* errText = ""; // standard error: exactly this, or containing it (errContains)
    bool errContains = false;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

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
     .outFile = "unusable.out.csv"},
    {.name = "csv_failures",
     .args = {"--csv"},
     .stdinFile = "failures.in.csv",
     .outFile = "failures.out.csv",
     .status = 1},
    {.name = "csv_bom_crlf_reordered_extra_columns",
     .args = {"--csv"},
     .stdinFile = "layout.in.csv",
     .outFile = "layout.out.csv"},
    {.name = "csv_quoting",
     .args = {"--csv"},
     .stdinFile = "quoting.in.csv",
     .outFile = "quoting.out.csv",
     .status = 1},

    // Batch mode: input that cannot be used as a whole.
    {.name = "csv_unterminated_quote",
     .args = {"--csv"},
     .stdinFile = "unterminated.in.csv",
     .outFile = "unterminated.out.csv",
     .status = 2,
     .errText = "skarvel-calc: line 4: unterminated quoted field\n"},
    {.name = "csv_stray_quote",
     .args = {"--csv"},
     .stdinFile = "stray-quote.in.csv",
     .outFile = "stray-quote.out.csv",
     .status = 2,
     .errText = "skarvel-calc: line 6: quote inside an unquoted field\n"},
    {.name = "csv_text_after_quote",
     .args = {"--csv"},
     .stdinFile = "text-after-quote.in.csv",
     .outFile = "text-after-quote.out.csv",
     .status = 2,
     .errText = "skarvel-calc: line 3: text after the closing quote of a field\n"},
    {.name = "csv_short_record",
     .args = {"--csv"},
     .stdinFile = "short-record.in.csv",
     .outFile = "short-record.out.csv",
     .status = 2,
     .errText = "skarvel-calc: line 3: 4 fields where the header has 5\n"},
    {.name = "csv_long_record",
     .args = {"--csv"},
     .stdinFile = "long-record.in.csv",
     .outFile = "long-record.out.csv",
     .status = 2,
     .errText = "skarvel-calc: line 2: 6 fields where the header has 5\n"},
    {.name = "csv_missing_column",
     .args = {"--csv"},
     .stdinFile = "missing-column.in.csv",
     .status = 2,
     .errText = "skarvel-calc: line 3: the header has no column 'Fa0'\n"},
    {.name = "csv_duplicate_column",
     .args = {"--csv"},
     .stdinFile = "duplicate-column.in.csv",
     .status = 2,
     .errText = "skarvel-calc: line 1: column 'L' appears more than once in the header\n"},
    {.name = "csv_empty_input",
     .args = {"--csv"},
     .stdinFile = "empty.in.csv",
     .status = 2,
     .errText = "skarvel-calc: the input has no header line\n"},
    {.name = "csv_only_empty_lines",
     .args = {"--csv"},
     .stdinFile = "empty-lines.in.csv",
     .status = 2,
     .errText = "skarvel-calc: the input has no header line\n"},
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
     .errText = "skarvel-calc: --csv takes at most one file and no screw values\n"},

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
     .outFile = "unusable.out.txt"},
    {.name = "one_empty_text",
     .args = {"", "40", "41.75", "10", "3000"},
     .outFile = "unusable.out.txt"},
    {.name = "one_none_offered",
     .args = {"12000", "100", "41.75", "10", "3000"},
     .outFile = "none-offered.out.txt"},
    {.name = "one_invalid_operation",
     .args = {"1300", "40", "41.75", "-10", "3000"},
     .outFile = "invalid-operation.out.txt",
     .status = 1,
     .errText = "error: Invalid floating point operation.\n"},
    {.name = "one_conversion_failure",
     .args = {"1300", "40", "41.75", "10", "abc"},
     .outText = "L/D ratio:        32.5\n",
     .status = 1,
     .errText = "error: 'abc' is not a valid floating point value.\n"},
    {.name = "one_overflow",
     .args = {"1300", "40", "41.75", "10", "1e4000"},
     .outText = "L/D ratio:        32.5\n",
     .status = 1,
     .errText = "error: Floating point overflow.\n"},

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
     .errText = "--bogus",
     .errContains = true},
    {.name = "letter_after_minus_needs_double_dash",
     .args = {"1300", "40", "41.75", "10", "-e5"},
     .status = 2,
     .errText = "-e5",
     .errContains = true},
};

class GoldenTest : public ::testing::TestWithParam<std::tuple<GoldenCase, const char*>> {};

TEST_P(GoldenTest, MatchesExpectedOutputAndStatus) {
    const auto& [c, locale] = GetParam();
    if (std::string(locale) == kCommaLocale && !HasCommaDecimalLocale(locale)) {
        GTEST_SKIP() << "locale " << locale << " is not installed; generate it with "
                     << "'localedef -i de_DE -f UTF-8 de_DE.UTF-8' (Debian package locales)";
    }

    std::vector<std::string> argv = {kBinary};
    for (std::string arg : c.args) {
        if (const auto at = arg.find("{golden}"); at != std::string::npos) {
            arg.replace(at, 8, kGoldenDir);
        }
        argv.push_back(arg);
    }
    const std::string input = c.stdinFile != nullptr ? kGoldenDir + "/" + c.stdinFile : "";
    // LANG and the LC_* categories are cleared so that LC_ALL alone decides.
    const auto result = RunProcess(argv, input,
                                   {{"LC_ALL", locale},
                                    {"LANG", ""},
                                    {"LC_NUMERIC", ""},
                                    {"LC_MESSAGES", ""},
                                    {"LANGUAGE", ""}});

    const std::string expectedOut = c.outFile != nullptr ? ReadGolden(c.outFile) : c.outText;
    EXPECT_EQ(result.out, expectedOut);
    EXPECT_EQ(result.exitStatus, c.status) << "stderr: " << result.err;
    if (c.errContains) {
        EXPECT_NE(result.err.find(c.errText), std::string::npos) << "stderr: " << result.err;
    } else {
        EXPECT_EQ(result.err, c.errText);
    }
}

std::string CaseName(const ::testing::TestParamInfo<GoldenTest::ParamType>& info) {
    const std::string locale = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + (locale == "C" ? "_C" : "_comma_locale");
}

INSTANTIATE_TEST_SUITE_P(Cli, GoldenTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values("C", kCommaLocale)),
                         CaseName);

TEST(CommandLineTest, HelpNamesBothModesAndTheExitStatuses) {
    const auto result = RunProcess({kBinary, "--help"}, "", {{"LC_ALL", "C"}});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("Usage: skarvel-calc"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--csv [FILE]"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("L D dp Ph Fa0"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Exit status: 0"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

} // namespace
