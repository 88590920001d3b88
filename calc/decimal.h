// SPDX-License-Identifier: MIT
// Binary-to-decimal conversion of extended values to 18 significant digits.
// Internal to the core; exposed so that the tests can hold the fast path
// against the C library's exact conversion.
#pragma once

#include "calc/extended.h"

#include <cstdint>

namespace skarvel::detail {

// value = digits * 10^(exponent - 18), with 10^17 <= digits < 10^18, i.e.
// `exponent` counts the digits before the decimal point (0.5 -> 0, 865 -> 3).
struct Decimal18 {
    std::uint64_t digits;
    int exponent;
};

// |value| rounded to 18 significant digits, to nearest with ties to even.
// value must be finite and non-zero.
Decimal18 ToDecimal18(Extended value);

// The same through the C library's "%.17Le" conversion (exact, slower), or
// its equivalent for the software type.
Decimal18 ToDecimal18Reference(Extended value);

} // namespace skarvel::detail
