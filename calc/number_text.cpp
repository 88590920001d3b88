// SPDX-License-Identifier: MIT
// Number text conversion: the one place where field texts become numbers and
// numbers become display texts.

#include "calc/calc.h"
#include "calc/decimal.h"
#include "calc/fpu_mode.h"
#include "calc/internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace skarvel {

namespace {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Powers of ten that the 64-bit significand holds exactly (5^27 < 2^64).
constexpr int kExactPow10Max = 27;
constexpr Extended kExactPow10[kExactPow10Max + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// Exponents beyond this are saturated while reading; any such value is far
// outside the extended range (about 1e-4951 .. 1.19e4932) anyway.
constexpr long long kExponentCap = 1000000000LL;

// The value of the decimal digits intDigits fracDigits times 10^scale (scale
// already counts the fraction digits), correctly rounded, for the texts the
// fast path cannot take: many digits or a large exponent.
Extended ParseDigitsExactly(std::string_view text, std::string_view intDigits,
                            std::string_view fracDigits, long long scale) {
    // Significant digits without leading and trailing zeros.
    std::string digits;
    for (const std::string_view run : {intDigits, fracDigits})
        for (const char c : run)
            if (c != '0' || !digits.empty())
                digits += c;
    if (digits.empty())
        return 0;
    std::size_t trailing = 0;
    while (digits[digits.size() - 1 - trailing] == '0')
        ++trailing;
    digits.resize(digits.size() - trailing);
    scale += static_cast<long long>(trailing);

    // The value lies in [10^(magnitude-1), 10^magnitude).
    const long long magnitude = scale + static_cast<long long>(digits.size());
    if (magnitude > 4940)
        throw ConversionError(text);
    if (magnitude < -4960)
        return 0;
    // No decimal point in what strtold sees, so the locale cannot matter.
    char exponentText[32];
    std::snprintf(exponentText, sizeof exponentText, "e%lld", scale);
    digits += exponentText;
    const Extended value = ParseDecimal(digits.c_str());
    if (IsInf(value))
        throw ConversionError(text);
    return value;
}

} // namespace

namespace internal {

Extended ParseNumber(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t intBegin = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    const std::size_t intEnd = i;
    bool point = false;
    std::size_t fracBegin = i;
    std::size_t fracEnd = i;
    if (i < n && text[i] == '.') {
        point = true;
        fracBegin = ++i;
        while (i < n && IsDigit(text[i]))
            ++i;
        fracEnd = i;
    }
    if (intBegin == intEnd && !point)
        throw ConversionError(text);
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        const std::size_t expBegin = i;
        while (i < n && IsDigit(text[i])) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
            ++i;
        }
        if (i == expBegin)
            throw ConversionError(text);
        if (exponentNegative)
            exponent = -exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        throw ConversionError(text);

    const long long scale = exponent - static_cast<long long>(fracEnd - fracBegin);
    const std::string_view intDigits = text.substr(intBegin, intEnd - intBegin);
    const std::string_view fracDigits = text.substr(fracBegin, fracEnd - fracBegin);

