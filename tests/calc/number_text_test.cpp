// SPDX-License-Identifier: MIT
#include "calc/calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

using skarvel::ConversionError;
using skarvel::Extended;
using skarvel::FormatNumber;
using skarvel::ParseNumber;

// Pins down how text becomes a number, how a number becomes text, and how values are rounded or
// narrowed in between. Most groups pair a case struct with a parameterized fixture, and one test
// body runs once per table row, so a new case needs just a new row. Two seeded random loops cover
// ground the tables cannot: one compares parsing with strtold, the other sends formatted text back
// through the parser. Failures are part of the contract too, and are checked by exception type
// and, in places, by exact message.
struct ParseCase {
    const char* text;
    Extended expected;
};

class ParseAccepts : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAccepts, GivesTheValue) {
    const Extended value = ParseNumber(GetParam().text);
    // Compares by value, so a zero of either sign matches the expected 0 for "-.".
    EXPECT_EQ(value, GetParam().expected) << GetParam().text;
}

// Digits are optional around a point, even on both sides, so a lone "." and ".e5" read as 0.
// Spaces at either end are skipped. The last row is the largest finite value written to 21 digits;
// it must round to that maximum and not count as overflow.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseAccepts,
    ::testing::Values(ParseCase{".", 0}, ParseCase{"+.", 0}, ParseCase{"-.", 0}, ParseCase{"5.", 5},
                      ParseCase{".5", 0.5L}, ParseCase{" 12 ", 12}, ParseCase{"2e3", 2000},
                      ParseCase{"2E-3", 2e-3L}, ParseCase{"+1.5e+2", 150},
                      ParseCase{"   -0.25   ", -0.25L}, ParseCase{"007", 7}, ParseCase{".e5", 0},
                      ParseCase{"41.75", 41.75L}, ParseCase{"0.1", 0.1L}, ParseCase{"1300", 1300},
                      ParseCase{"12345678901234567890123", 12345678901234567890123.0L},
                      ParseCase{"0.000000000000000000000000000001", 1e-30L},
                      // Underflow is no failure: the value just becomes 0.
                      ParseCase{"1e-5000", 0}, ParseCase{"-1e-99999999999999999999", 0},
                      ParseCase{"1e4932", 1e4932L},
                      ParseCase{"1.18973149535723176502e4932",
                                std::numeric_limits<Extended>::max()}));

class ParseRejects : public ::testing::TestWithParam<const char*> {};

// The message quotes the input as given, spaces included: the text " " must yield "' ' is not a
// valid floating point value".
TEST_P(ParseRejects, WithTheWholeTextInTheMessage) {
    const std::string text = GetParam();
    try {
        ParseNumber(text);
        FAIL() << "accepted '" << text << "'";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid floating point value");
        EXPECT_EQ(e.text(), text);
    }
}

// strtold alone would accept "0x10", "inf", "nan" and a leading tab, and would stop quietly at the
// comma in "1,5", so the grammar has to be stricter than the C library's. Overflow, as in
// "1e5000", is reported as a conversion error, unlike underflow.
INSTANTIATE_TEST_SUITE_P(Grammar, ParseRejects,
                         ::testing::Values("", " ", "abc", "1.2.3", "1,5", "\t1", "1\t", "e5", "1e",
                                           "1e+", "--1", "+-1", "1 2", "- 1", "0x10", "1_000",
                                           "\xEF\xBC\x91", "5%", "1e5000", "-1e5000",
                                           "1e99999999999999999999", "1.2e3.4", "inf", "nan"));

TEST(ParseNumber, RejectsEmbeddedNul) {
    // The literal is split because "\02" would be a single octal escape. The explicit length 3
    // keeps the NUL and the "2"; without it the string would end after "1" and parse as a valid
    // number.
    const std::string text("1\0"
                           "2",
                           3);
    EXPECT_THROW(ParseNumber(text), ConversionError);
}

