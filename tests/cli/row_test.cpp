// SPDX-License-Identifier: MIT
// Row evaluation in-process, for what the golden files cannot hold well.

#include "cli/row.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using skarvel::cli::AddResultCells;
using skarvel::cli::Cell;
using skarvel::cli::ClassResults;
using skarvel::cli::EvaluateRow;
using skarvel::cli::FindClass;
using skarvel::cli::GroupedReading;
using skarvel::cli::LooksLikeFormula;
using skarvel::cli::OutputLayout;
using skarvel::cli::ReadGroupedNumber;
using skarvel::cli::RowResult;
using skarvel::cli::RowSink;
using skarvel::cli::ScrewTexts;
using namespace std::string_literals;

// The row fails on its last input, yet the ratio worked out from the earlier ones (1300 / 40 =
// 32.5) must remain, while the torque stays empty.
TEST(EvaluateRowTest, ConversionMessageHoldsTheWholeTextEvenPastANulByte) {
    // The explicit length keeps the NUL and the x; built from a plain literal, the view would end
    // after the 1. The expected message needs the s suffix for the same reason.
    const std::string_view fa0("1\0x", 3);
    RowResult row;
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "10", fa0}, row);
    EXPECT_EQ(row.error, "'1\0x' is not a valid floating point value."s);
    EXPECT_EQ(row.ldRatio, "32.5");
    EXPECT_EQ(row.standardTorque, "");
}

// The second row parses but fails in the calculation because of its negative fourth input.
// Whatever the first row filled in after that point must be gone, whereas 32.5 is computed afresh,
// as it does not depend on that input.
TEST(EvaluateRowTest, ReusedResultKeepsNothingFromTheRowBefore) {
    RowResult row;
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "10", "3000"}, row);
    // Without this check the test could pass on a first row that left nothing to clear.
    ASSERT_TRUE(row.byClass[0].offered);
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "-10", "3000"}, row);
    EXPECT_EQ(row.ldRatio, "32.5");
    EXPECT_EQ(row.standardTorque, "");
    EXPECT_FALSE(row.classesListed);
    EXPECT_TRUE(row.classes.empty());
    for (const auto& texts : row.byClass) {
        EXPECT_FALSE(texts.offered);
        // The concatenation is empty only if all three texts are.
        EXPECT_EQ(texts.rate + texts.nm + texts.kgfcm, "");
    }
    EXPECT_EQ(row.error, "Invalid floating point operation.");
}

// The input a failure is blamed on: the first input of the group being read
// whose text is the rejected one, never an input the usability tests skipped.
struct BlameCase {
    const char* name;
    ScrewTexts screw;
    int input; // index into kInputNames, -1 for none
};

// Where a text occurs twice, the index shows which input was really read. With an empty L, the
// "abc" in D is skipped, so the same text in dp is blamed (2). 1e5000 is rejected as text, but
// 1e4000 and 1e-4000 are accepted and only their quotient, 1e8000, overflows, so no input is
// named.
const BlameCase kBlameCases[] = {
    {"bad_l", {"abc", "40", "41.75", "10", "3000"}, 0},
    {"bad_d", {"1300", "abc", "41.75", "10", "3000"}, 1},
    {"both_bad_l_first", {"abc", "abc", "41.75", "10", "3000"}, 0},
    {"empty_l_skips_d_same_text_in_dp", {"", "abc", "abc", "10", "3000"}, 2},
    {"bad_ph_and_fa0", {"1300", "40", "41.75", "x", "x"}, 3},
    {"bad_fa0", {"1300", "40", "41.75", "10", "1e5000"}, 4},
    {"invalid_operation_names_none", {"1300", "40", "-41.75", "10", "3000"}, -1},
    {"overflow_names_none", {"1e4000", "1e-4000", "41.75", "10", "3000"}, -1},
    {"no_error", {"1300", "40", "41.75", "10", "3000"}, -1},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const BlameCase& c, std::ostream* os) {
    *os << c.name;
}

class BlameTest : public ::testing::TestWithParam<BlameCase> {};

TEST_P(BlameTest, NamesTheInputWhoseTextWasRejected) {
    RowResult row;
    EvaluateRow(GetParam().screw, row);
    EXPECT_EQ(row.errorInput, GetParam().input) << row.error;
}

// The name becomes part of the test name, so each must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Row, BlameTest, ::testing::ValuesIn(kBlameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Thousands separators are taken out only where the text can be no other
// number; where it could be two, the text is refused with both.
struct GroupedCase {
    const char* text;
    bool decimalComma;
    GroupedReading reading;
    const char* out; // the rewritten text or the start of the error
};

