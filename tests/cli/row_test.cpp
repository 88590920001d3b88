// Row evaluation in-process, for what the golden files cannot hold well.

#include "cli/row.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using skarvel::cli::EvaluateRow;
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

} // namespace
