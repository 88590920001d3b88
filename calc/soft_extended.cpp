// SPDX-License-Identifier: MIT
#include "calc/soft_extended.h"

#include "calc/mpfr_include.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace skarvel::soft {

namespace {

constexpr mpfr_prec_t kPrecision = 64;
// MPFR uses every bit of a limb (it refuses a GMP with nail bits), so a limb
// holds sizeof(mp_limb_t) * CHAR_BIT bits of the significand: 64 on arm64
// and x86-64, 32 on WebAssembly. Counted from the type rather than from
// GMP_NUMB_BITS, which mini-gmp does not define.
constexpr int kLimbBits = static_cast<int>(sizeof(mp_limb_t)) * CHAR_BIT;
static_assert(kPrecision % kLimbBits == 0, "the 64-bit significand fills whole limbs");
constexpr int kLimbs = kPrecision / kLimbBits;

// The x87 range in MPFR's convention (value = 0.1xxx... * 2^e): the largest
// finite value is just below 2^16384, the smallest denormal is 2^-16445.
constexpr mpfr_exp_t kEmin = -16444;
constexpr mpfr_exp_t kEmax = 16384;

// MPFR's exponent range and flags for the operations of this file, and the
// caller's back at the end. Both are per thread in MPFR (its thread-safe
// build, checked by the tests), so no lock is needed.
class X87Range {
public:
    X87Range() noexcept
        : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()), flags_(mpfr_flags_save()) {
        mpfr_set_emin(kEmin);
        mpfr_set_emax(kEmax);
    }
    ~X87Range() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
        mpfr_flags_restore(flags_, MPFR_FLAGS_ALL);
    }
    X87Range(const X87Range&) = delete;
    X87Range& operator=(const X87Range&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
    mpfr_flags_t flags_;
};

// An MPFR number of 64 bits whose significand lives in this object.
class Number {
public:
    Number() noexcept { mpfr_custom_init_set(x_, MPFR_ZERO_KIND, 0, kPrecision, limbs_); }

    explicit Number(const SoftExtended& value) noexcept {
        const std::uint16_t signExponent = value.SignExponent();
        const int sign = (signExponent & SoftExtended::kSignBit) != 0 ? -1 : 1;
        const int biased = signExponent & SoftExtended::kExponentMask;
        std::uint64_t m = value.Significand();
        if (biased == SoftExtended::kExponentMask) {
            mpfr_custom_init_set(x_, sign * ((m << 1) == 0 ? MPFR_INF_KIND : MPFR_NAN_KIND), 0,
                                 kPrecision, limbs_);
            return;
        }
        if (m == 0) {
            mpfr_custom_init_set(x_, sign * MPFR_ZERO_KIND, 0, kPrecision, limbs_);
            return;
        }
        // Denormals (and the unnormals the hardware never makes) are
        // normalised; MPFR wants the top bit set.
        const int shift = std::countl_zero(m);
        m <<= shift;
        SetLimbs(m);
        const mpfr_exp_t e = (biased == 0 ? 1 : biased) - SoftExtended::kBias + 1 - shift;
        mpfr_custom_init_set(x_, sign * MPFR_REGULAR_KIND, e, kPrecision, limbs_);
    }

    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;

    mpfr_ptr get() noexcept { return x_; }
    mpfr_srcptr get() const noexcept { return x_; }

    // Gradual underflow below 2^-16382 (the ternary value of the operation
    // that made x avoids a second rounding), then the x87 encoding.
    SoftExtended Finish(int ternary) noexcept {
        mpfr_subnormalize(x_, ternary, MPFR_RNDN);
        const int kind = mpfr_custom_get_kind(x_);
        const std::uint16_t sign = kind < 0 ? SoftExtended::kSignBit : 0;
        switch (kind < 0 ? -kind : kind) {
        case MPFR_NAN_KIND:
            // The hardware's "indefinite" NaN, which an invalid operation gives.
            return SoftExtended::FromBits(std::uint64_t{3} << 62,
                                          SoftExtended::kSignBit | SoftExtended::kExponentMask);
        case MPFR_INF_KIND:
            return SoftExtended::FromBits(std::uint64_t{1} << 63,
                                          sign | SoftExtended::kExponentMask);
        case MPFR_ZERO_KIND:
            return SoftExtended::FromBits(0, sign);
        default:
            break;
        }
        std::uint64_t m = GetLimbs();
        int biased = static_cast<int>(mpfr_custom_get_exp(x_)) + SoftExtended::kBias - 1;
        if (biased <= 0) {
            // A denormal: subnormalize left zeros in the bits shifted out.
            m >>= 1 - biased;
            biased = 0;
        }
        return SoftExtended::FromBits(m, static_cast<std::uint16_t>(sign | biased));
    }

private:
    void SetLimbs(std::uint64_t m) noexcept {
        for (int i = 0; i < kLimbs; ++i)
            limbs_[i] = static_cast<mp_limb_t>(m >> (i * kLimbBits));
    }
    std::uint64_t GetLimbs() const noexcept {
        const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x_));
        std::uint64_t m = 0;
        for (int i = 0; i < kLimbs; ++i)
            m |= static_cast<std::uint64_t>(limbs[i]) << (i * kLimbBits);
        return m;
    }

    mp_limb_t limbs_[kLimbs];
    mpfr_t x_;
};

