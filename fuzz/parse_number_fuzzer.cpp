// SPDX-License-Identifier: MIT
// ParseNumber against a grammar checker written separately from it.
//
// Properties, for any bytes:
//  - the text is accepted exactly when the field-text grammar accepts it and
//    its value fits the extended format;
//  - an accepted text has the correctly rounded value (glibc's strtold on a
//    normalised copy of the text is the reference);
//  - a rejected text raises ConversionError carrying the whole text, with the
//    message "'<text>' is not a valid floating point value", and nothing else
//    is ever thrown.

#include "calc/calc.h"
#include "fuzz/fuzz_support.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

using skarvel::Extended;
using skarvel::fuzz::Escaped;
using skarvel::fuzz::Fail;

// The grammar's verdict, and for an accepted text the same number spelt so
// that strtold reads it: "<sign><int>.<frac>e<sign><digits>".
struct Verdict {
    bool accepted = false;
    std::string normalised;
};

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Spaces, sign, integer digits, optional "." and fraction digits (the two
// together not empty: a digit or the "." must be there), optional exponent
// with at least one digit, spaces, end. Only code 32 is a space.
Verdict CheckGrammar(std::string_view s) {
    enum class State { Lead, Sign, Int, Frac, ExpMark, ExpSign, ExpDigits, Trail };
    Verdict v;
    std::string sign;
    std::string intDigits;
    std::string fracDigits;
    std::string expSign;
    std::string expDigits;
    bool point = false;
    State state = State::Lead;
    for (const char c : s) {
        switch (state) {
        case State::Lead:
            if (c == ' ') {
                continue;
            }
            [[fallthrough]];
        case State::Sign:
            if (state == State::Lead && (c == '+' || c == '-')) {
                sign = c == '-' ? "-" : "";
                state = State::Sign;
                continue;
            }
            [[fallthrough]];
        case State::Int:
            if (Digit(c)) {
                intDigits += c;
                state = State::Int;
                continue;
            }
            if (c == '.') {
                point = true;
                state = State::Frac;
                continue;
            }
            if ((c == 'e' || c == 'E') && !intDigits.empty()) {
                state = State::ExpMark;
                continue;
            }
            if (c == ' ' && !intDigits.empty()) {
                state = State::Trail;
                continue;
            }
            return v;
        case State::Frac:
            if (Digit(c)) {
                fracDigits += c;
            } else if (c == 'e' || c == 'E') {
                state = State::ExpMark;
            } else if (c == ' ') {
                state = State::Trail;
            } else {
                return v;
            }
            continue;
        case State::ExpMark:
            if (c == '+' || c == '-') {
                expSign = c == '-' ? "-" : "";
                state = State::ExpSign;
                continue;
            }
            [[fallthrough]];
        case State::ExpSign:
        case State::ExpDigits:
            if (Digit(c)) {
                expDigits += c;
                state = State::ExpDigits;
            } else if (c == ' ' && state == State::ExpDigits) {
                state = State::Trail;
            } else {
                return v;
            }
            continue;
        case State::Trail:
            if (c != ' ') {
                return v;
            }
            continue;
        }
    }
    const bool mantissaPresent = !intDigits.empty() || point;
    const bool endsInsideExponent = state == State::ExpMark || state == State::ExpSign;
    if (!mantissaPresent || endsInsideExponent) {
        return v;
    }
    v.accepted = true;
    v.normalised = sign + (intDigits.empty() ? "0" : intDigits) + "." +
                   (fracDigits.empty() ? "0" : fracDigits) + "e" + expSign +
                   (expDigits.empty() ? "0" : expDigits);
    return v;
}

std::string Message(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid floating point value";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Verdict verdict = CheckGrammar(text);

    bool fits = false;
    Extended reference = 0;
    if (verdict.accepted) {
        errno = 0;
        reference = std::strtold(verdict.normalised.c_str(), nullptr);
        fits = !(errno == ERANGE && std::isinf(reference));
    }

    try {
        const Extended value = skarvel::ParseNumber(text);
        if (!verdict.accepted) {
            Fail("ParseNumber accepted \"" + Escaped(text) + "\", which the grammar rejects");
        }
        if (!fits) {
            Fail("ParseNumber accepted \"" + Escaped(text) + "\", beyond the extended range");
        }
        if (!(value == reference)) {
            Fail("ParseNumber(\"" + Escaped(text) + "\") is not the correctly rounded value of " +
                 verdict.normalised);
        }
    } catch (const skarvel::ConversionError& e) {
        if (verdict.accepted && fits) {
            Fail("ParseNumber rejected \"" + Escaped(text) + "\", which the grammar accepts");
        }
        if (e.text() != text) {
            Fail("the failure for \"" + Escaped(text) + "\" carries \"" + Escaped(e.text()) + "\"");
        }
        // what() is a C string: it can hold the text only up to an embedded NUL.
        const std::string expected = Message(text);
        if (std::string_view(e.what()) !=
            std::string_view(expected).substr(0, expected.find('\0'))) {
            Fail("the failure for \"" + Escaped(text) + "\" says \"" + Escaped(e.what()) + "\"");
        }
    } catch (const std::exception& e) {
        Fail("ParseNumber(\"" + Escaped(text) + "\") threw something else: " + e.what());
    } catch (...) {
        Fail("ParseNumber(\"" + Escaped(text) + "\") threw a non-standard exception");
    }
    return 0;
}
