// SPDX-License-Identifier: MIT
// The software extended format holds against the x87 unit bit for bit: the
// same 80 bits from every operation the core uses (a NaN's payload aside), on
// random operands weighted toward the places where rounding is delicate:
// denormals, the overflow threshold, the double range's edges, exact ties,
// signed zeros and infinities. The operands are random but reproducible: the
// seed is printed, and SKARVEL_EXTENDED_SEED / SKARVEL_EXTENDED_COUNT set the
// seed and the number of operands for each operation (10^6 by default).

#include "calc/extended.h"
#include "calc/mpfr_include.h"
#include "calc/soft_extended.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace {

using skarvel::soft::SoftExtended;

static_assert(std::numeric_limits<long double>::digits == 64, "the reference is the x87 format");

// The 80 bits of a value, significand and sign/exponent.
struct Bits {
    std::uint64_t m;
    std::uint16_t se;
};

long double ToHardware(Bits b) {
    long double value = 0;
    std::memcpy(&value, &b.m, sizeof b.m);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &b.se, sizeof b.se);
    return value;
}

Bits Of(long double value) {
    Bits b{};
    std::memcpy(&b.m, &value, sizeof b.m);
    std::memcpy(&b.se, reinterpret_cast<const unsigned char*>(&value) + 8, sizeof b.se);
    return b;
}

Bits Of(const SoftExtended& value) {
    return {value.Significand(), value.SignExponent()};
}

SoftExtended ToSoft(Bits b) {
    return SoftExtended::FromBits(b.m, b.se);
}

bool IsNan(Bits b) {
    return (b.se & 0x7FFF) == 0x7FFF && (b.m << 1) != 0;
}

// Equal bits, or both NaN.
bool Same(Bits a, Bits b) {
    return (IsNan(a) && IsNan(b)) || (a.m == b.m && a.se == b.se);
}

std::string Hex(Bits b) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", b.se, static_cast<unsigned long long>(b.m));
    return text;
}

std::uint64_t Seed() {
    static const std::uint64_t seed = [] {
        const char* text = std::getenv("SKARVEL_EXTENDED_SEED");
        const std::uint64_t value = text != nullptr ? std::strtoull(text, nullptr, 0) : 20261216;
        std::printf("operand seed: SKARVEL_EXTENDED_SEED=%llu\n",
                    static_cast<unsigned long long>(value));
        return value;
    }();
    return seed;
}

long Count() {
    const char* text = std::getenv("SKARVEL_EXTENDED_COUNT");
    return text != nullptr ? std::strtol(text, nullptr, 0) : 1000000;
}

// Operands of the x87 format (never the unnormals it does not produce).
class Operands {
public:
    explicit Operands(std::uint64_t salt) : random_(Seed() ^ (salt * 0x9E3779B97F4A7C15ULL)) {}

    std::uint64_t Next() { return random_(); }
    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

    Bits Value() { return WithExponent(Exponent()); }

    // A second operand near the first in magnitude, for sums with
    // cancellation and for ties one bit below the last place.
    Bits Near(Bits a) {
        if (Below(2) == 0)
            return Value();
        const int e = (a.se & 0x7FFF) + Below(141) - 70;
        return WithExponent(e < 0 ? 0 : (e > 0x7FFE ? 0x7FFE : e));
    }

    Bits WithExponent(int biased) {
        if (Below(16) == 0)
            return Edge();
        const auto sign = static_cast<std::uint16_t>(Below(2) == 0 ? 0 : 0x8000);
        std::uint64_t m = 0;
        switch (Below(4)) {
        case 0: // few significant bits: exact products, sums on a tie
            m = Next() & ~(~std::uint64_t{0} >> (1 + Below(63)));
            break;
        case 1: // a run of ones: carries through the whole significand
            m = ~std::uint64_t{0} << Below(64);
            break;
        default:
            m = Next();
            break;
        }
        if (biased == 0) {
            m = (m | 1) >> (1 + Below(63)); // denormal: no integer bit
            return {m, sign};
        }
        return {m | (std::uint64_t{1} << 63), static_cast<std::uint16_t>(sign | biased)};
    }