// A NaN operand passes through quieted, as the hardware passes it.
bool PassNan(const SoftExtended& a, const SoftExtended& b, SoftExtended& result) noexcept {
    for (const SoftExtended* x : {&a, &b}) {
        if (x->IsNan()) {
            result = SoftExtended::FromBits(x->Significand() | (std::uint64_t{1} << 62),
                                            x->SignExponent());
            return true;
        }
    }
    return false;
}

template <int (*Operation)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)>
SoftExtended Binary(const SoftExtended& a, const SoftExtended& b) noexcept {
    SoftExtended result;
    if (PassNan(a, b, result))
        return result;
    const X87Range range;
    const Number x(a);
    const Number y(b);
    Number r;
    return r.Finish(Operation(r.get(), x.get(), y.get(), MPFR_RNDN));
}

template <int (*Operation)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t)>
SoftExtended Unary(const SoftExtended& a) noexcept {
    SoftExtended result;
    if (PassNan(a, a, result))
        return result;
    const X87Range range;
    const Number x(a);
    Number r;
    return r.Finish(Operation(r.get(), x.get(), MPFR_RNDN));
}

// mpfr_rint takes the rounding direction as its own argument; rounding the
// integer to 64 bits afterwards is exact.
int RintNearest(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rounding) {
    return mpfr_rint(r, x, rounding);
}

} // namespace

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) noexcept {
    return Binary<mpfr_add>(a, b);
}
SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) noexcept {
    return Binary<mpfr_sub>(a, b);
}
SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) noexcept {
    return Binary<mpfr_mul>(a, b);
}
SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) noexcept {
    return Binary<mpfr_div>(a, b);
}

SoftExtended Rint(const SoftExtended& value) noexcept {
    return Unary<RintNearest>(value);
}
SoftExtended Log(const SoftExtended& value) noexcept {
    return Unary<mpfr_log>(value);
}
SoftExtended Exp(const SoftExtended& value) noexcept {
    return Unary<mpfr_exp>(value);
}

SoftExtended::operator double() const noexcept {
    // mpfr_get_d rounds once, straight into the double's denormals; the
    // double arithmetic inside it is exact.
    const X87Range range;
    const Number x(*this);
    return mpfr_get_d(x.get(), MPFR_RNDN);
}

SoftExtended::operator std::int64_t() const noexcept {
    const int biased = signExponent_ & kExponentMask;
    const int e = biased - kBias; // 2^e <= |value| < 2^(e+1) for normal values
    if (biased == 0 || e < 0)
        return 0;
    const std::uint64_t magnitude = e >= 63 ? significand_ : significand_ >> (63 - e);
    return (signExponent_ & kSignBit) != 0 ? static_cast<std::int64_t>(0 - magnitude)
                                           : static_cast<std::int64_t>(magnitude);
}

SoftExtended ParseDecimal(const char* text) noexcept {
    const X87Range range;
    Number r;
    const int ternary = mpfr_strtofr(r.get(), text, nullptr, 10, MPFR_RNDN);
    return r.Finish(ternary);
}

std::string FormatE17(const SoftExtended& value) {
    const bool negative = (value.SignExponent() & SoftExtended::kSignBit) != 0;
    if (value.IsNan())
        return negative ? "-nan" : "nan";
    if (value.IsInf())
        return negative ? "-inf" : "inf";
    if (value.IsZero())
        return negative ? "-0.00000000000000000e+00" : "0.00000000000000000e+00";
    const X87Range range;
    const Number x(value);
    // 18 digits, "-" and the terminator; value = 0.ddd... * 10^exponent.
    char digits[24];
    mpfr_exp_t exponent = 0;
    mpfr_get_str(digits, &exponent, 10, 18, x.get(), MPFR_RNDN);
    const char* d = digits + (negative ? 1 : 0);
    char text[40];
    const long long power = static_cast<long long>(exponent) - 1;
    std::snprintf(text, sizeof text, "%s%c.%se%c%02lld", negative ? "-" : "", d[0], d + 1,
                  power < 0 ? '-' : '+', power < 0 ? -power : power);
    return text;
}

} // namespace skarvel::soft
