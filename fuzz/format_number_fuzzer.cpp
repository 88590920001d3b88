// SPDX-License-Identifier: MIT
// FormatNumber against a layout of the display format written separately from
// it, on every finite value: raw x87 extended bit patterns, raw doubles, and
// values read from texts.
//
// Properties:
//  - the text equals the reference: the value taken to 18 significant digits
//    by the C library's exact conversion, cut to 15 (a 16th digit of 5 or more
//    rounds up), trailing zeros dropped, fixed notation for decimal exponents
//    -3..15 and scientific otherwise;
//  - the text has at most 15 significant digits;
//  - ParseNumber reads the text back, and the value read formats to the same
//    text.
//
// Input: the first byte picks the kind, the rest is the value.
//   0: 10 bytes, an x87 extended value (64-bit significand, then sign and
//      15-bit exponent, little-endian)
//   1: 8 bytes, an IEEE double
//   2: any text, read with ParseNumber (texts it rejects are skipped)

#include "calc/calc.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace {

using skarvel::Extended;
using skarvel::fuzz::Escaped;
using skarvel::fuzz::Fail;

std::string Describe(Extended value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg (%La)", value, value);
    return text;
}

std::string ReferenceText(Extended value) {
    if (value == 0) {
        return "0";
    }
    // "-d.ddddddddddddddddde+XXXX": 18 significant digits, exactly rounded.
    char exact[64];
    std::snprintf(exact, sizeof exact, "%.17Le", value);
    std::string_view s(exact);
    const bool negative = s.front() == '-';
    if (negative) {
        s.remove_prefix(1);
    }
    std::string digits;
    digits += s[0];
    digits.append(s.substr(2, 17));
    // Digits before the decimal point: 0.5 has 0, 865 has 3.
    int before = std::atoi(s.data() + 20) + 1;

    std::string kept = digits.substr(0, 15);
    if (digits[15] >= '5') {
        int k = 14;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') {
            kept[static_cast<std::size_t>(k)] = '0';
            --k;
        }
        if (k < 0) {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++before;
        } else {
            ++kept[static_cast<std::size_t>(k)];
        }
    }
    while (kept.size() > 1 && kept.back() == '0') {
        kept.pop_back();
    }

    std::string text = negative ? "-" : "";
    if (before >= -3 && before <= 15) {
        if (before <= 0) {
            text += "0." + std::string(static_cast<std::size_t>(-before), '0') + kept;
        } else {
            const auto whole = static_cast<std::size_t>(before);
            std::string integer = kept.substr(0, whole);
            integer.resize(whole, '0');
            text += integer;
            if (kept.size() > whole) {
                text += "." + kept.substr(whole);
            }
        }
    } else {
        text += kept.substr(0, 1);
        if (kept.size() > 1) {
            text += "." + kept.substr(1);
        }
        text += "E" + std::to_string(before - 1);
    }
    return text;
}

int SignificantDigits(std::string_view text) {
    int count = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'E') {
            break;
        }
        if (c < '0' || c > '9') {
            continue;
        }
        if (c == '0' && leading) {
            continue;
        }
        leading = false;
        ++count;
    }
    return count;
}

void Check(Extended value) {
    const std::string text = skarvel::FormatNumber(value);
    const std::string expected = ReferenceText(value);
    if (text != expected) {
        Fail("FormatNumber(" + Describe(value) + ") gives \"" + Escaped(text) + "\", expected \"" +
             expected + "\"");
    }
    if (SignificantDigits(text) > 15) {
        Fail("FormatNumber(" + Describe(value) + ") gives \"" + text + "\": over 15 digits");
    }
    Extended back = 0;
    try {
        back = skarvel::ParseNumber(text);
    } catch (const std::exception& e) {
        Fail("FormatNumber(" + Describe(value) + ") gives \"" + text +
             "\", which ParseNumber rejects: " + e.what());
    }
    const std::string again = skarvel::FormatNumber(back);
    if (again != text) {
        Fail("\"" + text + "\" reads back as " + Describe(back) + ", which formats as \"" + again +
             "\"");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int kind = data[0] % 3;
    ++data;
    --size;
    if (kind == 0) {
        if (size < 10) {
            return 0;
        }
        std::uint64_t significand = 0;
        std::memcpy(&significand, data, sizeof significand);
        const unsigned exponent = (data[8] | (data[9] << 8)) & 0x7FFFU;
        const bool integerBit = (significand >> 63) != 0;
        // All-ones exponents are infinities and NaNs; a clear integer bit with
        // a non-zero exponent is an unnormal, which the FPU refuses as an
        // operand and no computation produces.
        if (exponent == 0x7FFFU || (exponent != 0 && !integerBit)) {
            return 0;
        }
        Extended value = 0;
        static_assert(sizeof value >= 10);
        std::memcpy(&value, data, 10);
        Check(value);
    } else if (kind == 1) {
        if (size < 8) {
            return 0;
        }
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        if (!std::isfinite(value)) {
            return 0;
        }
        Check(value);
    } else {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        Extended value = 0;
        try {
            value = skarvel::ParseNumber(text);
        } catch (const skarvel::ConversionError&) {
            return 0;
        }
        Check(value);
    }
    return 0;
}
