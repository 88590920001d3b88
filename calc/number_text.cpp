// Number text conversion: the one place where field texts become numbers and
// numbers become display texts.

#include "calc/calc.h"
#include "calc/decimal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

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

} // namespace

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

    // Significant digits without leading and trailing zeros; the value is
    // digits * 10^scale.
    std::string digits;
    long long scale = exponent - static_cast<long long>(fracEnd - fracBegin);
    auto take = [&digits](std::string_view run) {
        for (const char c : run)
            if (c != '0' || !digits.empty())
                digits += c;
    };
    take(text.substr(intBegin, intEnd - intBegin));
    take(text.substr(fracBegin, fracEnd - fracBegin));
    if (digits.empty())
        return negative ? -0.0L : 0.0L;
    std::size_t trailing = 0;
    while (digits[digits.size() - 1 - trailing] == '0')
        ++trailing;
    digits.resize(digits.size() - trailing);
    scale += static_cast<long long>(trailing);

    Extended value;
    if (digits.size() <= 19 && scale >= -kExactPow10Max && scale <= kExactPow10Max) {
        // Both operands exact: one correctly rounded extended operation.
        std::uint64_t mantissa = 0;
        for (const char c : digits)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        const auto m = static_cast<Extended>(mantissa);
        value = scale >= 0 ? m * kExactPow10[scale] : m / kExactPow10[-scale];
    } else {
        // The value lies in [10^(magnitude-1), 10^magnitude).
        const long long magnitude = scale + static_cast<long long>(digits.size());
        if (magnitude > 4940)
            throw ConversionError(text);
        if (magnitude < -4960)
            return negative ? -0.0L : 0.0L;
        // No decimal point in what strtold sees, so the locale cannot matter.
        char exponentText[32];
        std::snprintf(exponentText, sizeof exponentText, "e%lld", scale);
        digits += exponentText;
        errno = 0;
        value = std::strtold(digits.c_str(), nullptr);
        if (std::isinf(value))
            throw ConversionError(text);
    }
    return negative ? -value : value;
}

std::string FormatNumber(Extended value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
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
    char buffer[16];
    int count = 15;
    for (int k = 14; k >= 0; --k) {
        buffer[k] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    while (count > 1 && buffer[count - 1] == '0')
        --count;

    std::string text;
    text.reserve(24);
    if (value < 0)
        text += '-';
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += "0.";
            text.append(static_cast<std::size_t>(-exponent), '0');
            text.append(buffer, static_cast<std::size_t>(count));
        } else {
            for (int k = 0; k < exponent; ++k)
                text += k < count ? buffer[k] : '0';
            if (count > exponent) {
                text += '.';
                text.append(buffer + exponent, static_cast<std::size_t>(count - exponent));
            }
        }
    } else {
        text += buffer[0];
        if (count > 1) {
            text += '.';
            text.append(buffer + 1, static_cast<std::size_t>(count - 1));
        }
        text += 'E';
        text += std::to_string(exponent - 1);
    }
    return text;
}

std::int64_t RoundHalfEven(Extended value) {
    // The default rounding mode is to nearest, ties to even. (rint rather
    // than nearbyint: the same result without saving and restoring the whole
    // floating-point environment on every call.)
    const Extended rounded = std::rint(value);
    if (!(rounded >= -0x1p63L && rounded < 0x1p63L))
        throw InvalidOperationError();
    return static_cast<std::int64_t>(rounded);
}

double StoreDouble(Extended value) {
    const auto stored = static_cast<double>(value);
    if (std::isinf(stored) && !std::isinf(value))
        throw OverflowError();
    if (std::isnan(value))
        throw InvalidOperationError();
    return stored;
}

double RoundToHundredths(double value) {
    // 1 / (10 * 10) computed in extended and held as a double.
    static constexpr double kFactor = static_cast<double>(1.0L / (10.0L * 10.0L));
    const std::int64_t n = RoundHalfEven(static_cast<Extended>(value) / kFactor);
    return StoreDouble(static_cast<Extended>(n) * kFactor);
}

} // namespace skarvel
