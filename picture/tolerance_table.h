// SPDX-License-Identifier: MIT
// The torque-variation tolerance table as the window shows it: a drawing of
// framed cells (the one description from which the committed JPEG is drawn
// and from which a backend draws the picture at a screen's own resolution),
// and the same content as plain text for a screen reader. Both are built from
// the core's table data.
#pragma once

#include "Unit1Texts.h"
#include "platform/platform.h"

#include <string>

namespace picture {

// The picture's size in logical pixels.
inline constexpr int kTableWidth = 626;
inline constexpr int kTableHeight = 299;

// The grid of the table: a torque header over its lower and upper bound
// columns, the effective thread length over its column groups and precision
// classes, and one row per torque band with its rates ("±30%", "—" where the
// table has no entry). Only the headers differ between languages; the
// Chinese one is the committed JPEG's.
platform::Drawing ToleranceTableDrawing(Language language = Language::SimplifiedChinese);

// The table read as sentences of the language, one per torque band: the
// band's bounds in N·mm, then each column group with the rate of each class,
// a missing entry said in words.
std::string ToleranceTableDescription(Language language = Language::SimplifiedChinese);

} // namespace picture