const GroupedCase kGroupedCases[] = {
    {"1300", false, GroupedReading::AsItIs, ""},
    {"41.75", false, GroupedReading::AsItIs, ""},
    {"1,300.5", false, GroupedReading::Rewritten, "1300.5"},
    {"-12,345,678", false, GroupedReading::Rewritten, "-12345678"},
    {" 1,300.0e3 ", false, GroupedReading::Rewritten, " 1300.0e3"},
    {"1,300", false, GroupedReading::Ambiguous, "'1,300' could mean 1300 or 1.3: write 1300"},
    {"+1,000", false, GroupedReading::Ambiguous, "'+1,000' could mean +1000 or +1: write +1000"},
    {"41,75", false, GroupedReading::AsItIs, ""},       // a decimal comma: the core refuses it
    {"0,300", false, GroupedReading::AsItIs, ""},       // no first group is "0"
    {"1,3000", false, GroupedReading::AsItIs, ""},      // groups are three digits
    {"1234,567", false, GroupedReading::AsItIs, ""},    // and the first at most three
    {"1,300.000,5", false, GroupedReading::AsItIs, ""}, // no grouping after the point
    {"1,300x", false, GroupedReading::AsItIs, ""},
    {"41,75", true, GroupedReading::Rewritten, "41.75"},
    {",5", true, GroupedReading::Rewritten, ".5"},
    {"1.300,5", true, GroupedReading::Rewritten, "1300.5"},
    {"1.300.000", true, GroupedReading::Rewritten, "1300000"},
    {"1.300", true, GroupedReading::Ambiguous,
     "'1.300' could mean 1300 or 1.3: write 1300 if the point groups thousands, or 1,3 if it is "
     "a decimal point"},
    {"12.340e2", true, GroupedReading::Ambiguous, "'12.340e2' could mean 12340e2 or 12.34e2"},
    {"41.75", true, GroupedReading::AsItIs, ""}, // a decimal point, as the window reads it
    {"1,300.0", true, GroupedReading::AsItIs, ""},
    {"4,1,75", true, GroupedReading::AsItIs, ""},
};

void PrintTo(const GroupedCase& c, std::ostream* os) {
    *os << "'" << c.text << "'" << (c.decimalComma ? " with --decimal-comma" : "");
}

class GroupedTest : public ::testing::TestWithParam<GroupedCase> {};