    Bits Edge() {
        static const Bits kEdges[] = {
            {0, 0},                                      // +0
            {0, 0x8000},                                 // -0
            {std::uint64_t{1} << 63, 0x7FFF},            // +inf
            {std::uint64_t{1} << 63, 0xFFFF},            // -inf
            {1, 0},                                      // smallest denormal
            {~std::uint64_t{0} >> 1, 0},                 // largest denormal
            {std::uint64_t{1} << 63, 1},                 // smallest normal
            {~std::uint64_t{0}, 0x7FFE},                 // largest finite
            {std::uint64_t{1} << 63, 0x7FFE},            // 2^16383
            {std::uint64_t{1} << 63, 0x3FFF},            // 1
            {std::uint64_t{3} << 62, 0x3FFE},            // 0.75
            {std::uint64_t{1} << 63, 0x3FFE},            // 0.5
            {std::uint64_t{3} << 62, 0x4000},            // 3
            {std::uint64_t{1} << 63, 0x403E},            // 2^63
            {~std::uint64_t{0}, 0x403D},                 // 2^63 - 1
            {std::uint64_t{1} << 63, 0x3C01},            // smallest normal double
            {std::uint64_t{1} << 63, 0x3BCD},            // smallest denormal double
            {0xFFFFFFFFFFFFF800ULL, 0x43FE},             // largest double
            {0xFFFFFFFFFFFFFC00ULL, 0x43FE},             // its rounding threshold
            {std::uint64_t{3} << 62, 0x7FFF},            // quiet NaN
            {(std::uint64_t{1} << 63) | 0x1234, 0x7FFF}, // signalling NaN
        };
        const Bits b = kEdges[Below(static_cast<int>(std::size(kEdges)))];
        return {b.m, static_cast<std::uint16_t>(b.se ^ (Below(2) == 0 ? 0 : 0x8000))};
    }

private:
    int Exponent() {
        switch (Below(10)) {
        case 0:
        case 1:
        case 2: // ordinary magnitudes
            return 0x3FFF + Below(141) - 70;
        case 3: // denormals and the smallest normals
            return Below(66);
        case 4: // the overflow threshold
            return 0x7FFE - Below(66);
        case 5: // the double's denormals and its smallest normals
            return 0x3C01 + Below(130) - 70;
        case 6: // the double's overflow threshold
            return 0x43FE + Below(9) - 4;
        case 7: // small integers and their halves
            return 0x3FFF + Below(66);
        default:
            return Below(0x7FFF);
        }
    }

    std::mt19937_64 random_;
};

// Runs `compare` on Count() operands; on the first difference prints the
// seed, the operands and both results in hex.
template <typename Compare> void CompareAll(const char* what, std::uint64_t salt, Compare compare) {
    Operands operands(salt);
    const long count = Count();
    long differences = 0;
    std::string first;
    for (long i = 0; i < count; ++i) {
        std::string detail;
        if (!compare(operands, detail)) {
            if (++differences == 1)
                first = detail;
        }
    }
    EXPECT_EQ(differences, 0) << what << ": " << differences << " of " << count << " differ (seed "
                              << Seed() << "); first: " << first;
    std::printf("%s: %ld operands, %ld differences\n", what, count, differences);
}

struct BinaryCase {
    const char* name;
    long double (*hardware)(long double, long double);
    SoftExtended (*software)(const SoftExtended&, const SoftExtended&);
};

const BinaryCase kBinaryCases[] = {
    {"Add", [](long double a, long double b) { return a + b; },
     [](const SoftExtended& a, const SoftExtended& b) { return a + b; }},
    {"Subtract", [](long double a, long double b) { return a - b; },
     [](const SoftExtended& a, const SoftExtended& b) { return a - b; }},
    {"Multiply", [](long double a, long double b) { return a * b; },
     [](const SoftExtended& a, const SoftExtended& b) { return a * b; }},
    {"Divide", [](long double a, long double b) { return a / b; },
     [](const SoftExtended& a, const SoftExtended& b) { return a / b; }},
};

