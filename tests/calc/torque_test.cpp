// SPDX-License-Identifier: MIT
#include "calc/calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using skarvel::Extended;

// The inputs are Extended, not double, so a preload such as 1e-4000L reaches the calculation as a
// nonzero value; as a double it would already be zero and the underflow row would test nothing.
struct TorqueCase {
    Extended dp, ph, fa0;
    double approx; // N·mm
    const char* text;
};

class StandardTorqueTest : public ::testing::TestWithParam<TorqueCase> {};

// The text is made from the torque just computed, not from `approx`, so a row checks the two
// functions as a chain. The tolerance of 0.0001 suits expected values written with five decimals;
// the exact double is checked in a separate test below.
TEST_P(StandardTorqueTest, ValueAndText) {
    const auto& c = GetParam();
    const double torque = skarvel::ComputeStandardTorque(c.dp, c.ph, c.fa0);
    EXPECT_NEAR(torque, c.approx, 0.0001);
    EXPECT_EQ(skarvel::StandardTorqueText(torque), c.text);
}

// The torque is proportional to the preload: 3000 gives 864.59868 and 1000 gives a third of it,
// 288.19956. The sign passes straight through, since the preload is a plain factor and stays
// outside the logarithm.
INSTANTIATE_TEST_SUITE_P(Screws, StandardTorqueTest,
                         ::testing::Values(TorqueCase{41.75L, 10, 3000, 864.59868, "865 N.mm"},
                                           TorqueCase{20, 5, 500, 70.52370, "71 N.mm"},
                                           TorqueCase{41.75L, 10, 1000, 288.19956, "288 N.mm"},
                                           // A negative preload is just a negative torque.
                                           TorqueCase{41.75L, 10, -3000, -864.59868, "-865 N.mm"},
                                           // Underflow is silent.
                                           TorqueCase{41.75L, 10, 1e-4000L, 0, "0 N.mm"}));

// The comparison at the end is exact, so the order of the operations here is part of what is
// checked. Regrouping the factors, or rounding to double before the last step, could change the
// last bit and fail the test.
TEST(StandardTorque, IsStoredAsTheDoubleOfTheExtendedResult) {
    // The default screw, worked through step by step in extended precision.
    const Extended pi = 3.14159265358979323846264338327950288L;
    // For the default screw this is 10 / (41.75 * pi), about 0.07624.
    const Extended t = 10 / (41.75L * pi);
    // Exp(-0.5 * Log(t)) is one over the square root of t, here about 3.6216. It needs a positive
    // t, which is why a negative diameter or lead ends in a failure in the cases further down.
    Extended k = skarvel::Exp(-0.5L * skarvel::Log(t));
    k = k * 0.05L;
    // In numbers: k is now about 0.18108, times 3000 and times 10 gives about 5432.4, and dividing
    // by 2 pi gives about 864.599. The conversion to double comes after this, once.
    const Extended torque = ((k * 3000) * 10) / (2 * pi);
    EXPECT_EQ(skarvel::ComputeStandardTorque(41.75L, 10, 3000), static_cast<double>(torque));
}

// Both ties are needed: 864.5 giving 864 rules out rounding halves up, and 865.5 giving 866 rules
// out rounding them down. The last line pins that a large whole number switches to exponent form.
TEST(StandardTorque, TextShowsTheRoundedIntegerTiesToEven) {
    EXPECT_EQ(skarvel::StandardTorqueText(864.5), "864 N.mm");
    EXPECT_EQ(skarvel::StandardTorqueText(865.5), "866 N.mm");
    EXPECT_EQ(skarvel::StandardTorqueText(1e15), "1E15 N.mm");
}

// Inputs for which no torque can be given, with the exact message the exception must carry.
struct FailureCase {
    Extended dp, ph, fa0;
    const char* message;
};

class StandardTorqueFailure : public ::testing::TestWithParam<FailureCase> {};

