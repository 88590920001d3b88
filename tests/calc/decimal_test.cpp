// SPDX-License-Identifier: MIT
// The fast binary-to-decimal path must give the same 18 digits as the C
// library's exact conversion, over the whole extended range.
#include "calc/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using skarvel::detail::ToDecimal18;
using skarvel::detail::ToDecimal18Reference;

void ExpectSame(long double value) {
    const auto fast = ToDecimal18(value);
    const auto reference = ToDecimal18Reference(value);
    EXPECT_EQ(fast.digits, reference.digits) << static_cast<double>(value);
    EXPECT_EQ(fast.exponent, reference.exponent) << static_cast<double>(value);
}

TEST(ToDecimal18, MatchesTheExactConversionOnRandomBitPatterns) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        // Any significand, exponents spread over the range the calculator sees
        // most and, more thinly, over the whole format.
        const std::uint64_t significand = random() | (1ULL << 63);
        const int exponent = i % 10 == 0 ? static_cast<int>(random() % 32000) - 16000
                                         : static_cast<int>(random() % 200) - 100;
        const long double value = std::ldexp(static_cast<long double>(significand), exponent - 63);
        ExpectSame(value);
    }
}

TEST(ToDecimal18, MatchesTheExactConversionNearPowersOfTen) {
    for (int e = -40; e <= 40; ++e) {
        const long double p = std::pow(10.0L, e);
        ExpectSame(p);
        ExpectSame(std::nextafter(p, 0.0L));
        ExpectSame(std::nextafter(p, 1e4000L));
    }
}

TEST(ToDecimal18, MatchesTheExactConversionOnDecimalLookingValues) {
    // Hundredths and rates: the values the range texts are made of.
    for (int n = 1; n < 100000; n += 7) {
        ExpectSame(static_cast<double>(n) / 100);
        ExpectSame(static_cast<long double>(static_cast<double>(n) / 100) * 100);
    }
}

TEST(ToDecimal18, HandlesTheExtremesOfTheFormat) {
    ExpectSame(std::numeric_limits<long double>::max());
    ExpectSame(std::numeric_limits<long double>::min());
    ExpectSame(std::numeric_limits<long double>::denorm_min());
    ExpectSame(-1.5L);
}

} // namespace