// The reading is correctly rounded, whichever internal path it takes.
TEST(ParseNumber, AgreesWithCorrectlyRoundedConversion) {
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        // One to 24 digits, so the significand falls both within and beyond what 64 bits can hold.
        const int digitCount = 1 + static_cast<int>(random() % 24);
        std::string digits;
        for (int d = 0; d < digitCount; ++d)
            digits += static_cast<char>('0' + random() % 10);
        // From -40 to 40. With at most 24 digits the value stays below 1e64, so no case can
        // overflow and throw.
        const int exponent = static_cast<int>(random() % 81) - 40;
        const std::string text = digits + "e" + std::to_string(exponent);
        // The text has no decimal point, so strtold gives the same reference in any locale.
        // Equality is exact: an error in the last bit fails.
        EXPECT_EQ(ParseNumber(text), std::strtold(text.c_str(), nullptr)) << text;
    }
}

struct FormatCase {
    Extended value;
    const char* text;
};

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, GivesTheText) {
    EXPECT_EQ(FormatNumber(GetParam().value), GetParam().text);
}

// Text carries at most 15 significant digits, with trailing zeros dropped and no sign on zero. The
// rounded value picks the notation: 0.0001 stays plain while 0.00001 becomes "1E-5", and
// 999999999999999 stays plain while 1e15 becomes "1E15". For example, 123456789012345678 keeps
// 1.23456789012345, and the following 6 rounds it up to "1.23456789012346E17".
INSTANTIATE_TEST_SUITE_P(
    GeneralFormat, FormatNumberTest,
    ::testing::Values(FormatCase{32.5L, "32.5"}, FormatCase{1000.0L / 3, "333.333333333333"},
                      FormatCase{865, "865"}, FormatCase{30, "30"}, FormatCase{0.0001L, "0.0001"},
                      FormatCase{0.00001L, "1E-5"},
                      FormatCase{999999999999999.0L, "999999999999999"}, FormatCase{1e15L, "1E15"},
                      FormatCase{2.5e398L, "2.5E398"}, FormatCase{-0.61L, "-0.61"},
                      FormatCase{0, "0"}, FormatCase{-0.0L, "0"}, FormatCase{0.001L, "0.001"},
                      FormatCase{0.1L, "0.1"}, FormatCase{2.0L / 3, "0.666666666666667"},
                      FormatCase{-2.0L / 3, "-0.666666666666667"},
                      FormatCase{123456789012345678.0L, "1.23456789012346E17"},
                      FormatCase{1e-10L, "1E-10"}, FormatCase{-1.5e-7L, "-1.5E-7"},
                      // A 16th digit of 5 rounds up and may carry into a new leading digit.
                      FormatCase{999999999999999.5L, "1E15"}, FormatCase{9.9999999999999995L, "10"},
                      FormatCase{0.00099999999999999995L, "0.001"},
                      // 0.3 as a double times 100 is 29.99999999999999889 in extended.
                      FormatCase{static_cast<Extended>(0.3) * 100, "30"},
                      FormatCase{static_cast<Extended>(0.61), "0.61"},
                      FormatCase{std::numeric_limits<Extended>::max(), "1.18973149535723E4932"},
                      FormatCase{std::numeric_limits<Extended>::denorm_min(),
                                 "3.64519953188247E-4951"},
                      FormatCase{-std::numeric_limits<Extended>::min(), "-3.36210314311209E-4932"},
                      FormatCase{std::numeric_limits<double>::max(), "1.79769313486232E308"}));

// Whatever FormatNumber writes reads back to a value that writes the same.
TEST(FormatNumber, RoundTripsThroughParseNumber) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    for (int i = 0; i < 20000; ++i) {
        // Scales by a power of two from -200 to 199, which reaches both plain and exponent
        // notation.
        const Extended value = std::ldexp(static_cast<long double>(mantissa(random)),
                                          static_cast<int>(random() % 400) - 200);
        const std::string text = FormatNumber(value);
        // Texts are compared, not values, because 15 digits cannot carry all the bits of the
        // original number.
        EXPECT_EQ(FormatNumber(ParseNumber(text)), text) << text;
    }
}

struct RoundCase {
    Extended value;
    std::int64_t rounded;
};

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, TiesGoToEven) {
    EXPECT_EQ(skarvel::RoundHalfEven(GetParam().value), GetParam().rounded);
}