// The message tells the kinds of failure apart, since the handler takes them all as CalcError. An
// exception of another type is not caught here and fails the test by itself.
TEST_P(StandardTorqueFailure, StopsWithThePlatformMessage) {
    const auto& c = GetParam();
    try {
        skarvel::ComputeStandardTorque(c.dp, c.ph, c.fa0);
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below does not see it.
        FAIL() << "no failure";
    } catch (const skarvel::CalcError& e) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
        // addresses.
        EXPECT_STREQ(e.what(), c.message);
    }
}

// The overflow rows fail at different steps. The torque is about 0.2882 times the preload, so
// 1e309 gives about 2.88e308, which fits extended precision but not a double, whose limit is about
// 1.8e308. With 1e4932 the product with the lead, about 1.8e4932, already passes the extended
// limit of about 1.19e4932. In the last row the first division, 1e4000 by about 3e-4940,
// overflows.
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

// A preload of 1e20 gives a torque of about 2.88e19. That is an ordinary double, so computing it
// must succeed, but it lies above 2^63 (about 9.22e18), so rounding it to an integer for the text
// must fail. The computation stands outside EXPECT_THROW to keep the two steps apart.
TEST(StandardTorque, TooLargeForTheIntegerTextFailsAfterStoring) {
    const double torque = skarvel::ComputeStandardTorque(41.75L, 10, 1e20L);
    EXPECT_GT(torque, 0x1p63);
    EXPECT_THROW(skarvel::StandardTorqueText(torque), skarvel::InvalidOperationError);
}

// The quotient is shown with up to 15 significant digits and without trailing zeros: 1000 / 3
// gives 333.333333333333 and 5000 / 50 gives plain 100. A quotient too small for extended
// precision becomes 0, whereas one too large throws, and a zero divisor has an exception type of
// its own.
TEST(LDRatio, TextOfTheQuotient) {
    EXPECT_EQ(skarvel::LDRatioText(1300, 40), "32.5");
    EXPECT_EQ(skarvel::LDRatioText(1000, 3), "333.333333333333");
    EXPECT_EQ(skarvel::LDRatioText(5000, 50), "100");
    EXPECT_EQ(skarvel::LDRatioText(1e-4000L, 1e4000L), "0");
    EXPECT_THROW(skarvel::LDRatioText(1e4000L, 1e-4000L), skarvel::OverflowError);
    EXPECT_THROW(skarvel::LDRatioText(1, 0), skarvel::DivisionByZeroError);
}

// Walks the whole table because percent / 100.0 is often not exact in binary: 0.35 turned back
// into per cent is 34.999..., yet it must still read as 35%.
TEST(RateText, EveryTableRateReadsAsWholePercent) {
    for (int column = 0; column < skarvel::kColumnCount; ++column)
        for (int row = 0; row < skarvel::kRowCount; ++row)
            for (int g = 0; g < skarvel::kGradeCount; ++g) {
                const int percent = skarvel::TableRatePercent(
                    static_cast<skarvel::ToleranceColumn>(column), row, g);
                // Cells that hold 0 are left out of the comparison.
                if (percent != 0) {
                    EXPECT_EQ(skarvel::RateText(percent / 100.0),
                              "\u00B1" + std::to_string(percent) + "%");
                }
            }
}

// `torque` is in N·mm and `rate` is a fraction, so 0.30 stands for 30 %; the texts are in the two
// larger units.
struct RangeCase {
    double torque, rate;
    const char* nm;
    const char* kgfcm;
};

class RangeTexts : public ::testing::TestWithParam<RangeCase> {};

// The ends are torque * (1 - rate) and torque * (1 + rate), converted and rounded to hundredths.
// For the default screw at 0.30 that is 605.2 and 1124.0 N·mm, shown as 0.61 and 1.12 N.m.
TEST_P(RangeTexts, BothUnits) {
    const auto& c = GetParam();
    EXPECT_EQ(skarvel::TorqueRangeNmText(c.torque, c.rate), c.nm);
    EXPECT_EQ(skarvel::TorqueRangeKgfcmText(c.torque, c.rate), c.kgfcm);
}

// Computed during static initialisation, before the first test runs. An exception here would end
// the whole test program instead of failing one test.
const double kDefaultTorque = skarvel::ComputeStandardTorque(41.75L, 10, 3000);
const double kFa01000Torque = skarvel::ComputeStandardTorque(41.75L, 10, 1000);

