// SPDX-License-Identifier: MIT
// Reproducible random user actions for the window model tests.
#pragma once

#include "tests/model/window_model.h"

#include <cstdint>
#include <string>

namespace skarvel::model {

// A small generator with a fixed algorithm (splitmix64), so a seed means the
// same sequence with every compiler and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [0, bound); bound > 0.
    int Below(int bound);
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::uint64_t state_;
};

// Draws user actions that fit the current state of the window: positions
// inside the current texts, items of the current class list (mostly), and
// texts and keys that exercise the filter, the conversions and the table.
class ActionGenerator {
public:
    explicit ActionGenerator(std::uint64_t seed) : random_(seed) {}
    Action Next(const WindowState& state);

    // A text a user might paste: numbers of every size, signs, exponents,
    // letters, commas, spaces, tabs, or a mix.
    std::string PasteText();

private:
    Action EditKey(const WindowState& state, Field field);
    // Replaces a whole input by a value a user would enter there.
    Action Plausible(Field field);
    void Select(const WindowState& state, Action& action);

    Random random_;
};

} // namespace skarvel::model
