// SPDX-License-Identifier: MIT
// The x87 80-bit extended format in software, for targets without an x87
// unit (arm64, WebAssembly): the same values and the same correctly rounded
// results as the hardware, so that every build shows the same digits.
//
// A value is held in the x87 encoding itself (64-bit significand with its
// explicit integer bit, sign and 15-bit biased exponent), so it is cheap to
// copy and compare and its bits can be set side by side with a hardware
// long double. Each arithmetic operation converts its operands into MPFR
// numbers on the stack (no allocation), lets MPFR round the result to 64 bits
// within the x87 exponent range and gradual underflow, and converts back.
// The exponent range MPFR works in is set for the operation and given back
// afterwards, with MPFR's flags, so other users of MPFR in the process see
// nothing of it; MPFR keeps that state per thread.
//
// The logarithm and the exponential are MPFR's, correctly rounded; the x87
// path takes the C library's, which are not always. They differ only for
// arguments placed on a rounding tie.
//
// The type has a namespace of its own so that argument-dependent lookup on it
// finds the functions below and not the core's functions of the same names.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace skarvel::soft {

class SoftExtended {
public:
    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kSignBit = 0x8000;
    static constexpr std::uint16_t kExponentMask = 0x7FFF;

    constexpr SoftExtended() noexcept = default;