// 864.5 goes down to 864 and 865.5 up to 866, both even. The range is lopsided: 2^63 - 1 is the
// largest result, yet -2^63 itself still fits.
INSTANTIATE_TEST_SUITE_P(Values, RoundHalfEvenTest,
                         ::testing::Values(RoundCase{864.5L, 864}, RoundCase{865.5L, 866},
                                           RoundCase{864.6L, 865}, RoundCase{-0.5L, 0},
                                           RoundCase{-1.5L, -2}, RoundCase{2.5L, 2},
                                           RoundCase{0.49999999999999999995L, 0},
                                           RoundCase{0x1p63L - 1, INT64_MAX},
                                           RoundCase{-0x1p63L, INT64_MIN}));

// The first two values lie one step outside the range on either side. NaN needs its own case,
// since it compares false with both bounds.
TEST(RoundHalfEven, FailsOutsideTheSigned64BitRange) {
    for (const Extended value : std::initializer_list<Extended>{
             0x1p63L, -0x1p63L - 1, 1e19L, -1e300L, std::numeric_limits<Extended>::infinity(),
             std::numeric_limits<Extended>::quiet_NaN()}) {
        try {
            skarvel::RoundHalfEven(value);
            FAIL() << "rounded " << static_cast<double>(value);
        } catch (const skarvel::InvalidOperationError& e) {
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
    }
}

struct HundredthsCase {
    double value;
    const char* text;
};

class RoundToHundredthsTest : public ::testing::TestWithParam<HundredthsCase> {};

TEST_P(RoundToHundredthsTest, GivesTheText) {
    EXPECT_EQ(FormatNumber(skarvel::RoundToHundredths(GetParam().value)), GetParam().text);
}

// 0.6052 is 60.52 hundredths, which rounds to 61 and gives 0.61; negative values mirror this.
// 12345.678 is 1234567.8 hundredths, giving 12345.68.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundToHundredthsTest,
    ::testing::Values(HundredthsCase{0.6052, "0.61"}, HundredthsCase{11.46098, "11.46"},
                      HundredthsCase{-0.6052, "-0.61"}, HundredthsCase{1.12398, "1.12"},
                      // 0.005 / 0.01 is exactly one half as doubles: ties to even.
                      HundredthsCase{0.005, "0"}, HundredthsCase{0.0, "0"},
                      HundredthsCase{12345.678, "12345.68"}));

// Compares the doubles directly, because 15-digit text would hide an error in the last bit.
TEST(RoundToHundredths, ResultIsTheDoubleNearestTheHundredth) {
    EXPECT_EQ(skarvel::RoundToHundredths(0.6052), 0.61);
    EXPECT_EQ(skarvel::RoundToHundredths(11.46098), 11.46);
}

TEST(RoundToHundredths, FailsWhenTheHundredthsLeaveThe64BitRange) {
    // 1e17 is 1e19 hundredths, above the 64-bit limit of about 9.22e18, although the input itself
    // is an ordinary double.
    EXPECT_THROW(skarvel::RoundToHundredths(1e17), skarvel::InvalidOperationError);
}

TEST(StoreDouble, OverflowsBeyondTheDoubleRangeAndUnderflowsSilently) {
    // 1e309 is finite as a long double but exceeds the largest double, about 1.8e308, so the
    // failure arises in the narrowing.
    EXPECT_THROW(skarvel::StoreDouble(1e309L), skarvel::OverflowError);
    EXPECT_THROW(skarvel::StoreDouble(-1e309L), skarvel::OverflowError);
    EXPECT_EQ(skarvel::StoreDouble(1e-400L), 0.0);
    EXPECT_EQ(skarvel::StoreDouble(0.1L), 0.1);
}

struct BoxCase {
    const char* message;
    const char* text;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ErrorBoxTextTest, AppendsAPeriodAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(skarvel::ErrorBoxText(GetParam().message), GetParam().text);
}

// The last character decides, by its code: "-" is 0x2D, "." is 0x2E and "/" is 0x2F. So "a-" and
// "done." stay as they are, while "a/", digits and letters gain a period. An empty message has no
// last character and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(BoxCase{"'abc' is not a valid floating point value",
                              "'abc' is not a valid floating point value."},
                      BoxCase{"Invalid floating point operation",
                              "Invalid floating point operation."},
                      BoxCase{"Floating point overflow", "Floating point overflow."},
                      BoxCase{"done.", "done."}, BoxCase{"a-", "a-"}, BoxCase{"a/", "a/."},
                      BoxCase{"", ""}, BoxCase{"1", "1."}));

} // namespace