INSTANTIATE_TEST_SUITE_P(
    Screws, RangeTexts,
    ::testing::Values(RangeCase{kDefaultTorque, 0.30, "0.61~1.12 N.m", "6.17~11.46 Kgf.cm"},
                      RangeCase{kDefaultTorque, 0.20, "0.69~1.04 N.m", "7.05~10.58 Kgf.cm"},
                      RangeCase{kFa01000Torque, 0.50, "0.14~0.43 N.m", "1.47~4.41 Kgf.cm"},
                      // The band uses the unrounded torque, not the integer shown.
                      RangeCase{864.5, 0.0, "0.86~0.86 N.m", "8.82~8.82 Kgf.cm"},
                      RangeCase{0.0, 0.3, "0~0 N.m", "0~0 Kgf.cm"},
                      RangeCase{-864.59868, 0.3, "-0.61~-1.12 N.m", "-6.17~-11.46 Kgf.cm"}));

// A single end out of range is enough to fail. In N·m the low end is 7e18 hundredths, still below
// 2^63, but the high end is 1.3e19. In kgf·cm both ends are beyond it. The functions that return
// values must throw just like those that return texts.
TEST(RangeTexts, FailWhenTheHundredthsCannotBeRounded) {
    EXPECT_THROW(skarvel::TorqueRangeNmText(1e20, 0.3), skarvel::InvalidOperationError);
    EXPECT_THROW(skarvel::TorqueRangeKgfcmText(1e20, 0.3), skarvel::InvalidOperationError);
    EXPECT_THROW(skarvel::TorqueRangeNm(1e20, 0.3), skarvel::InvalidOperationError);
    EXPECT_THROW(skarvel::TorqueRangeKgfcm(1e20, 0.3), skarvel::InvalidOperationError);
}

// The values the window's results are made from and their texts, which must
// agree: the rounded torque, the rate in per cent and both bands' ends.
struct Shown {
    double torque; // N·mm, unrounded
    double rate;   // fraction
};

// A screw with L = 1000 mm and D = 40 mm (L/D = 25) and the rate of its class,
// as the window finds them from the field texts.
Shown ScrewWithClass(const char* dp, const char* ph, const char* fa0, const char* precisionClass) {
    // The inputs go through ParseNumber instead of being written as literals, so the torque starts
    // from the same Extended values that the field texts give.
    const double torque = skarvel::ComputeStandardTorque(
        skarvel::ParseNumber(dp), skarvel::ParseNumber(ph), skarvel::ParseNumber(fa0));
    // The lookup takes the ratio as text, so it is formatted first; here it is "25".
    const std::string ratio =
        skarvel::LDRatioText(skarvel::ParseNumber("1000"), skarvel::ParseNumber("40"));
    // The lookup gets the unrounded torque, and value() demands that it found a rate. As this runs
    // while kShownCases is being initialised, a row without a rate would stop the program before
    // any test.
    return {torque,
            skarvel::LookupVariationRateFromTexts(precisionClass, "1000", ratio, torque).value()};
}

// The double just above the one nearest `value`: RoundToHundredths makes the
// hundredths times 0.01 (a double a little above 0.01) in extended precision,
// which is not always the double nearest the decimal, yet shows as it.
double OneAbove(double value) {
    // One step up is tiny: doubles near 4.56 lie about 8.9e-16 apart. It matters because the band
    // ends are compared exactly.
    return std::nextafter(value, HUGE_VAL);
}

// One set of inputs with all the values and texts expected from it. The numeric ends must be the
// very doubles the code returns, so a decimal literal is not always right; see OneAbove.
struct ShownCase {
    // Used as the test's name as well, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    Shown in;
    std::int64_t rounded;
    const char* torqueText;
    const char* percent; // FormatNumber of the per cent value
    const char* rateText;
    double nmLow, nmHigh;
    const char* nmText;
    double kgfcmLow, kgfcmHigh;
    const char* kgfcmText;
};

// GoogleTest finds this overload through the namespace of ShownCase and prints the name in place
// of the raw bytes.
void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.name;
}