    // Integers up to 64 bits are exact.
    template <std::integral T>
    constexpr SoftExtended(T value) noexcept { // NOLINT: implicit, as for long double
        if constexpr (std::is_signed_v<T>) {
            if (value < 0) {
                *this = FromMagnitude(static_cast<std::uint64_t>(0) -
                                      static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
                signExponent_ |= kSignBit;
                return;
            }
        }
        *this = FromMagnitude(static_cast<std::uint64_t>(value));
    }

    // Every double is exact (denormal doubles become normal values).
    constexpr SoftExtended(double value) noexcept { // NOLINT: implicit, as for long double
#ifdef __cpp_lib_bit_cast
        const auto bits = std::bit_cast<std::uint64_t>(value);
#else
        // Emscripten's C++ library (WebAssembly) lacks std::bit_cast; its
        // compiler has the builtin the library would wrap.
        const auto bits = __builtin_bit_cast(std::uint64_t, value);
#endif
        const auto sign = static_cast<std::uint16_t>((bits >> 63) != 0 ? kSignBit : 0);
        const int biased = static_cast<int>((bits >> 52) & 0x7FF);
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if (biased == 0x7FF) {
            // Infinity, or a quiet NaN with the double's payload.
            significand_ = (std::uint64_t{1} << 63) | (fraction << 11) |
                           (fraction != 0 ? std::uint64_t{1} << 62 : 0);
            signExponent_ = sign | kExponentMask;
            return;
        }
        if (biased == 0 && fraction == 0) {
            signExponent_ = sign;
            return;
        }
        // |value| = m * 2^(e - 63) with the top bit of m set.
        std::uint64_t m = biased == 0 ? fraction : (fraction | (std::uint64_t{1} << 52));
        int e = (biased == 0 ? 1 : biased) - 1023 + 11;
        const int shift = std::countl_zero(m);
        m <<= shift;
        e -= shift;
        significand_ = m;
        signExponent_ = static_cast<std::uint16_t>(sign | (e + kBias));
    }

    // From long double: the core's constants are written as long double
    // literals. Where long double is the x87 format itself (the tests on x86)
    // the bits are copied; where it is wider, the value is rounded to nearest
    // with ties to even, a second rounding of a decimal literal, which the
    // core's constants (pi, 0.05, 9.807, powers of ten) are far from a tie for.
    constexpr SoftExtended(long double value) noexcept { // NOLINT: implicit, for literals
        if (!std::is_constant_evaluated() && std::numeric_limits<long double>::digits == 64 &&
            std::numeric_limits<long double>::max_exponent == 16384) {
            std::memcpy(&significand_, &value, sizeof significand_);
            std::memcpy(&signExponent_, reinterpret_cast<const unsigned char*>(&value) + 8,
                        sizeof signExponent_);
            return;
        }
        if (value != value) {
            significand_ = std::uint64_t{3} << 62;
            signExponent_ = kExponentMask;
            return;
        }
        const bool negative = __builtin_copysignl(1.0L, value) < 0; // also for -0
        std::uint16_t sign = negative ? kSignBit : 0;
        long double magnitude = negative ? -value : value;
        if (magnitude == 0) {
            signExponent_ = sign;
            return;
        }
        if (magnitude > std::numeric_limits<long double>::max()) {
            significand_ = std::uint64_t{1} << 63;
            signExponent_ = sign | kExponentMask;
            return;
        }
        // Scale into [2^63, 2^64): magnitude = scaled * 2^(e - 63).
        int e = 63;
        while (magnitude >= 0x1p64L) {
            magnitude /= 2;
            ++e;
        }
        while (magnitude < 0x1p63L) {
            magnitude *= 2;
            --e;
        }
        // Below the normal range the x87 format keeps fewer bits: drop them
        // before the one rounding (halving a value near 2^63 is exact).
        int biased = e + kBias;
        if (biased <= 0) {
            if (1 - biased > 64) {
                signExponent_ = sign;
                return;
            }
            for (int k = 1 - biased; k > 0; --k)
                magnitude /= 2;
            biased = 0;
        }
        std::uint64_t m = static_cast<std::uint64_t>(magnitude);
        const long double rest = magnitude - static_cast<long double>(m);
        if (rest > 0.5L || (rest == 0.5L && (m & 1) != 0)) {
            if (++m == 0) {
                m = std::uint64_t{1} << 63;
                ++biased;
            }
        }
        if (biased == 0 && (m >> 63) != 0)
            biased = 1; // a denormal rounded up to the smallest normal value
        if (biased >= kExponentMask)
            m = std::uint64_t{1} << 63; // rounded up beyond the largest value
        significand_ = m;
        signExponent_ =
            static_cast<std::uint16_t>(sign | (biased < kExponentMask ? biased : kExponentMask));
    }

    // The x87 encoding: significand (explicit integer bit on top) and the
    // sign with the biased exponent, as the last two bytes hold them.
    static constexpr SoftExtended FromBits(std::uint64_t significand,
                                           std::uint16_t signExponent) noexcept {
        SoftExtended value;
        value.significand_ = significand;
        value.signExponent_ = signExponent;
        return value;
    }
    constexpr std::uint64_t Significand() const noexcept {
        return significand_;
    }
    constexpr std::uint16_t SignExponent() const noexcept {
        return signExponent_;
    }

    // Rounded to the nearest double (ties to even), infinite beyond the
    // double range, gradual underflow below it; the x87 store does the same.
    explicit operator double() const noexcept;
    // Toward zero, as the C cast; the value must lie within the range.
    explicit operator std::int64_t() const noexcept;

    constexpr SoftExtended operator-() const noexcept {
        return FromBits(significand_, static_cast<std::uint16_t>(signExponent_ ^ kSignBit));
    }
    constexpr SoftExtended operator+() const noexcept {
        return *this;
    }

    friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) noexcept;
    friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) noexcept;
    friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) noexcept;
    friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) noexcept;
    SoftExtended& operator+=(const SoftExtended& b) noexcept {
        return *this = *this + b;
    }
    SoftExtended& operator-=(const SoftExtended& b) noexcept {
        return *this = *this - b;
    }
    SoftExtended& operator*=(const SoftExtended& b) noexcept {
        return *this = *this * b;
    }
    SoftExtended& operator/=(const SoftExtended& b) noexcept {
        return *this = *this / b;
    }

    friend constexpr bool operator==(const SoftExtended& a, const SoftExtended& b) noexcept {
        // clang-tidy 14 takes the 0 an ordering is compared with for a null
        // pointer (libstdc++ accepts that operand as a pointer).
        // NOLINTNEXTLINE(modernize-use-nullptr)
        return (a <=> b) == 0;
    }
    friend constexpr std::partial_ordering operator<=>(const SoftExtended& a,
                                                       const SoftExtended& b) noexcept {
        if (a.IsNan() || b.IsNan())
            return std::partial_ordering::unordered;
        const bool aZero = a.IsZero();
        const bool bZero = b.IsZero();
        if (aZero && bZero)
            return std::partial_ordering::equivalent;
        const bool aNegative = (a.signExponent_ & kSignBit) != 0 && !aZero;
        const bool bNegative = (b.signExponent_ & kSignBit) != 0 && !bZero;
        if (aNegative != bNegative)
            return aNegative ? std::partial_ordering::less : std::partial_ordering::greater;
        // Same sign: the encoding orders magnitudes (biased exponent first,
        // then the significand; denormals have exponent 0 and no integer bit).
        const auto magnitude = [](const SoftExtended& x) {
            return x.IsZero() ? std::pair<int, std::uint64_t>{0, 0}
                              : std::pair<int, std::uint64_t>{x.signExponent_ & kExponentMask,
                                                              x.significand_};
        };
        // Field by field: Emscripten's C++ library has no <=> for std::pair.
        const auto [aExponent, aSignificand] = magnitude(a);
        const auto [bExponent, bSignificand] = magnitude(b);
        const auto order =
            aExponent != bExponent ? aExponent <=> bExponent : aSignificand <=> bSignificand;
        // NOLINTNEXTLINE(modernize-use-nullptr): the 0 of an ordering, as above
        return aNegative ? 0 <=> order : order <=> 0;
    }

    constexpr bool IsNan() const noexcept {
        return (signExponent_ & kExponentMask) == kExponentMask && (significand_ << 1) != 0;
    }
    constexpr bool IsInf() const noexcept {
        return (signExponent_ & kExponentMask) == kExponentMask && (significand_ << 1) == 0;
    }
    constexpr bool IsZero() const noexcept {
        return (signExponent_ & kExponentMask) == 0 && significand_ == 0;
    }