    // Up to 19 significant digits fit a 64-bit integer; with an exactly
    // representable power of ten, one extended operation on two exact
    // operands gives the correctly rounded value.
    std::uint64_t mantissa = 0;
    int significant = 0;
    bool fits = true;
    for (const std::string_view run : {intDigits, fracDigits}) {
        for (const char c : run) {
            if (significant == 0 && c == '0')
                continue;
            if (significant == 19) {
                fits = false;
                break;
            }
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++significant;
        }
    }
    if (fits) {
        if (mantissa == 0)
            return negative ? -Extended(0) : Extended(0);
        long long power = scale;
        while (power < -kExactPow10Max && mantissa % 10 == 0) {
            mantissa /= 10;
            ++power;
        }
        if (power >= -kExactPow10Max && power <= kExactPow10Max) {
            const auto m = static_cast<Extended>(mantissa);
            const Extended value = power >= 0 ? m * kExactPow10[power] : m / kExactPow10[-power];
            return negative ? -value : value;
        }
    }
    const Extended value = ParseDigitsExactly(text, intDigits, fracDigits, scale);
    return negative ? -value : value;
}

std::string FormatNumber(Extended value) {
    if (IsNan(value))
        return "NAN";
    if (IsInf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    const detail::Decimal18 d18 = detail::ToDecimal18(value);
    // Cut to 15 significant digits: the 16th digit decides, half up.
    std::uint64_t digits = d18.digits / 1000;
    int exponent = d18.exponent;
    if (d18.digits % 1000 >= 500)
        ++digits;
    if (digits == 1000000000000000ULL) {
        digits = 100000000000000ULL;
        ++exponent;
    }
    // Drop the trailing zeros first, so only the digits shown are written.
    int count = 15;
    for (const auto& [power, width] :
         {std::pair<std::uint64_t, int>{100000000, 8}, {10000, 4}, {100, 2}, {10, 1}}) {
        while (digits % power == 0) {
            digits /= power;
            count -= width;
        }
    }
    char significant[16];
    for (int k = count - 1; k >= 0; --k) {
        significant[k] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }

    // At most "-0.000" + 15 digits, or "-d." + 14 digits + "E-4951".
    char out[32];
    int n = 0;
    if (value < 0)
        out[n++] = '-';
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            out[n++] = '0';
            out[n++] = '.';
            for (int k = 0; k < -exponent; ++k)
                out[n++] = '0';
            for (int k = 0; k < count; ++k)
                out[n++] = significant[k];
        } else {
            for (int k = 0; k < exponent; ++k)
                out[n++] = k < count ? significant[k] : '0';
            if (count > exponent) {
                out[n++] = '.';
                for (int k = exponent; k < count; ++k)
                    out[n++] = significant[k];
            }
        }
    } else {
        out[n++] = significant[0];
        if (count > 1) {
            out[n++] = '.';
            for (int k = 1; k < count; ++k)
                out[n++] = significant[k];
        }
        out[n++] = 'E';
        int power = exponent - 1;
        if (power < 0) {
            out[n++] = '-';
            power = -power;
        }
        char reversed[8];
        int r = 0;
        do {
            reversed[r++] = static_cast<char>('0' + power % 10);
            power /= 10;
        } while (power != 0);
        while (r > 0)
            out[n++] = reversed[--r];
    }
    return std::string(out, static_cast<std::size_t>(n));
}

std::int64_t RoundHalfEven(Extended value) {
    static constexpr Extended kTwoTo63 = 0x1p63L;
    const Extended rounded = Rint(value);
    if (!(rounded >= -kTwoTo63 && rounded < kTwoTo63))
        throw InvalidOperationError();
    return static_cast<std::int64_t>(rounded);
}

double StoreDouble(Extended value) {
    const auto stored = static_cast<double>(value);
    if (std::isinf(stored) && !IsInf(value))
        throw OverflowError();
    if (IsNan(value))
        throw InvalidOperationError();
    return stored;
}

double RoundToHundredths(double value) {
    // 1 / (10 * 10) computed in extended and held as a double.
    static constexpr double kFactor = static_cast<double>(1.0L / (10.0L * 10.0L));
    const std::int64_t n = RoundHalfEven(static_cast<Extended>(value) / kFactor);
    return StoreDouble(static_cast<Extended>(n) * kFactor);
}

} // namespace internal

Extended ParseNumber(std::string_view text) {
    const detail::CoreFpuMode fpuMode;
    return internal::ParseNumber(text);
}

std::string FormatNumber(Extended value) {
    const detail::CoreFpuMode fpuMode;
    return internal::FormatNumber(value);
}

std::int64_t RoundHalfEven(Extended value) {
    const detail::CoreFpuMode fpuMode;
    return internal::RoundHalfEven(value);
}

double StoreDouble(Extended value) {
    const detail::CoreFpuMode fpuMode;
    return internal::StoreDouble(value);
}

double RoundToHundredths(double value) {
    const detail::CoreFpuMode fpuMode;
    return internal::RoundToHundredths(value);
}

} // namespace skarvel