// ScrewWithClass does its work here, during static initialisation. As an example of an end held
// one double higher, 5068 N·mm less 10 % is about 4.561 N·m, which is 456 hundredths; 456 times
// the slightly large double 0.01 lands just above 4.56.
const ShownCase kShownCases[] = {
    {"default_screw_c3", ScrewWithClass("41.75", "10", "3000", "C3"), 865, "865 N.mm", "30",
     "\u00B130%", 0.61, 1.12, "0.61~1.12 N.m", 6.17, 11.46, "6.17~11.46 Kgf.cm"},
    // A tie of the torque rounds to even; the bands use the unrounded torque.
    {"torque_864_5_shows_864",
     {864.5, 0.30},
     864,
     "864 N.mm",
     "30",
     "\u00B130%",
     0.61,
     1.12,
     "0.61~1.12 N.m",
     6.17,
     11.46,
     "6.17~11.46 Kgf.cm"},
    // Band ends a hair off a half hundredth: 33.014999999987 kgf·cm rounds down.
    {"kgfcm_low_just_below_half", ScrewWithClass("16.5", "12", "20392", "C3"), 4047, "4047 N.mm",
     "20", "\u00B120%", 3.24, 4.86, "3.24~4.86 N.m", 33.01, 49.52, "33.01~49.52 Kgf.cm"},
    // 5.57500000015 N·m rounds up; 4.56 N·m is held one double above 4.56.
    {"nm_high_just_above_half", ScrewWithClass("41.75", "6", "22703", "C0"), 5068, "5068 N.mm",
     "10", "\u00B110%", OneAbove(4.56), 5.58, "4.56~5.58 N.m", 46.51, 56.85, "46.51~56.85 Kgf.cm"},
    // Both kgf·cm ends just below a half: 31.0949999999 and 51.8249999986.
    {"kgfcm_both_just_below_half", ScrewWithClass("50.5", "8", "14342", "C5"), 4066, "4066 N.mm",
     "25", "\u00B125%", OneAbove(3.05), 5.08, "3.05~5.08 N.m", 31.09, 51.82, "31.09~51.82 Kgf.cm"},
    // 0.604999998 N·m shows as 0.6; 35 % is 34.999... in per cent.
    {"nm_high_0_6_and_rate_35", ScrewWithClass("16.5", "12", "2258", "C3"), 448, "448 N.mm", "35",
     "\u00B135%", 0.29, 0.6, "0.29~0.6 N.m", 2.97, 6.17, "2.97~6.17 Kgf.cm"},
    // 1.375 N·m is exactly a half hundredth in binary, yet the hundredth as
    // a double is a little above 0.01: 137.4999... hundredths, so 1.37 (a
    // tie to even would give 1.38).
    {"exact_half_rounds_down",
     {1375, 0.0},
     1375,
     "1375 N.mm",
     "0",
     "\u00B10%",
     1.37,
     1.37,
     "1.37~1.37 N.m",
     14.02,
     14.02,
     "14.02~14.02 Kgf.cm"},
};

class ShownResults : public ::testing::TestWithParam<ShownCase> {};

