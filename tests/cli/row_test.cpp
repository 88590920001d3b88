// SPDX-License-Identifier: MIT
// Row evaluation in-process, for what the golden files cannot hold well.

#include "cli/row.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using skarvel::cli::EvaluateRow;
using skarvel::cli::FindClass;
using skarvel::cli::GroupedReading;
using skarvel::cli::LooksLikeFormula;
using skarvel::cli::PlainNumber;
using skarvel::cli::ReadGroupedNumber;
using skarvel::cli::RowResult;
using skarvel::cli::ScrewTexts;
using namespace std::string_literals;

TEST(EvaluateRowTest, ConversionMessageHoldsTheWholeTextEvenPastANulByte) {
    const std::string_view fa0("1\0x", 3);
    RowResult row;
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "10", fa0}, row);
    EXPECT_EQ(row.error, "'1\0x' is not a valid floating point value."s);
    EXPECT_EQ(row.ldRatio, "32.5");
    EXPECT_EQ(row.standardTorque, "");
}

TEST(EvaluateRowTest, ReusedResultKeepsNothingFromTheRowBefore) {
    RowResult row;
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "10", "3000"}, row);
    ASSERT_TRUE(row.byClass[0].offered);
    EvaluateRow(ScrewTexts{"1300", "40", "41.75", "-10", "3000"}, row);
    EXPECT_EQ(row.ldRatio, "32.5");
    EXPECT_EQ(row.standardTorque, "");
    EXPECT_FALSE(row.classesListed);
    EXPECT_TRUE(row.classes.empty());
    for (const auto& texts : row.byClass) {
        EXPECT_FALSE(texts.offered);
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

void PrintTo(const BlameCase& c, std::ostream* os) {
    *os << c.name;
}

class BlameTest : public ::testing::TestWithParam<BlameCase> {};

TEST_P(BlameTest, NamesTheInputWhoseTextWasRejected) {
    RowResult row;
    EvaluateRow(GetParam().screw, row);
    EXPECT_EQ(row.errorInput, GetParam().input) << row.error;
}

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

TEST(FindClassTest, IgnoresBlanksAndCaseButNothingElse) {
    EXPECT_EQ(FindClass("C0"), 0U);
    EXPECT_EQ(FindClass(" c3 "), 2U);
    // Spreadsheet cells bring tabs, no-break and ideographic spaces along.
    EXPECT_EQ(FindClass("\tC3\u00A0"), 2U);
    EXPECT_EQ(FindClass("\u3000C5\u3000 "), 3U);
    EXPECT_EQ(FindClass("C7"), 4U);
    for (const char* text : {"", "  ", "C2", "C", "C33", "3", "C\t3", "C\u00A03", "Ｃ3"}) {
        EXPECT_FALSE(FindClass(text).has_value()) << text;
    }
}

TEST(LooksLikeFormulaTest, LeadingFormulaCharactersUnlessANumber) {
    for (const char* text :
         {"=1+1", "+x", "-abc", "@SUM(A1)", "\t1300", "\r1", "-", "+", "=", "-1e5000", "-1,5"}) {
        EXPECT_TRUE(LooksLikeFormula(text)) << text;
    }
    for (const char* text : {"", "1300", "-10", "+5", "-.", "-1e3", "-0 ", "abc", " =1", "a=1"}) {
        EXPECT_FALSE(LooksLikeFormula(text)) << text;
    }
}

TEST(PlainNumberTest, DropsSymbolAndUnit) {
    EXPECT_EQ(PlainNumber("\u00B130%"), "30");
    EXPECT_EQ(PlainNumber("\u00B112.5%"), "12.5");
    EXPECT_EQ(PlainNumber("865 N.mm"), "865");
    EXPECT_EQ(PlainNumber("-865 N.mm"), "-865");
    EXPECT_EQ(PlainNumber("1E15 N.mm"), "1E15");
    EXPECT_EQ(PlainNumber("1.12 N.m"), "1.12");
    EXPECT_EQ(PlainNumber("11.46 Kgf.cm"), "11.46");
    EXPECT_EQ(PlainNumber("0.61"), "0.61");
    EXPECT_EQ(PlainNumber("----"), "----");
    EXPECT_EQ(PlainNumber(""), "");
}

} // namespace
