// SPDX-License-Identifier: MIT
#include "calc/calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using skarvel::Extended;

struct TorqueCase {
    Extended dp, ph, fa0;
    double approx; // N·mm
    const char* text;
};

class StandardTorqueTest : public ::testing::TestWithParam<TorqueCase> {};

TEST_P(StandardTorqueTest, ValueAndText) {
    const auto& c = GetParam();
    const double torque = skarvel::ComputeStandardTorque(c.dp, c.ph, c.fa0);
    EXPECT_NEAR(torque, c.approx, 0.0001);
    EXPECT_EQ(skarvel::StandardTorqueText(torque), c.text);
}

// Torque grows in step with the preload: 1000 gives a third of the value for 3000. The preload
// 1e-4000 fits the extended type but is far below the smallest double, so the stored result is 0.
INSTANTIATE_TEST_SUITE_P(Screws, StandardTorqueTest,
                         ::testing::Values(TorqueCase{41.75L, 10, 3000, 864.59868, "865 N.mm"},
                                           TorqueCase{20, 5, 500, 70.52370, "71 N.mm"},
                                           TorqueCase{41.75L, 10, 1000, 288.19956, "288 N.mm"},
                                           // A negative preload is just a negative torque.
                                           TorqueCase{41.75L, 10, -3000, -864.59868, "-865 N.mm"},
                                           // Underflow is silent.
                                           TorqueCase{41.75L, 10, 1e-4000L, 0, "0 N.mm"}));

TEST(StandardTorque, IsStoredAsTheDoubleOfTheExtendedResult) {
    // The default screw, worked through step by step in extended precision.
    const Extended pi = 3.14159265358979323846264338327950288L;
    const Extended t = 10 / (41.75L * pi);
    // exp(-0.5 * log(t)) is one over the square root of t. Here t is about 0.0762, so k is about
    // 3.62, and 0.181 after the factor 0.05. The logarithm is what makes a negative t fail.
    Extended k = skarvel::Exp(-0.5L * skarvel::Log(t));
    k = k * 0.05L;
    // Each step rounds, so another grouping of the factors could change the last bit. The test
    // asks for an exact match after a single narrowing to double.
    const Extended torque = ((k * 3000) * 10) / (2 * pi);
    EXPECT_EQ(skarvel::ComputeStandardTorque(41.75L, 10, 3000), static_cast<double>(torque));
}

// Both halves are ties and land on the even neighbour, one going down and one up. At 1e15 the text
// changes to exponent form.
TEST(StandardTorque, TextShowsTheRoundedIntegerTiesToEven) {
    EXPECT_EQ(skarvel::StandardTorqueText(864.5), "864 N.mm");
    EXPECT_EQ(skarvel::StandardTorqueText(865.5), "866 N.mm");
    EXPECT_EQ(skarvel::StandardTorqueText(1e15), "1E15 N.mm");
}

struct FailureCase {
    Extended dp, ph, fa0;
    const char* message;
};

class StandardTorqueFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StandardTorqueFailure, StopsWithThePlatformMessage) {
    const auto& c = GetParam();
    // By default FAIL returns from the test without throwing, so it does not reach the handler. An
    // exception that is not a CalcError escapes and fails the test too.
    try {
        skarvel::ComputeStandardTorque(c.dp, c.ph, c.fa0);
        FAIL() << "no failure";
    } catch (const skarvel::CalcError& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

// With 1e309 the torque is about 2.9e308, above the largest double of about 1.8e308. With 1e4932
// the final result would fit the extended type, but the product with the factor 10 on the way,
// about 1.8e4932, passes its limit of about 1.2e4932. In the last case the tangent itself
// overflows, as 1e4000 is divided by a tiny number.
INSTANTIATE_TEST_SUITE_P(Faults, StandardTorqueFailure,
                         ::testing::Values(
                             // The logarithm of a negative lead-angle tangent.
                             FailureCase{-41.75L, 10, 3000, "Invalid floating point operation"},
                             FailureCase{41.75L, -10, 3000, "Invalid floating point operation"},
                             // Beyond the double range when stored.
                             FailureCase{41.75L, 10, 1e4000L, "Floating point overflow"},
                             FailureCase{41.75L, 10, 1e309L, "Floating point overflow"},
                             // Beyond the extended range on the way.
                             FailureCase{41.75L, 10, 1e4932L, "Floating point overflow"},
                             FailureCase{1e-4940L, 1e4000L, 1, "Floating point overflow"}));

TEST(StandardTorque, TooLargeForTheIntegerTextFailsAfterStoring) {
    // The torque is about 2.9e19. A double holds that, but it is above 2^63, about 9.2e18, the
    // limit of a signed 64-bit integer.
    const double torque = skarvel::ComputeStandardTorque(41.75L, 10, 1e20L);
    EXPECT_GT(torque, 0x1p63);
    EXPECT_THROW(skarvel::StandardTorqueText(torque), skarvel::InvalidOperationError);
}

// The text of 1000/3 stops after fifteen significant digits. The two extreme cases mirror each
// other: 1e-8000 is too small and quietly becomes 0, while 1e8000 is too large and throws.
TEST(LDRatio, TextOfTheQuotient) {
    EXPECT_EQ(skarvel::LDRatioText(1300, 40), "32.5");
    EXPECT_EQ(skarvel::LDRatioText(1000, 3), "333.333333333333");
    EXPECT_EQ(skarvel::LDRatioText(5000, 50), "100");
    EXPECT_EQ(skarvel::LDRatioText(1e-4000L, 1e4000L), "0");
    EXPECT_THROW(skarvel::LDRatioText(1e4000L, 1e-4000L), skarvel::OverflowError);
    EXPECT_THROW(skarvel::LDRatioText(1, 0), skarvel::DivisionByZeroError);
}

TEST(RateText, EveryTableRateReadsAsWholePercent) {
    for (int column = 0; column < skarvel::kColumnCount; ++column)
        for (int row = 0; row < skarvel::kRowCount; ++row)
            for (int g = 0; g < skarvel::kGradeCount; ++g) {
                const int percent = skarvel::TableRatePercent(
                    static_cast<skarvel::ToleranceColumn>(column), row, g);
                if (percent != 0) {
                    EXPECT_EQ(skarvel::RateText(percent / 100.0),
                              "\u00B1" + std::to_string(percent) + "%");
                }
            }
}

struct RangeCase {
    double torque, rate;
    const char* nm;
    const char* kgfcm;
};

class RangeTexts : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTexts, BothUnits) {
    const auto& c = GetParam();
    // For 864.59868 and 0.30 the ends are 605.22 and 1123.98 N.mm, shown as 0.61 and 1.12 N.m. The
    // second unit starts from the unrounded ends too: 0.60522 N.m is 6.17 kgf.cm, while the shown
    // 0.61 would give 6.22.
    EXPECT_EQ(skarvel::TorqueRangeNmText(c.torque, c.rate), c.nm);
    EXPECT_EQ(skarvel::TorqueRangeKgfcmText(c.torque, c.rate), c.kgfcm);
}

// Computed during static initialization, before the tests run. An exception here would end the
// program with no test reported.
const double kDefaultTorque = skarvel::ComputeStandardTorque(41.75L, 10, 3000);
const double kFa01000Torque = skarvel::ComputeStandardTorque(41.75L, 10, 1000);

// The ends are not sorted: the one for minus the rate comes first, so with a negative torque the
// range runs from -0.61 to -1.12.
INSTANTIATE_TEST_SUITE_P(
    Screws, RangeTexts,
    ::testing::Values(RangeCase{kDefaultTorque, 0.30, "0.61~1.12 N.m", "6.17~11.46 Kgf.cm"},
                      RangeCase{kDefaultTorque, 0.20, "0.69~1.04 N.m", "7.05~10.58 Kgf.cm"},
                      RangeCase{kFa01000Torque, 0.50, "0.14~0.43 N.m", "1.47~4.41 Kgf.cm"},
                      // The band uses the unrounded torque, not the integer shown.
                      RangeCase{864.5, 0.0, "0.86~0.86 N.m", "8.82~8.82 Kgf.cm"},
                      RangeCase{0.0, 0.3, "0~0 N.m", "0~0 Kgf.cm"},
                      RangeCase{-864.59868, 0.3, "-0.61~-1.12 N.m", "-6.17~-11.46 Kgf.cm"}));

TEST(RangeTexts, FailWhenTheHundredthsCannotBeRounded) {
    // In hundredths of N.m the ends are 7e18 and 1.3e19, and the upper one is above 2^63.
    EXPECT_THROW(skarvel::TorqueRangeNmText(1e20, 0.3), skarvel::InvalidOperationError);
    EXPECT_THROW(skarvel::TorqueRangeKgfcmText(1e20, 0.3), skarvel::InvalidOperationError);
}

struct GroupCase {
    const char* a;
    const char* b;
    const char* c; // unused for the ratio group
    int expected;  // 1 usable, 0 unusable, -1 conversion failure
};

class RatioGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(RatioGroup, TestsInOrderStoppingAtTheFirstFailure) {
    const auto& c = GetParam();
    if (c.expected < 0)
        EXPECT_THROW(skarvel::IsRatioGroupUsable(c.a, c.b), skarvel::ConversionError);
    else
        EXPECT_EQ(skarvel::IsRatioGroupUsable(c.a, c.b), c.expected == 1);
}

// The mixed cases show the order: after an empty or zero first text, "abc" is not read and the
// answer is 0, while "abc" in first place throws even when the second is empty. A lone "." makes
// the group unusable, but a single space does not convert. The test is for nonzero, so -1300 is
// usable.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RatioGroup,
    ::testing::Values(GroupCase{"1300", "40", "", 1}, GroupCase{"", "40", "", 0},
                      GroupCase{"0", "40", "", 0}, GroupCase{".", "40", "", 0},
                      GroupCase{"-0", "40", "", 0}, GroupCase{"1300", "", "", 0},
                      GroupCase{"1300", "0.000", "", 0}, GroupCase{"", "abc", "", 0},
                      GroupCase{"0", "abc", "", 0}, GroupCase{"abc", "40", "", -1},
                      GroupCase{"abc", "", "", -1}, GroupCase{"1300", "abc", "", -1},
                      GroupCase{" ", "40", "", -1}, GroupCase{"-1300", "40", "", 1}));

class TorqueGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(TorqueGroup, TestsInOrderStoppingAtTheFirstFailure) {
    const auto& c = GetParam();
    if (c.expected < 0)
        EXPECT_THROW(skarvel::IsTorqueGroupUsable(c.a, c.b, c.c), skarvel::ConversionError);
    else
        EXPECT_EQ(skarvel::IsTorqueGroupUsable(c.a, c.b, c.c), c.expected == 1);
}

// An "x" behind the text that settles the result would throw if it were read. "0e5" is zero by
// value, not by its spelling.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TorqueGroup,
    ::testing::Values(GroupCase{"41.75", "10", "3000", 1}, GroupCase{"", "x", "x", 0},
                      GroupCase{"0", "x", "x", 0}, GroupCase{"41.75", "", "x", 0},
                      GroupCase{"41.75", ".", "x", 0}, GroupCase{"41.75", "10", "", 0},
                      GroupCase{"41.75", "10", "0e5", 0}, GroupCase{"x", "10", "3000", -1},
                      GroupCase{"41.75", "x", "3000", -1}, GroupCase{"41.75", "10", "x", -1}));

} // namespace
