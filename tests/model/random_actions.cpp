// SPDX-License-Identifier: MIT
#include "tests/model/random_actions.h"

#include "calc/calc.h"

#include <array>
#include <string_view>

namespace skarvel::model {

namespace {

// Numbers that reach the interesting places: the defaults, the table's column
// and row boundaries, zero in several spellings, values beyond the double and
// the extended range and below them.
constexpr std::array<std::string_view, 46> kNumbers = {"1300",
                                                       "40",
                                                       "41.75",
                                                       "10",
                                                       "3000",
                                                       "1000",
                                                       "4000",
                                                       "4000.5",
                                                       "10000",
                                                       "10000.5",
                                                       "12000",
                                                       "60",
                                                       "50",
                                                       "100",
                                                       "3",
                                                       "2400",
                                                       "5000",
                                                       "20",
                                                       "5",
                                                       "500",
                                                       "8000",
                                                       "0",
                                                       "0.0",
                                                       ".",
                                                       "00",
                                                       "0e5",
                                                       "1e308",
                                                       "1e309",
                                                       "1e4000",
                                                       "9e4931",
                                                       "1.2e4932",
                                                       "1e-300",
                                                       "1e-4000",
                                                       "1e-5000",
                                                       "4e-4951",
                                                       "2e3",
                                                       "-10",
                                                       "-41.75",
                                                       "+5",
                                                       "1e19",
                                                       "9.2e18",
                                                       "2e-5",
                                                       "123456789012345678",
                                                       "0.001",
                                                       "1.5E+2",
                                                       "7"};

// PasteText glues these fragments together, so a text can start, end or break anywhere: "5." then
// "e-" gives an exponent without digits. "." is listed twice and so comes up twice as often as its
// neighbours. The last entry is two bytes of UTF-8 but one character.
constexpr std::array<std::string_view, 24> kPieces = {
    "1",  "23",  "456", "0", "9", ".",  ".",  "+",     "-",    "e",  "E",  "e-",
    "e+", "abc", "x",   ",", " ", "  ", "\t", "e4933", "0000", "5.", ".5", "\xC2\xBD"}; // ½

// Characters typed on the keys of a keyboard, filtered or not.
constexpr std::array<char32_t, 22> kTyped = {
    U'-',      U'+',      U'e', U'E',      U',',      U' ',      U'a',      U'Z',
    U'x',      U'\t',     U'/', U'\u00E9', U'\u00BD', U'\u0663', U'\u3002', U'\u20AC',
    U'\u4E2D', U'\uFF10', U'(', U'#',      U'%',      U'~'};

// Values a user would enter in each input, chosen so that together they reach
// every column group and most torque rows of the table, and its edges.
constexpr std::array<std::array<std::string_view, 8>, kInputCount> kPlausible = {{
    {"1300", "500", "4000", "4000.5", "5000", "10000", "10000.5", "2400"},
    {"40", "20", "50", "100", "60", "3", "25", "65"},
    {"41.75", "20", "30", "50", "10", "63", "15.5", "80"},
    {"10", "5", "20", "4", "1", "12.7", "32", "8"},
    {"3000", "1000", "500", "8000", "200", "20000", "700", "1500"},
}};

// Capitals are required: the Qt driver works out the control code as the letter minus 'A' plus 1,
// so 'C' gives 3 and 'V' gives 22 (0x16), and it derives the key from the same difference.
constexpr std::array<char, 7> kControlLetters = {'A', 'C', 'V', 'X', 'Z', 'Y', 'M'};

// Counts code points, not bytes, because cursor positions and selections are in characters: "½" is
// 1 here although its std::string has size 2.
int Length(const std::string& text) {
    return static_cast<int>(ToUtf32(text).size());
}

} // namespace

// SplitMix64: the state moves on by a fixed odd step, wrapping at 64 bits, and the lines below
// scramble a copy of it. The result depends on the state alone, so one draw more or less anywhere
// in the generator changes every later action of the same seed.
std::uint64_t Random::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    // Multiplying carries bits only upwards; the shifts bring the high bits back down, which
    // matters because Below takes a remainder and so leans on the low bits.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Returns 0 to bound - 1. The bound must be positive: 0 would divide by zero, and a negative one
// would turn into a huge unsigned number. The remainder's bias is negligible: for 100, only 0 to
// 15 have one extra chance in 2^64.
int Random::Below(int bound) {
    return static_cast<int>(Next() % static_cast<std::uint64_t>(bound));
}

// Out of 100 texts about 45 are a listed number, 5 are empty, 10 are a long run of digits and 40
// are a jumble of pieces. The limits below are cumulative, so changing one also changes the share
// of the branch after it.
std::string ActionGenerator::PasteText() {
    const int shape = random_.Below(100);
    if (shape < 45) {
        return std::string(kNumbers[static_cast<std::size_t>(random_.Below(kNumbers.size()))]);
    }
    if (shape < 50) {
        return "";
    }
    if (shape < 60) {
        // A long run of digits, possibly with a point and an exponent.
        std::string text;
        const int digits = 1 + random_.Below(30);
        for (int i = 0; i < digits; ++i) {
            text += static_cast<char>('0' + random_.Below(10));
        }
        if (random_.Chance(50)) {
            // There are digits + 1 places for the point, both ends included: "123" can become
            // ".123" at 0 or "123." at 3.
            text.insert(static_cast<std::size_t>(random_.Below(digits + 1)), ".");
        }
        if (random_.Chance(40)) {
            // Exponents run from 0 to 4999, which passes the limits of both double (about 308) and
            // the extended type (about 4932) in either direction.
            text += (random_.Chance(50) ? "e-" : "e") + std::to_string(random_.Below(5000));
        }
        return text;
    }
    std::string text;
    const int pieces = 1 + random_.Below(4);
    for (int i = 0; i < pieces; ++i) {
        if (random_.Chance(30)) {
            text += kNumbers[static_cast<std::size_t>(random_.Below(kNumbers.size()))];
        } else {
            text += kPieces[static_cast<std::size_t>(random_.Below(kPieces.size()))];
        }
    }
    return text;
}

// Reads action.field to find the text that the selection must fit, so callers set the field first.
// The result always lies within the text as it stands in state, before the action is applied.
void ActionGenerator::Select(const WindowState& state, Action& action) {
    const int length = Length(state.edits[static_cast<std::size_t>(action.field)]);
    const int shape = random_.Below(100);
    if (shape < 60) {
        // Only the cursor, anywhere (mostly at the end, where people type).
        action.start = random_.Chance(50) ? length : random_.Below(length + 1);
        // Texts longer than 12 characters never get a partial selection: the 40 in 100 draws that
        // select anything then take the whole text, so the next key or paste can replace it and
        // the edits do not keep growing.
        action.length = 0;
    } else if (shape < 80 || length > 12) {
        // Everything, as after selecting all.
        action.start = 0;
        action.length = length;
    } else {
        action.start = random_.Below(length + 1);
        // The length is drawn from what is left after start: with 5 characters and start 3 it is 0
        // to 2. At the very end it can only be 0, which is a bare cursor.
        action.length = random_.Below(length - action.start + 1);
    }
}

// Selects first, then chooses the key that acts on that selection. Branches that set only the
// character rely on the key an Action has by default.
Action ActionGenerator::EditKey(const WindowState& state, Field field) {
    Action action;
    action.kind = ActionKind::Key;
    action.field = field;
    Select(state, action);
    const int shape = random_.Below(100);
    if (shape < 45) {
        action.character = static_cast<char32_t>(U'0' + random_.Below(10));
    } else if (shape < 53) {
        action.character = U'.';
    } else if (shape < 66) {
        action.key = Key::Backspace;
    } else if (shape < 73) {
        action.key = Key::Delete;
    } else if (shape < 85) {
        action.character = kTyped[static_cast<std::size_t>(random_.Below(kTyped.size()))];
    } else if (shape < 91) {
        action.key = Key::Control;
        action.character = static_cast<char32_t>(
            kControlLetters[static_cast<std::size_t>(random_.Below(kControlLetters.size()))]);
    } else {
        // These keys need no character. The Shift and Ctrl combinations work on the clipboard, so
        // what they paste depends on the actions before them.
        constexpr std::array<Key, 5> kOthers = {Key::Return, Key::Escape, Key::ShiftDelete,
                                                Key::ShiftInsert, Key::CtrlInsert};
        action.key = kOthers[static_cast<std::size_t>(random_.Below(kOthers.size()))];
    }
    return action;
}

// Replaces the whole content of an input with a sensible value. The field must be an input,
// because kPlausible has no row for the output fields.
Action ActionGenerator::Plausible(Field field) {
    Action action;
    action.kind = ActionKind::Paste;
    action.field = field;
    action.start = 0;
    // Longer than any text that occurs, which saves looking at the state; the Qt driver cuts it
    // down to the text's size, so 6 characters give a selection of 6.
    action.length = 1 << 20;
    const auto& values = kPlausible[static_cast<std::size_t>(field)];
    action.text = std::string(values[static_cast<std::size_t>(random_.Below(values.size()))]);
    // Relies on PasteVia having exactly the values 0 to 2; a further way to paste needs a higher
    // bound here and in Next.
    action.via = static_cast<PasteVia>(random_.Below(3));
    return action;
}

Action ActionGenerator::Next(const WindowState& state) {
    // A user who sees an error puts a proper number in, sooner or later; that
    // keeps the window away from the error boxes often enough to reach the
    // class list and the table.
    const int first = random_.Below(kInputCount);
    // Starts at a random input and wraps round, so that no field is always repaired first: with
    // five inputs and first = 3 the order is 3, 4, 0, 1, 2.
    for (int k = 0; k < kInputCount; ++k) {
        const auto field = static_cast<Field>((first + k) % kInputCount);
        const std::string& text = state.edits[static_cast<std::size_t>(field)];
        try {
            (void)ParseNumber(text);
        } catch (const ConversionError&) {
            // Each unreadable input gets its own chance, so two of them lead to a repair in 1 -
            // 0.6 * 0.6 = 64 of 100 calls. Otherwise the bad text stays and an ordinary action
            // follows.
            if (random_.Chance(40)) {
                return Plausible(field);
            }
        }
    }

    // Mostly the inputs; now and then a read-only output field.
    const Field field = random_.Chance(94) ? static_cast<Field>(random_.Below(kInputCount))
                                           : static_cast<Field>(kInputCount + random_.Below(3));
    const int count = static_cast<int>(state.classes.size());
    int shape = random_.Below(100);
    // The range 66 to 83 is the one that picks a class below. One time in ten it is kept although
    // the list is empty, so that picking from an empty list is tried too.
    if (shape >= 66 && shape < 84 && count == 0 && random_.Chance(90)) {
        shape = random_.Below(66); // nothing to pick: edit instead
    }
    if (shape < 42) {
        return EditKey(state, field);
    }
    if (shape < 56) {
        Action action;
        action.kind = ActionKind::Paste;
        action.field = field;
        Select(state, action);
        action.text = PasteText();
        action.via = static_cast<PasteVia>(random_.Below(3));
        return action;
    }
    if (shape < 66) {
        // Draws a new field instead of using the one above, which may be an output field.
        return Plausible(static_cast<Field>(random_.Below(kInputCount)));
    }
    Action action;
    if (shape < 84) {
        action.kind = ActionKind::PickClass;
        // The test for count comes first so that Below never gets 0. The fallback of 0 to 4 can
        // lie beyond the end of a short or empty list; the Qt driver then does nothing.
        action.index = count > 0 && random_.Chance(95) ? random_.Below(count) : random_.Below(5);
    } else if (shape < 90) {
        action.kind = random_.Chance(50) ? ActionKind::ClassDown : ActionKind::ClassUp;
    } else if (shape < 92) {
        // Entering, leaving and clicking are drawn independently, so a leave or a click can come
        // without an enter before it.
        action.kind = ActionKind::MouseEnter;
    } else if (shape < 95) {
        action.kind = ActionKind::MouseLeave;
    } else if (shape < 97) {
        action.kind = ActionKind::Click;
    } else {
        action.kind = ActionKind::CopyResult;
        action.copyVia = static_cast<CopyVia>(random_.Below(3));
    }
    return action;
}

} // namespace skarvel::model
