// SPDX-License-Identifier: MIT
// The extended type the core computes in, and the few functions of <cmath>
// and <cstdlib> it calls on it, under one name for both implementations:
// the x87 unit's long double (GCC on x86, the reference digits) or the same
// format in software (soft_extended.h) where there is no x87 unit. The build
// chooses one (SKARVEL_EXTENDED in CMake); the core's code is the same for both.
#pragma once

#if SKARVEL_SOFTWARE_EXTENDED

#include "calc/soft_extended.h"

namespace skarvel {

using Extended = soft::SoftExtended;
// The arithmetic's name, for benchmarks and reports.
inline constexpr const char* kExtendedArithmetic = "software (MPFR)";
using soft::Exp;
using soft::FormatE17;
using soft::IsInf;
using soft::IsNan;
using soft::Log;
using soft::ParseDecimal;
using soft::Rint;

} // namespace skarvel

#else

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace skarvel {

using Extended = long double;
// The arithmetic's name, for benchmarks and reports.
inline constexpr const char* kExtendedArithmetic = "x87";

inline bool IsNan(Extended value) noexcept {
    return std::isnan(value);
}
inline bool IsInf(Extended value) noexcept {
    return std::isinf(value);
}
// The core's mode rounds to nearest, ties to even. (rint rather than
// nearbyint: the same result without saving and restoring the whole
// floating-point environment on every call.)
inline Extended Rint(Extended value) noexcept {
    return std::rint(value);
}
inline Extended Log(Extended value) noexcept {
    return std::log(value);
}
inline Extended Exp(Extended value) noexcept {
    return std::exp(value);
}
inline Extended ParseDecimal(const char* text) noexcept {
    return std::strtold(text, nullptr);
}
inline std::string FormatE17(Extended value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", value);
    return buffer;
}

} // namespace skarvel

#endif

#include <cstdint>

namespace skarvel {

// |value| = significand * 2^exponent exactly, for a finite value.
struct ExtendedParts {
    std::uint64_t significand;
    int exponent;
};

inline ExtendedParts Decompose(Extended value) noexcept {
    // Read straight from the x87 encoding (64-bit significand with explicit
    // integer bit, then sign and 15-bit biased exponent): converting through
    // frexp and integer casts would switch the x87 rounding mode several
    // times per call.
#if SKARVEL_SOFTWARE_EXTENDED
    const std::uint64_t m = value.Significand();
    const std::uint16_t signAndExponent = value.SignExponent();
#else
    std::uint64_t m = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&m, &value, sizeof m);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&value) + sizeof m,
                sizeof signAndExponent);
#endif
    const int biased = signAndExponent & 0x7FFF;
    return {m, (biased == 0 ? 1 : biased) - 16383 - 63};
}

} // namespace skarvel