private:
    static constexpr SoftExtended FromMagnitude(std::uint64_t m) noexcept {
        if (m == 0)
            return {};
        const int shift = std::countl_zero(m);
        return FromBits(m << shift, static_cast<std::uint16_t>(kBias + 63 - shift));
    }

    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;
};

// The functions of <cmath> and <cstdlib> the core uses, for this type.
inline bool IsNan(const SoftExtended& value) noexcept {
    return value.IsNan();
}
inline bool IsInf(const SoftExtended& value) noexcept {
    return value.IsInf();
}
// Nearest integer, ties to even (rint in the round-to-nearest mode).
SoftExtended Rint(const SoftExtended& value) noexcept;
SoftExtended Log(const SoftExtended& value) noexcept;
SoftExtended Exp(const SoftExtended& value) noexcept;
// strtold: the whole of a decimal number text ("123.45e-6"), correctly rounded.
SoftExtended ParseDecimal(const char* text) noexcept;
// printf("%.17Le"): "d.ddddddddddddddddde+XX", also "inf", "-inf", "nan".
std::string FormatE17(const SoftExtended& value);

} // namespace skarvel::soft

// The limits of the x87 format, as std::numeric_limits<long double> gives
// them for the hardware.
template <> class std::numeric_limits<skarvel::soft::SoftExtended> {
    using T = skarvel::soft::SoftExtended;

public:
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr bool has_signaling_NaN = true;
    static constexpr std::float_denorm_style has_denorm = std::denorm_present;
    static constexpr bool is_iec559 = true;
    static constexpr bool is_bounded = true;
    static constexpr int radix = 2;
    static constexpr int digits = 64;
    static constexpr int digits10 = 18;
    static constexpr int max_digits10 = 21;
    static constexpr int min_exponent = -16381;
    static constexpr int max_exponent = 16384;
    static constexpr int min_exponent10 = -4931;
    static constexpr int max_exponent10 = 4932;
    static constexpr std::float_round_style round_style = std::round_to_nearest;
    static constexpr T min() noexcept { return T::FromBits(std::uint64_t{1} << 63, 1); }
    static constexpr T max() noexcept { return T::FromBits(~std::uint64_t{0}, 0x7FFE); }
    static constexpr T lowest() noexcept { return -max(); }
    static constexpr T epsilon() noexcept {
        return T::FromBits(std::uint64_t{1} << 63, 16383 - 63);
    }
    static constexpr T round_error() noexcept { return T::FromBits(std::uint64_t{1} << 63, 16382); }
    static constexpr T infinity() noexcept { return T::FromBits(std::uint64_t{1} << 63, 0x7FFF); }
    static constexpr T quiet_NaN() noexcept { return T::FromBits(std::uint64_t{3} << 62, 0x7FFF); }
    static constexpr T signaling_NaN() noexcept {
        return T::FromBits((std::uint64_t{1} << 63) | 1, 0x7FFF);
    }
    static constexpr T denorm_min() noexcept { return T::FromBits(1, 0); }
};
