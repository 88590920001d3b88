// SPDX-License-Identifier: MIT
#include "calc/decimal.h"

#include <bit>
#include <cstdlib>
#include <string>

namespace skarvel::detail {

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr std::uint64_t kTen17 = 100000000000000000ULL;
constexpr std::uint64_t kTen18 = 1000000000000000000ULL;
constexpr int kMaxPow = 38; // 10^38 < 2^128

struct Pow10Table {
    U128 p[kMaxPow + 1];
    constexpr Pow10Table() : p() {
        p[0] = 1;
        for (int i = 1; i <= kMaxPow; ++i)
            p[i] = p[i - 1] * 10;
    }
};
constexpr Pow10Table kPow10;

// A 192-bit unsigned integer, least significant word first.
struct U192 {
    std::uint64_t w[3];
};

U192 Multiply(std::uint64_t m, U128 p) {
    const U128 lo = static_cast<U128>(m) * static_cast<std::uint64_t>(p);
    const U128 hi = static_cast<U128>(m) * static_cast<std::uint64_t>(p >> 64);
    const U128 mid = (lo >> 64) + static_cast<std::uint64_t>(hi);
    return {{static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(mid),
             static_cast<std::uint64_t>((mid >> 64) + (hi >> 64))}};
}

// The 64 bits of x starting at bit `pos` (bits past the top read as 0).
std::uint64_t Bits64(const U192& x, int pos) {
    const int word = pos / 64;
    const int bit = pos % 64;
    if (word >= 3)
        return 0;
    std::uint64_t r = x.w[word] >> bit;
    if (bit != 0 && word + 1 < 3)
        r |= x.w[word + 1] << (64 - bit);
    return r;
}

bool AnyBitBelow(const U192& x, int pos) {
    for (int word = 0; word < 3 && pos > 0; ++word, pos -= 64) {
        const std::uint64_t mask = pos >= 64 ? ~0ULL : ((1ULL << pos) - 1);
        if ((x.w[word] & mask) != 0)
            return true;
    }
    return false;
}

// floor(value * 10^(18 - e)) for the candidate decimal exponent e, with what
// is needed to round it: -1/0/+1 for a remainder below/at/above one half.
struct Scaled {
    bool ok;
    std::uint64_t floor;
    int half;
};

Scaled ScaleExact(std::uint64_t m, int e2, int e) {
    const int q = 18 - e;
    if (q >= 0) {
        // value * 10^q = m * 10^q / 2^s
        const int s = -e2;
        if (q > kMaxPow || s <= 0 || s > 191)
            return {false, 0, 0};
        const U192 p = Multiply(m, kPow10.p[q]);
        if (Bits64(p, s + 64) != 0 || Bits64(p, s + 128) != 0)
            return {false, 0, 0};
        const bool halfBit = ((p.w[(s - 1) / 64] >> ((s - 1) % 64)) & 1U) != 0;
        const bool sticky = AnyBitBelow(p, s - 1);
        return {true, Bits64(p, s), halfBit ? (sticky ? 1 : 0) : -1};
    }
    // value / 10^-q = m * 2^e2 / 10^-q
    const int k = -q;
    if (k > kMaxPow)
        return {false, 0, 0};
    U128 num = m;
    U128 den = kPow10.p[k];
    if (e2 >= 0) {
        if (e2 > 63)
            return {false, 0, 0};
        num <<= e2;
    } else {
        if (-e2 > 63 || (den >> (128 + e2)) != 0)
            return {false, 0, 0};
        den <<= -e2;
    }
    const U128 quotient = num / den;
    if ((quotient >> 64) != 0)
        return {false, 0, 0};
    const U128 rem = num % den;
    const U128 rest = den - rem;
    return {true, static_cast<std::uint64_t>(quotient), rem < rest ? -1 : (rem == rest ? 0 : 1)};
}

} // namespace

Decimal18 ToDecimal18Reference(Extended value) {
    const std::string text = FormatE17(value);
    // The decimal point is the locale's and the sign may stand in front;
    // only the digits and the exponent are read, so whatever the locale
    // writes between them does not matter.
    std::uint64_t digits = 0;
    const char* p = text.c_str();
    for (; *p != '\0' && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    return {digits, exponent + 1};
}

Decimal18 ToDecimal18(Extended value) {
    const auto [m, e2] = Decompose(value);            // |value| = m * 2^e2 exactly
    const int binExp = e2 + 64 - std::countl_zero(m); // 2^(binExp-1) <= |value| < 2^binExp

    // The digit count before the point is about binExp * log10(2)
    // (78913 / 2^18); the loop corrects the estimate by one if needed.
    int e = (binExp * 78913) >> 18;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const Scaled s = ScaleExact(m, e2, e);
        if (!s.ok)
            break;
        if (s.floor >= kTen18) {
            ++e;
            continue;
        }
        if (s.floor < kTen17) {
            --e;
            continue;
        }
        std::uint64_t digits = s.floor;
        if (s.half > 0 || (s.half == 0 && (digits & 1U) != 0))
            ++digits;
        if (digits == kTen18) {
            digits = kTen17;
            ++e;
        }
        return {digits, e};
    }
    return ToDecimal18Reference(value);
}

} // namespace skarvel::detail
