// SPDX-License-Identifier: MIT
// The torque-variation tolerance table as the window shows it: a drawing of
// framed cells (the one description from which the committed JPEG is drawn
// and from which a backend draws the picture at a screen's own resolution),
// and the same content as plain text for a screen reader. Both are built from
// the core's table data.
#pragma once

#include "Unit1Texts.h"
#include "platform/platform.h"

#include <optional>
#include <string>
#include <vector>

namespace skarvel {
struct TablePlace;
enum class ToleranceColumn;
} // namespace skarvel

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

// The box of a rate cell of the drawing: the torque row, and the grade (an
// index into the core's grades) within the column group. Throws
// std::out_of_range for a cell the drawing has not (the long screws have no
// C0 or C1 column).
platform::Rect RateCellBox(skarvel::ToleranceColumn column, int row, int grade);

// What marks the place of a screw on the drawing, in painting order: its
// torque row across the table and its column group from the group's header
// down (each a band), each offered cell (an outline), and the picked grade's
// cell, when one is given and offered, marked most strongly. Nothing at all
// for a place that offers no grade.
std::vector<platform::MarkBox> PlaceMarkBoxes(const skarvel::TablePlace& place,
                                              std::optional<int> pickedGrade);

// A note painted over the rate cells, a pale box across the middle of the
// table with the text in it; the drawing's font is the one it is set in.
platform::DrawingCell NoteCell(std::string text);

} // namespace picture