// Each of the three results is checked in the same way: the value against the row, the text
// against the row, the text rebuilt from the value, and both against the functions that return
// just one of them. A change that moves a value without its text, or the reverse, fails here.
TEST_P(ShownResults, ValuesAndTheTextsMadeFromThem) {
    const auto& c = GetParam();
    const skarvel::StandardTorqueShown torque = skarvel::ShowStandardTorque(c.in.torque);
    EXPECT_EQ(torque.rounded, c.rounded);
    EXPECT_EQ(torque.text, c.torqueText);
    EXPECT_EQ(torque.text, skarvel::FormatNumber(static_cast<Extended>(torque.rounded)) + " N.mm");
    EXPECT_EQ(torque.text, skarvel::StandardTorqueText(c.in.torque));

    const skarvel::RateShown rate = skarvel::ShowRate(c.in.rate);
    EXPECT_EQ(rate.percent, skarvel::RatePercent(c.in.rate));
    // Compared as text because the value need not be whole: for a rate of 0.35 it is 34.999...,
    // which still formats as 35.
    EXPECT_EQ(skarvel::FormatNumber(rate.percent), c.percent);
    EXPECT_EQ(rate.text, c.rateText);
    EXPECT_EQ(rate.text, "\u00B1" + skarvel::FormatNumber(rate.percent) + "%");
    EXPECT_EQ(rate.text, skarvel::RateText(c.in.rate));

    const skarvel::TorqueBandShown nm = skarvel::ShowTorqueRangeNm(c.in.torque, c.in.rate);
    EXPECT_EQ(nm.band.low, c.nmLow);
    EXPECT_EQ(nm.band.high, c.nmHigh);
    const skarvel::TorqueBand nmValues = skarvel::TorqueRangeNm(c.in.torque, c.in.rate);
    EXPECT_EQ(nmValues.low, nm.band.low);
    EXPECT_EQ(nmValues.high, nm.band.high);
    EXPECT_EQ(nm.text, c.nmText);
    // Formatting the ends again also covers dropped zeros: an end of 0.60 must appear as 0.6 in
    // both places.
    EXPECT_EQ(nm.text, skarvel::FormatNumber(nm.band.low) + "~" +
                           skarvel::FormatNumber(nm.band.high) + " N.m");
    EXPECT_EQ(nm.text, skarvel::TorqueRangeNmText(c.in.torque, c.in.rate));

    const skarvel::TorqueBandShown kgfcm = skarvel::ShowTorqueRangeKgfcm(c.in.torque, c.in.rate);
    EXPECT_EQ(kgfcm.band.low, c.kgfcmLow);
    EXPECT_EQ(kgfcm.band.high, c.kgfcmHigh);
    const skarvel::TorqueBand kgfcmValues = skarvel::TorqueRangeKgfcm(c.in.torque, c.in.rate);
    EXPECT_EQ(kgfcmValues.low, kgfcm.band.low);
    EXPECT_EQ(kgfcmValues.high, kgfcm.band.high);
    EXPECT_EQ(kgfcm.text, c.kgfcmText);
    EXPECT_EQ(kgfcm.text, skarvel::FormatNumber(kgfcm.band.low) + "~" +
                              skarvel::FormatNumber(kgfcm.band.high) + " Kgf.cm");
    EXPECT_EQ(kgfcm.text, skarvel::TorqueRangeKgfcmText(c.in.torque, c.in.rate));
}

INSTANTIATE_TEST_SUITE_P(Screws, ShownResults, ::testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fields hold texts as typed, including ones that are not numbers.
struct GroupCase {
    const char* a;
    const char* b;
    const char* c; // unused for the ratio group
    int expected;  // 1 usable, 0 unusable, -1 conversion failure
};

class RatioGroup : public ::testing::TestWithParam<GroupCase> {};

// A field is converted and tested before the next one is looked at. So an empty first field with
// "abc" after it is merely unusable, while "abc" followed by an empty field is a conversion
// failure.
TEST_P(RatioGroup, TestsInOrderStoppingAtTheFirstFailure) {
    const auto& c = GetParam();
    if (c.expected < 0)
        EXPECT_THROW(skarvel::IsRatioGroupUsable(c.a, c.b), skarvel::ConversionError);
    else
        EXPECT_EQ(skarvel::IsRatioGroupUsable(c.a, c.b), c.expected == 1);
}

// A lone "." and "-0" count as zero, but a single space is not a number and throws. Just zero is
// ruled out, not negative values: -1300 is usable.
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

// The "x" texts are probes: they would throw if converted, so a result of 0 proves that the test
// stopped before reaching them. "0e5" shows that zero is judged by value and not by spelling.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TorqueGroup,
    ::testing::Values(GroupCase{"41.75", "10", "3000", 1}, GroupCase{"", "x", "x", 0},
                      GroupCase{"0", "x", "x", 0}, GroupCase{"41.75", "", "x", 0},
                      GroupCase{"41.75", ".", "x", 0}, GroupCase{"41.75", "10", "", 0},
                      GroupCase{"41.75", "10", "0e5", 0}, GroupCase{"x", "10", "3000", -1},
                      GroupCase{"41.75", "x", "3000", -1}, GroupCase{"41.75", "10", "x", -1}));

} // namespace
