// SPDX-License-Identifier: MIT
// The core computes the same digits whatever x87 and SSE mode a foreign
// library left in the process, and hands the caller its own mode back.

#include "calc/calc.h"
#include "calc/fpu_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace detail = skarvel::detail;
using skarvel::Extended;

// A mode foreign code may leave behind: the x87 control word and MXCSR.
struct ForeignMode {
    const char* name;
    std::uint16_t x87;
    std::uint32_t mxcsr;
};

const ForeignMode kForeignModes[] = {
    // Single precision, as a Direct3D device sets it without its
    // preserve-the-FPU flag.
    {"Precision24Bit", 0x007F, 0x1F80},
    // Double precision, the default of the Microsoft run time on 32-bit x86.
    {"Precision53Bit", 0x027F, 0x1F80},
    {"Precision53BitTowardZero", 0x0E7F, 0x7F80},
    {"Precision64BitUpward", 0x0B7F, 0x5F80},
    {"Precision24BitDownwardFlushToZero", 0x047F, 0xBFC0},
    // Invalid operation, division by zero and overflow unmasked, as Delphi
    // and C++Builder programs and their libraries run.
    {"InvalidZeroOverflowUnmasked", 0x1332, 0x1900},
    // Every exception unmasked, inexact results included.
    {"EveryExceptionUnmasked53BitTowardZero", 0x0E40, 0x6000},
};

// A computation through the public entries, with the texts and bits it gives
// under the core's own mode. Between two entries only values are passed on:
// arithmetic in the test itself would run in the foreign mode.
struct Computation {
    const char* name;
    std::string (*run)();
    const char* expected;
};

// The bytes of a value, most significant first; integer work only.
std::string HexBytes(const void* value, std::size_t size) {
    unsigned char bytes[16];
    std::memcpy(bytes, value, size);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = size; i-- > 0;) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string Joined(const std::vector<skarvel::PrecisionClass>& classes) {
    std::string text;
    for (const auto& c : classes) {
        if (!text.empty())
            text += ' ';
        text += c;
    }
    return text;
}

double DefaultTorque() {
    return skarvel::ComputeStandardTorque(skarvel::ParseNumber("41.75"), skarvel::ParseNumber("10"),
                                          skarvel::ParseNumber("3000"));
}

const Computation kComputations[] = {
    {"DefaultRatio",
     [] { return skarvel::LDRatioText(skarvel::ParseNumber("1300"), skarvel::ParseNumber("40")); },
     "32.5"},
    {"DefaultTorqueText", [] { return skarvel::StandardTorqueText(DefaultTorque()); }, "865 N.mm"},
    // 53-bit precision stores the last bit one higher.
    {"DefaultTorqueStored",
     [] {
         const double torque = DefaultTorque();
         return HexBytes(&torque, sizeof torque);
     },
     "408b04ca177d60d1"},
    {"DefaultClasses",
     [] {
         return Joined(skarvel::OfferedPrecisionClassesFromTexts("1300", "32.5", DefaultTorque()));
     },
     "C0 C1 C3 C5 C7"},
    {"DefaultRate",
     [] {
         return skarvel::RateText(
             skarvel::LookupVariationRateFromTexts("C3", "1300", "32.5", DefaultTorque()).value());
     },
     "\u00B130%"},
    {"DefaultBandNm", [] { return skarvel::TorqueRangeNmText(DefaultTorque(), 0.30); },
     "0.61~1.12 N.m"},
    {"DefaultBandKgfcm", [] { return skarvel::TorqueRangeKgfcmText(DefaultTorque(), 0.30); },
     "6.17~11.46 Kgf.cm"},
    {"ThousandOverThree", [] { return skarvel::LDRatioText(1000, 3); }, "333.333333333333"},
    // One tenth in all 64 bits of the significand (ten bytes of the format).
    {"ParsedTenth",
     [] {
         const Extended tenth = skarvel::ParseNumber("0.1");
         return HexBytes(&tenth, 10);
     },
     "3ffbcccccccccccccccd"},
    // More digits than the fast path takes, and an exponent beyond its
    // exact powers of ten: both go through the C library's conversion.
    {"ParsedTwentyDigits",
     [] {
         const Extended third = skarvel::ParseNumber("0.33333333333333333333");
         return HexBytes(&third, 10);
     },
     "3ffdaaaaaaaaaaaaaaab"},
    {"ParsedLargeExponent",
     [] {
         const Extended value = skarvel::ParseNumber("1e30");
         return HexBytes(&value, 10);
     },
     "4062c9f2c9cd04674edf"},
    // Just above 4000 mm the ratio no longer counts; at 53 bits the text
    // would read as 4000 exactly and land in another column.
    {"LengthJustAbove4000",
     [] {
         return Joined(skarvel::OfferedPrecisionClassesFromTexts("4000.0000000000001", "50", 1000));
     },
     "C3 C5 C7"},
    // Table edges: the upper bound of a band belongs to it.
    {"TorqueAtUpperTableEdge",
     [] { return skarvel::RateText(skarvel::LookupVariationRate(4000, 40, 10000, 7).value()); },
     "\u00B130%"},
    {"TorqueAboveUpperTableEdge",
     [] { return Joined(skarvel::OfferedPrecisionClasses(4000, 40, 10000.000000000002)); }, ""},
    {"TorqueTieRoundsToEven", [] { return skarvel::StandardTorqueText(864.5); }, "864 N.mm"},
    {"HundredthsRoundToNearest",
     [] { return skarvel::FormatNumber(skarvel::RoundToHundredths(11.46098)); }, "11.46"},
    {"ExtendedOverflow",
     [] {
         return skarvel::StandardTorqueText(
             skarvel::ComputeStandardTorque(41.75L, 10, skarvel::ParseNumber("1.18e4932")));
     },
     "Floating point overflow"},
    {"OverflowWhenStored",
     [] { return skarvel::StandardTorqueText(skarvel::ComputeStandardTorque(41.75L, 10, 1e309L)); },
     "Floating point overflow"},
    {"LogarithmOfNegative",
     [] { return skarvel::StandardTorqueText(skarvel::ComputeStandardTorque(41.75L, -10, 3000)); },
     "Invalid floating point operation"},
    {"IntegerOutOfRange", [] { return skarvel::StandardTorqueText(1e20); },
     "Invalid floating point operation"},
    {"ZeroDiameter", [] { return skarvel::LDRatioText(1300, 0); },
     "Floating point division by zero"},
    {"NotANumber", [] { return skarvel::FormatNumber(skarvel::ParseNumber("4x")); },
     "'4x' is not a valid floating point value"},
};