TEST_P(GroupedTest, ReadsOnlyWhatCanBeOneNumber) {
    const GroupedCase& c = GetParam();
    std::string out;
    EXPECT_EQ(ReadGroupedNumber(c.text, c.decimalComma, out), c.reading);
    if (c.reading != GroupedReading::AsItIs) {
        EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Row, GroupedTest, ::testing::ValuesIn(kGroupedCases));

// The result is a position in the list of classes, not the digit in the name: C5 is 3 and C7 is 4.
TEST(FindClassTest, IgnoresBlanksAndCaseButNothingElse) {
    EXPECT_EQ(FindClass("C0"), 0U);
    EXPECT_EQ(FindClass(" c3 "), 2U);
    // Spreadsheet cells bring tabs, no-break and ideographic spaces along.
    EXPECT_EQ(FindClass("\tC3\u00A0"), 2U);
    EXPECT_EQ(FindClass("\u3000C5\u3000 "), 3U);
    EXPECT_EQ(FindClass("C7"), 4U);
    // Blanks are dropped at the ends only, so a tab or no-break space inside the name is refused,
    // as is the full-width letter.
    for (const char* text : {"", "  ", "C2", "C", "C33", "3", "C\t3", "C\u00A03", "Ｃ3"}) {
        EXPECT_FALSE(FindClass(text).has_value()) << text;
    }
}

// A leading sign alone does not decide: the rest must fail to read as a number. So -10 is no
// formula, but -1,5 with its comma and -1e5000, which is out of range, are. A blank before the
// equals sign also makes the text harmless here.
TEST(LooksLikeFormulaTest, LeadingFormulaCharactersUnlessANumber) {
    for (const char* text :
         {"=1+1", "+x", "-abc", "@SUM(A1)", "\t1300", "\r1", "-", "+", "=", "-1e5000", "-1,5"}) {
        EXPECT_TRUE(LooksLikeFormula(text)) << text;
    }
    for (const char* text : {"", "1300", "-10", "+5", "-.", "-1e3", "-0 ", "abc", " =1", "a=1"}) {
        EXPECT_FALSE(LooksLikeFormula(text)) << text;
    }
}

// Collects the cells a row hands over as one text: a number cell as its
// digits, a text cell in quotes, an empty cell as "_", separated by "|"
// (results are never dates or formulas; such a cell would show as "?").
class CellText : public RowSink {
public:
    void Add(const Cell& cell) override {
        if (!text_.empty()) {
            text_ += '|';
        }
        switch (cell.kind) {
        case Cell::Kind::Number:
            text_ += cell.text;
            break;
        case Cell::Kind::Text:
            text_ += '"';
            text_ += cell.text;
            text_ += '"';
            break;
        case Cell::Kind::Empty:
            text_ += "_";
            break;
        case Cell::Kind::Date:
        case Cell::Kind::Uncomputed:
            text_ += "?";
            break;
        }
    }
    void EndRow(skarvel::cli::RowStyle /*style*/) override {}
    void Finish() override {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// --numbers: the torque, rates and band ends as number cells of the digits
// the texts show, the placeholder and the class list as texts, and nothing
// where the evaluation stopped.
struct NumbersCase {
    const char* name;
    ScrewTexts screw;
    OutputLayout layout;
    const char* cells; // ld_ratio, standard_torque, classes, rate and bands, error
};

OutputLayout OnlyClass(std::size_t index) {
    OutputLayout layout;
    layout.classes = OutputLayout::Classes::One;
    layout.only = index;
    layout.numbers = true;
    return layout;
}

OutputLayout AllClasses() {
    OutputLayout layout;
    layout.numbers = true;
    return layout;
}

const NumbersCase kNumbersCases[] = {
    {"default_screw_every_class",
     {"1300", "40", "41.75", "10", "3000"},
     AllClasses(),
     "32.5|865|\"C0 C1 C3 C5 C7\"|20|0.69|1.04|7.05|10.58|25|0.65|1.08|6.61|11.02|"
     "30|0.61|1.12|6.17|11.46|35|0.56|1.17|5.73|11.9|40|0.52|1.21|5.29|12.34|_"},
    // 0.35 * 100 is not quite 35 in extended precision; the cell holds the
    // digits the rate's text shows.
    {"rate_of_35_per_cent",
     {"1300", "40", "41.75", "10", "3000"},
     OnlyClass(3),
     "32.5|865|\"C0 C1 C3 C5 C7\"|35|0.56|1.17|5.73|11.9|_"},
    {"negative_torque_no_classes",
     {"1300", "40", "41.75", "10", "-3000"},
     OnlyClass(2),
     "32.5|-865|_|_|_|_|_|_|_"},
    {"torque_in_scientific_notation",
     {"1300", "40", "41.75", "10", "1e17"},
     OnlyClass(2),
     "32.5|2.8819955920522E16|_|_|_|_|_|_|_"},
    {"torque_placeholder",
     {"1300", "40", "41.75", "10", ""},
     OnlyClass(2),
     "32.5|\"----\"|_|_|_|_|_|_|_"},
    {"ratio_placeholder",
     {"", "40", "41.75", "10", "3000"},
     OnlyClass(2),
     "\"----\"|865|_|_|_|_|_|_|_"},
    {"not_a_number_stops_before_the_torque",
     {"1300", "40", "41.75", "10", "3x"},
     OnlyClass(2),
     "32.5|_|_|_|_|_|_|_|\"'3x' is not a valid floating point value.\""},
    {"torque_beyond_the_integer_range",
     {"1300", "40", "41.75", "10", "1e20"},
     OnlyClass(2),
     "32.5|_|_|_|_|_|_|_|\"Invalid floating point operation.\""},
};

void PrintTo(const NumbersCase& c, std::ostream* os) {
    *os << c.name;
}

class NumbersTest : public ::testing::TestWithParam<NumbersCase> {};

// The same cells whether the row's texts were made too or its values alone.
TEST_P(NumbersTest, WritesTheValuesAsTheirTextsShowThem) {
    for (const ClassResults results : {ClassResults::ValuesAndTexts, ClassResults::Values}) {
        RowResult row;
        EvaluateRow(GetParam().screw, row, skarvel::cli::kAllClasses, results);
        CellText cells;
        AddResultCells(cells, GetParam().layout, std::nullopt, row);
        EXPECT_EQ(cells.text(), GetParam().cells)
            << (results == ClassResults::Values ? "values alone" : "with texts");
    }
}

TEST(NumbersTest, ValuesAloneLeaveTheClassTextsEmpty) {
    RowResult row;
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "10", "3000"}, row, skarvel::cli::kAllClasses,
                ClassResults::Values);
    EXPECT_EQ(row.standardTorque, "865 N.mm");
    for (const auto& texts : row.byClass) {
        EXPECT_TRUE(texts.offered);
        EXPECT_TRUE(texts.ratePercent.has_value());
        EXPECT_EQ(texts.rate + texts.nm + texts.kgfcm, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Row, NumbersTest, ::testing::ValuesIn(kNumbersCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The values behind the texts, reused with the result: a row after a complete
// one keeps none of its numbers.
TEST(NumbersTest, ReusedResultWritesNoNumberOfTheRowBefore) {
    RowResult row;
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "10", "3000"}, row);
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "10", ""}, row);
    EXPECT_FALSE(row.standardTorqueRounded.has_value());
    CellText cells;
    AddResultCells(cells, OnlyClass(2), std::nullopt, row);
    EXPECT_EQ(cells.text(), "32.5|\"----\"|_|_|_|_|_|_|_");
}

} // namespace
