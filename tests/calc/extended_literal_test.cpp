// SPDX-License-Identifier: MIT
// The core writes its inexact constants (pi, 9.807 N per kgf, the torque
// factor 0.05) as long double literals. Where long double is not the x87
// format (binary128 on arm64 and WebAssembly) the compiler rounds the decimal
// literal to that type first and the software format rounds it again, to 64
// bits; the constants must still come out as the correctly rounded value of
// their decimal text, or such a build would print other digits than the x87
// one. Both conversions are checked: at compile time, as the core's constexpr
// constants take it, and at run time.

#include "calc/soft_extended.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using skarvel::soft::SoftExtended;

struct Literal {
    const char* name;
    SoftExtended atCompileTime;
    long double value;
    const char* text;
};

// The digits are written once: as the literal (twice converted) and as text.
#define SKARVEL_LITERAL(name, digits)                                                              \
    { name, digits##L, digits##L, #digits }

constexpr Literal kLiterals[] = {
    SKARVEL_LITERAL("pi", 3.14159265358979323846264338327950288),
    SKARVEL_LITERAL("newton_per_kgf", 9.807),
    SKARVEL_LITERAL("torque_factor", 0.05),
};

#undef SKARVEL_LITERAL

std::string Hex(const SoftExtended& value) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", value.SignExponent(),
                  static_cast<unsigned long long>(value.Significand()));
    return text;
}

class LongDoubleLiteral : public testing::TestWithParam<Literal> {};

TEST_P(LongDoubleLiteral, IsTheCorrectlyRoundedText) {
    const Literal& c = GetParam();
    const SoftExtended fromText = skarvel::soft::ParseDecimal(c.text);
    EXPECT_EQ(Hex(c.atCompileTime), Hex(fromText)) << "at compile time";
    EXPECT_EQ(Hex(SoftExtended(c.value)), Hex(fromText)) << "at run time";
}

INSTANTIATE_TEST_SUITE_P(CoreConstants, LongDoubleLiteral, testing::ValuesIn(kLiterals),
                         [](const testing::TestParamInfo<Literal>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