void PrintTo(const ForeignMode& mode, std::ostream* os) {
    *os << mode.name;
}

void PrintTo(const Computation& computation, std::ostream* os) {
    *os << computation.name;
}

struct Outcome {
    std::string text;
    std::uint16_t x87;
    std::uint32_t mxcsr;
};

// Runs a computation with the foreign mode loaded and reads the mode back
// before the test's own code runs again under its usual one.
Outcome RunUnder(const ForeignMode& mode, std::string (*run)()) {
    Outcome outcome{};
    const std::uint16_t x87 = detail::ReadX87ControlWord();
    const std::uint32_t mxcsr = detail::ReadMxcsr();
    // As foreign code loads its word: a flag left from earlier work would
    // fault at once where the word unmasks it.
    detail::ClearX87ExceptionFlags();
    detail::LoadX87ControlWord(mode.x87);
    detail::LoadMxcsr(mode.mxcsr);
    try {
        outcome.text = run();
    } catch (const skarvel::CalcError& e) {
        outcome.text = e.message();
    } catch (const std::exception& e) {
        outcome.text = std::string("unexpected exception: ") + e.what();
    }
    outcome.x87 = detail::ReadX87ControlWord();
    outcome.mxcsr = detail::ReadMxcsr();
    detail::LoadX87ControlWord(x87);
    detail::LoadMxcsr(mxcsr);
    return outcome;
}

class UnderForeignMode : public ::testing::TestWithParam<std::tuple<ForeignMode, Computation>> {};

TEST_P(UnderForeignMode, SameDigitsAndTheCallersModeBack) {
    const auto& [mode, computation] = GetParam();
    const Outcome outcome = RunUnder(mode, computation.run);
    EXPECT_EQ(outcome.text, computation.expected);
    // The bits a program sets: exception masks, precision, rounding and
    // infinity control.
    constexpr std::uint16_t kX87Settable = 0x1F3F;
    EXPECT_EQ(outcome.x87 & kX87Settable, mode.x87 & kX87Settable) << std::hex << outcome.x87;
    // The exception flags of MXCSR are not part of the mode.
    EXPECT_EQ(outcome.mxcsr & detail::kMxcsrModeBits, mode.mxcsr & detail::kMxcsrModeBits)
        << std::hex << outcome.mxcsr;
}

INSTANTIATE_TEST_SUITE_P(Calculations, UnderForeignMode,
                         ::testing::Combine(::testing::ValuesIn(kForeignModes),
                                            ::testing::ValuesIn(kComputations)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The foreign modes above are real: loaded by the test, a lowered precision
// changes the test's own arithmetic.
TEST(ForeignMode, LoweredPrecisionChangesPlainArithmetic) {
    volatile long double one = 1;
    volatile long double tiny = 0x1p-40L;
    volatile long double sum = 0;
    const std::uint16_t x87 = detail::ReadX87ControlWord();
    detail::LoadX87ControlWord(0x007F);
    sum = one + tiny;
    detail::LoadX87ControlWord(x87);
    EXPECT_EQ(sum, 1.0L);
    EXPECT_NE(one + tiny, 1.0L);
}

} // namespace