class Arithmetic : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(Arithmetic, SameBitsAsTheX87) {
    const BinaryCase& c = GetParam();
    CompareAll(c.name, std::hash<std::string>{}(c.name), [&](Operands& o, std::string& detail) {
        const Bits a = o.Value();
        // Divisors near the dividend give quotients near 1 and exact ones.
        const Bits b = o.Near(a);
        const Bits hardware = Of(c.hardware(ToHardware(a), ToHardware(b)));
        const Bits software = Of(c.software(ToSoft(a), ToSoft(b)));
        if (Same(hardware, software))
            return true;
        detail = Hex(a) + " " + c.name + " " + Hex(b) + ": x87 " + Hex(hardware) + ", software " +
                 Hex(software);
        return false;
    });
}

INSTANTIATE_TEST_SUITE_P(Operations, Arithmetic, ::testing::ValuesIn(kBinaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Conversion, ComparisonsAgreeWithTheX87) {
    CompareAll("compare", 5, [](Operands& o, std::string& detail) {
        const Bits a = o.Value();
        const Bits b = o.Near(a);
        const long double x = ToHardware(a);
        const long double y = ToHardware(b);
        const SoftExtended sx = ToSoft(a);
        const SoftExtended sy = ToSoft(b);
        const std::array<bool, 4> hardware = {x == y, x<y, x <= y, x> y};
        const std::array<bool, 4> software = {sx == sy, sx<sy, sx <= sy, sx> sy};
        if (hardware == software)
            return true;
        detail = Hex(a) + " vs " + Hex(b);
        return false;
    });
}

TEST(Conversion, StoreToDoubleGivesTheSameDouble) {
    CompareAll("store to double", 1, [](Operands& o, std::string& detail) {
        const Bits a = o.Value();
        const double hardware = static_cast<double>(ToHardware(a));
        const double software = static_cast<double>(ToSoft(a));
        const auto h = std::bit_cast<std::uint64_t>(hardware);
        const auto s = std::bit_cast<std::uint64_t>(software);
        if (h == s || (std::isnan(hardware) && std::isnan(software)))
            return true;
        char text[64];
        std::snprintf(text, sizeof text, ": x87 %016llx, software %016llx",
                      static_cast<unsigned long long>(h), static_cast<unsigned long long>(s));
        detail = Hex(a) + text;
        return false;
    });
}

TEST(Conversion, FromDoubleAndIntegersIsExact) {
    CompareAll("from double and integer", 2, [](Operands& o, std::string& detail) {
        const std::uint64_t bits = o.Next();
        const double d = std::bit_cast<double>(bits);
        const auto n = static_cast<std::int64_t>(o.Next() >> o.Below(64));
        const Bits fromDouble[2] = {Of(static_cast<long double>(d)), Of(SoftExtended(d))};
        const Bits fromInteger[2] = {Of(static_cast<long double>(n)), Of(SoftExtended(n))};
        if (Same(fromDouble[0], fromDouble[1]) && Same(fromInteger[0], fromInteger[1]))
            return true;
        detail = "double " + std::to_string(bits) + " / integer " + std::to_string(n);
        return false;
    });
}

TEST(Conversion, RintAndTheIntegerCastAgree) {
    CompareAll("rint", 3, [](Operands& o, std::string& detail) {
        const Bits a = o.Value();
        const long double hardware = std::rint(ToHardware(a));
        const SoftExtended software = skarvel::soft::Rint(ToSoft(a));
        bool same = Same(Of(hardware), Of(software));
        // The cast the core makes of a rounded value inside the 64-bit range.
        if (same && hardware >= -0x1p63L && hardware < 0x1p63L)
            same = static_cast<std::int64_t>(hardware) == static_cast<std::int64_t>(software);
        if (same)
            return true;
        detail = Hex(a) + ": x87 " + Hex(Of(hardware)) + ", software " + Hex(Of(software));
        return false;
    });
}

TEST(TextConversion, EighteenDigitsAsPrintf) {
    CompareAll("%.17Le", 4, [](Operands& o, std::string& detail) {
        const Bits a = o.Value();
        const std::string hardware = skarvel::FormatE17(ToHardware(a));
        const std::string software = skarvel::soft::FormatE17(ToSoft(a));
        if (hardware == software)
            return true;
        detail = Hex(a) + ": x87 " + hardware + ", software " + software;
        return false;
    });
}

// The exact decimal text of the midpoint between a value and the next one
// up: the tie a correct reading must break to even.
std::string MidpointText(Bits a) {
    mpfr_t x;
    mpfr_init2(x, 80);
    const int biased = a.se & 0x7FFF;
    const int e = (biased == 0 ? 1 : biased) - 16383 - 63; // value = m * 2^e
    mpfr_set_uj(x, a.m, MPFR_RNDN);
    mpfr_mul_2ui(x, x, 1, MPFR_RNDN);
    mpfr_add_ui(x, x, 1, MPFR_RNDN);
    mpfr_mul_2si(x, x, e - 1, MPFR_RNDN);
    // m * 2^(e-1) with m < 2^65 has at most 1 - e digits after the point.
    const std::size_t digits = static_cast<std::size_t>(std::max(1 - e, 0) + 25);
    std::string buffer(digits + 2, '\0');
    mpfr_exp_t exponent = 0;
    mpfr_get_str(buffer.data(), &exponent, 10, digits, x, MPFR_RNDN);
    mpfr_clear(x);
    buffer.resize(std::strlen(buffer.c_str()));
    std::string text = (a.se & 0x8000) != 0 ? "-0." : "0.";
    text += buffer;
    text += "e" + std::to_string(exponent);
    return text;
}

TEST(TextConversion, ReadingAsStrtold) {
    CompareAll("strtold", 6, [](Operands& o, std::string& detail) {
        std::string text;
        if (o.Below(4) == 0) {
            // Midpoints of values up to 2^+-200, and now and then of denormals
            // (some eleven thousand digits).
            const bool denormal = o.Below(500) == 0;
            Bits a = o.WithExponent(denormal ? 0 : 0x3FFF + o.Below(401) - 200);
            if ((a.se & 0x7FFF) == 0x7FFF || (a.m == 0))
                a = {std::uint64_t{1} << 63, 0x3FFF};
            text = MidpointText(a);
            // Or just off the midpoint: one more digit, or one less.
            if (o.Below(3) == 0)
                text.insert(text.find('e'), "1");
        } else {
            // Up to 25 digits with a point anywhere, exponents from beyond
            // the denormals to beyond the overflow threshold.
            const int count = 1 + o.Below(25);
            const int point = o.Below(count + 1);
            if (o.Below(2) == 0)
                text += '-';
            for (int i = 0; i < count; ++i) {
                if (i == point)
                    text += '.';
                text += static_cast<char>('0' + o.Below(10));
            }
            text += 'e';
            text += std::to_string(o.Below(4 * 4951 + 200) - 2 * 4951 - 100);
        }
        const Bits hardware = Of(skarvel::ParseDecimal(text.c_str()));
        const Bits software = Of(skarvel::soft::ParseDecimal(text.c_str()));
        if (Same(hardware, software))
            return true;
        detail = text.substr(0, 200) + ": x87 " + Hex(hardware) + ", software " + Hex(software);
        return false;
    });
}

TEST(TextConversion, LogAndExpOfTheX87AreWithinOneUlp) {
    // The software type rounds ln and exp correctly; the C library's x87
    // versions need not, so here the two may differ in the last bit only.
    long lastBit = 0;
    CompareAll("log/exp", 7, [&](Operands& o, std::string& detail) {
        const Bits a = o.WithExponent(0x3FFF + o.Below(41) - 20);
        const long double x = std::fabs(ToHardware(a));
        if (!std::isfinite(x) || x == 0)
            return true;
        // exp of either sign, short of its overflow.
        const long double y = std::copysign(x > 11000 ? 11000 : x, ToHardware(a));
        for (const auto& [hardware, software] :
             {std::pair{std::log(x), skarvel::soft::Log(SoftExtended(x))},
              std::pair{std::exp(y), skarvel::soft::Exp(SoftExtended(y))}}) {
            const Bits h = Of(hardware);
            const Bits s = Of(software);
            if (Same(h, s))
                continue;
            const std::uint64_t distance = h.m > s.m ? h.m - s.m : s.m - h.m;
            if (h.se != s.se || distance > 1) {
                detail = Hex(a) + ": x87 " + Hex(h) + ", software " + Hex(s);
                return false;
            }
            ++lastBit;
        }
        return true;
    });
    std::printf("log/exp: %ld results differ in the last bit\n", lastBit);
}

// The core's constants are long double literals, converted at compile time
// by arithmetic (the path a target with a wider long double takes) and at run
// time by copying the x87 bits; both must give the hardware's value.
struct LiteralCase {
    const char* text;
    SoftExtended compileTime;
    long double hardware;
};

#define SKARVEL_LITERAL(x)                                                                         \
    LiteralCase {                                                                                  \
#x, [] { constexpr SoftExtended c = x; return c; }(), x                                            \
    }

const LiteralCase kLiterals[] = {
    SKARVEL_LITERAL(3.14159265358979323846264338327950288L),
    SKARVEL_LITERAL(2.0L * 3.14159265358979323846264338327950288L),
    SKARVEL_LITERAL(0.05L),
    SKARVEL_LITERAL(-0.5L),
    SKARVEL_LITERAL(9.807L),
    SKARVEL_LITERAL(1e27L),
    SKARVEL_LITERAL(0x1p63L),
    SKARVEL_LITERAL(-0.0L),
    SKARVEL_LITERAL(1.18973149535723176502e4932L),
    SKARVEL_LITERAL(0x1p-16382L),
    SKARVEL_LITERAL(0x1.fffffffffffffffcp-16383L),
    SKARVEL_LITERAL(0x3p-16441L),
    SKARVEL_LITERAL(0x1p-16445L),
};

#undef SKARVEL_LITERAL

class Literal : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(Literal, SameAtCompileTimeAsTheX87) {
    const LiteralCase& c = GetParam();
    EXPECT_EQ(Hex(Of(c.compileTime)), Hex(Of(c.hardware))) << c.text;
    EXPECT_EQ(Hex(Of(SoftExtended(c.hardware))), Hex(Of(c.hardware))) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Constants, Literal, ::testing::ValuesIn(kLiterals));

// MPFR's state belongs to whoever else uses MPFR in the process: the
// operations leave its exponent range and flags as they found them, and do
// not depend on them; its per-thread state keeps threads apart.
TEST(MpfrState, NeitherLeaksNorIsDependedOn) {
    ASSERT_TRUE(mpfr_buildopt_tls_p()) << "MPFR built without thread-local state";
    const SoftExtended third = SoftExtended(1) / SoftExtended(3);
    const SoftExtended tiny = SoftExtended::FromBits(1, 0) * SoftExtended(0.75);
    const mpfr_exp_t emin = mpfr_get_emin();
    const mpfr_exp_t emax = mpfr_get_emax();
    std::thread other([&] {
        // Another user of MPFR in another thread, with a narrow range and
        // its own flags.
        mpfr_set_emin(-100);
        mpfr_set_emax(100);
        mpfr_clear_flags();
        for (int i = 0; i < 1000; ++i) {
            EXPECT_EQ(Of(SoftExtended(1) / SoftExtended(3)).m, Of(third).m);
            EXPECT_EQ(Of(SoftExtended::FromBits(1, 0) * SoftExtended(0.75)).m, Of(tiny).m);
        }
        EXPECT_EQ(mpfr_get_emin(), -100);
        EXPECT_EQ(mpfr_get_emax(), 100);
        EXPECT_EQ(mpfr_flags_save(), 0U);
        mpfr_free_cache(); // what MPFR keeps per thread, before the thread ends
    });
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(Of(SoftExtended(1) / SoftExtended(3)).m, Of(third).m);
    other.join();
    EXPECT_EQ(mpfr_get_emin(), emin);
    EXPECT_EQ(mpfr_get_emax(), emax);
    // One third, and the smallest denormal times 0.75 rounded up to itself.
    EXPECT_EQ(Hex(Of(third)), "3ffd:aaaaaaaaaaaaaaab");
    EXPECT_EQ(Hex(Of(tiny)), "0000:0000000000000001");
}

} // namespace
