// SPDX-License-Identifier: MIT
#include "picture/tolerance_table.h"

#include "Unit1Texts.h"
#include "calc/calc.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace picture {

namespace {

using platform::Color;
using skarvel::ToleranceColumn;

// Column edges: two torque-bound columns, then 5 + 5 + 3 rate columns.
constexpr int kBoundWidth = 53;
constexpr int kRateWidth = 40;
constexpr int kRateColumns = 13;
// The widths have to fill the picture exactly: 2 * 53 + 13 * 40 = 626. Widening one column
// therefore means narrowing another or changing kTableWidth, or the build stops here.
static_assert(2 * kBoundWidth + kRateColumns * kRateWidth == kTableWidth);

// Row edges: four header rows, then one row per torque band. The last frame
// line lies on the picture's last pixel row.
constexpr int kHeaderRows = 4;
// Entry r is the top of grid row r and entry r + 1 its bottom, so r rows need r + 1 entries. The
// first band row, grid row 4, runs from 107 to 139.
constexpr std::array<int, 11> kRowEdges = {0, 29, 55, 81, 107, 139, 171, 203, 235, 267, 298};
static_assert(kRowEdges.size() == kHeaderRows + skarvel::kRowCount + 1);
static_assert(kRowEdges.back() == kTableHeight - 1);

constexpr Color kGrid{64, 64, 64};
constexpr Color kHeaderFill{205, 220, 238};
constexpr Color kGroupFill{222, 232, 245};
constexpr Color kClassFill{236, 242, 250};
constexpr Color kBoundFill{243, 243, 243};
// Serves also as the drawing's background and as the fill of the even band rows.
constexpr Color kCellFill{255, 255, 255};
constexpr Color kStripeFill{248, 250, 253};
constexpr Color kText{0, 0, 0};
constexpr Color kDash{130, 130, 130};

constexpr int kFontPixels = 12;

// A column group of the table: where its class columns start, which class
// comes first (the long screws start at C3), and how it is read aloud.
struct Group {
    ToleranceColumn column;
    int firstColumn;
    int firstGrade;
    TextId spoken;
};
// The groups lie side by side over grid columns 2 to 14: with five grades the first takes 2 to 6
// and the second 7 to 11, while the third, starting at grade 2, needs just 12 to 14. The header
// spans in ToleranceTableDrawing repeat these column numbers and must change with them.
constexpr std::array<Group, skarvel::kColumnCount> kGroups = {{
    {ToleranceColumn::UpTo4000Ratio40, 2, 0, TextId::TableUpTo4000Ratio40},
    {ToleranceColumn::UpTo4000Ratio60, 7, 0, TextId::TableUpTo4000Ratio60},
    {ToleranceColumn::Over4000To10000, 12, 2, TextId::TableOver4000To10000},
}};

// Left pixel edge of a grid column; 15 is the right edge of the last one. Column 7 starts at 106 +
// 5 * 40 = 306. Edge 15 would come out at 626, one past the last pixel column, so the minimum
// pulls it back to 625 and the last column is 39 wide.
int ColumnEdge(int column) { // 0..15
    if (column <= 2) {
        return column * kBoundWidth;
    }
    return std::min(2 * kBoundWidth + (column - 2) * kRateWidth, kTableWidth - 1);
}

std::string_view ClassText(int grade) {
    return skarvel::kClassNames[static_cast<std::size_t>(grade)];
}

std::string Text(TextId id, Language language) {
    return std::string(WindowText(id, language));
}

// Turns grid spans into pixel boxes and appends them to the drawing in call order. It keeps a
// reference, so the drawing must outlive it.
class TableCells {
public:
    explicit TableCells(platform::Drawing& drawing) : drawing_(drawing) {}

    // A cell spanning grid columns [c0, c1) and rows [r0, r1).
    void Add(int c0, int c1, int r0, int r1, Color fill, std::string text, Color ink = kText,
             bool bold = false) {
        // Sizes are differences of edges, so neighbouring cells meet at the same coordinate
        // without a gap. Columns [2, 7) and rows [2, 3) give x 106, y 55, width 200 and height 26.
        const platform::Rect box{ColumnEdge(c0), kRowEdges[r0], ColumnEdge(c1) - ColumnEdge(c0),
                                 kRowEdges[r1] - kRowEdges[r0]};
        drawing_.cells.push_back({box, fill, kGrid, std::move(text), ink, bold});
    }

private:
    platform::Drawing& drawing_;
};

const Group& GroupOf(ToleranceColumn column) {
    for (const Group& group : kGroups) {
        if (group.column == column) {
            return group;
        }
    }
    throw std::out_of_range("no such column group");
}

platform::Rect GridBox(int c0, int c1, int r0, int r1) {
    return {ColumnEdge(c0), kRowEdges[r0], ColumnEdge(c1) - ColumnEdge(c0),
            kRowEdges[r1] - kRowEdges[r0]};
}

// Where each group's own header starts: the L/D groups under the "up to
// 4000" header, the long screws' group right under the length header.
int GroupHeaderRow(ToleranceColumn column) {
    return column == ToleranceColumn::Over4000To10000 ? 1 : 2;
}

constexpr Color kNoteFill{255, 247, 204};

} // namespace

platform::Rect RateCellBox(ToleranceColumn column, int row, int grade) {
    const Group& group = GroupOf(column);
    if (row < 0 || row >= skarvel::kRowCount || grade < group.firstGrade ||
        grade >= skarvel::kGradeCount) {
        throw std::out_of_range("the table has no such cell");
    }
    const int gridColumn = group.firstColumn + grade - group.firstGrade;
    const int gridRow = kHeaderRows + row;
    return GridBox(gridColumn, gridColumn + 1, gridRow, gridRow + 1);
}

std::vector<platform::MarkBox> PlaceMarkBoxes(const skarvel::TablePlace& place,
                                              std::optional<int> pickedGrade) {
    using platform::MarkLevel;
    if (!place.column || !place.row ||
        std::none_of(place.offered.begin(), place.offered.end(), [](bool o) { return o; })) {
        return {};
    }
    // Gathered in place and copied once: the most a place marks is its two
    // bands, every grade and the picked one.
    std::array<platform::MarkBox, 2 + skarvel::kGradeCount + 1> boxes;
    std::size_t count = 0;
    const Group& group = GroupOf(*place.column);
    const int gridRow = kHeaderRows + *place.row;
    const int groupEnd = group.firstColumn + skarvel::kGradeCount - group.firstGrade;
    boxes[count++] = {GridBox(0, kRateColumns + 2, gridRow, gridRow + 1), MarkLevel::Band};
    boxes[count++] = {GridBox(group.firstColumn, groupEnd, GroupHeaderRow(group.column),
                              static_cast<int>(kRowEdges.size()) - 1),
                      MarkLevel::Band};
    for (int grade = 0; grade < skarvel::kGradeCount; ++grade) {
        if (place.offered[static_cast<std::size_t>(grade)]) {
            boxes[count++] = {RateCellBox(group.column, *place.row, grade), MarkLevel::Offered};
        }
    }
    if (pickedGrade && *pickedGrade >= 0 && *pickedGrade < skarvel::kGradeCount &&
        place.offered[static_cast<std::size_t>(*pickedGrade)]) {
        boxes[count++] = {RateCellBox(group.column, *place.row, *pickedGrade), MarkLevel::Picked};
    }
    return {boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(count)};
}

platform::DrawingCell NoteCell(std::string text) {
    // Across the rate columns, in the middle of the torque rows.
    constexpr int kMargin = 12;
    constexpr int kHeight = 58;
    const int left = ColumnEdge(2) + kMargin;
    const int top =
        kRowEdges[kHeaderRows] + (kRowEdges.back() - kRowEdges[kHeaderRows] - kHeight) / 2;
    return {{left, top, ColumnEdge(kRateColumns + 2) - kMargin - left, kHeight},
            kNoteFill,
            kGrid,
            std::move(text),
            kText,
            false};
}

platform::Drawing ToleranceTableDrawing(Language language) {
    platform::Drawing drawing;
    drawing.width = kTableWidth;
    drawing.height = kTableHeight;
    drawing.background = kCellFill;
    // The English headers in the window's own face: a Chinese face may be
    // missing, and what stands in for it need have no Latin letters.
    drawing.font = language == Language::SimplifiedChinese ? platform::FontRole::ChineseUi
                                                           : platform::FontRole::LatinUi;
    drawing.fontPixels = kFontPixels;
    TableCells table(drawing);

    // Headers: the torque column, then the effective thread length with its
    // column groups, the L/D split and the precision classes.
    table.Add(0, 2, 0, 3, kHeaderFill, Text(TextId::TableTorqueHeader, language), kText, true);
    table.Add(0, 1, 3, 4, kClassFill, Text(TextId::TableLowerBoundHeader, language));
    table.Add(1, 2, 3, 4, kClassFill, Text(TextId::TableUpperBoundHeader, language));
    table.Add(2, 15, 0, 1, kHeaderFill, Text(TextId::TableLengthHeader, language), kText, true);
    table.Add(2, 12, 1, 2, kGroupFill, Text(TextId::TableUpTo4000Header, language));
    table.Add(12, 15, 1, 3, kGroupFill, Text(TextId::TableOver4000Header, language));
    table.Add(2, 7, 2, 3, kGroupFill, Text(TextId::TableRatio40Header, language));
    table.Add(7, 12, 2, 3, kGroupFill, Text(TextId::TableRatio60Header, language));
    for (const Group& group : kGroups) {
        for (int grade = group.firstGrade; grade < skarvel::kGradeCount; ++grade) {
            const int column = group.firstColumn + grade - group.firstGrade;
            table.Add(column, column + 1, 3, 4, kClassFill, std::string(ClassText(grade)), kText,
                      true);
        }
    }

    for (int row = 0; row < skarvel::kRowCount; ++row) {
        const int gridRow = kHeaderRows + row;
        const skarvel::ToleranceRow& bounds = skarvel::TableRow(row);
        table.Add(0, 1, gridRow, gridRow + 1, kBoundFill, skarvel::FormatNumber(bounds.lower));
        table.Add(1, 2, gridRow, gridRow + 1, kBoundFill, skarvel::FormatNumber(bounds.upper));
        const Color fill = row % 2 == 0 ? kCellFill : kStripeFill;
        for (const Group& group : kGroups) {
            for (int grade = group.firstGrade; grade < skarvel::kGradeCount; ++grade) {
                const int column = group.firstColumn + grade - group.firstGrade;
                const int rate = skarvel::TableRatePercent(group.column, row, grade);
                if (rate == 0) {
                    table.Add(column, column + 1, gridRow, gridRow + 1, fill, "—", kDash);
                } else {
                    table.Add(column, column + 1, gridRow, gridRow + 1, fill,
                              "±" + std::to_string(rate) + "%");
                }
            }
        }
    }
    return drawing;
}

// Reads the same rows, groups and rates as the drawing, so both show the same figures. A summary
// comes first, then one line per band.
std::string ToleranceTableDescription(Language language) {
    // The table's symbols are said in words (see the texts): screen readers
    // read "±" and "—" inconsistently, or skip them.
    const std::string_view listSeparator = WindowText(TextId::TableListSeparator, language);
    std::string text = FillIn(
        TextId::TableSummary,
        {WindowText(TextId::TableName, language), std::to_string(skarvel::kRowCount)}, language);
    for (int row = 0; row < skarvel::kRowCount; ++row) {
        const skarvel::ToleranceRow& bounds = skarvel::TableRow(row);
        // The break goes before each band, which also separates the first band from the summary
        // and adds none after the last.
        text += "\n";
        text += FillIn(TextId::TableBand,
                       {skarvel::FormatNumber(bounds.lower), skarvel::FormatNumber(bounds.upper)},
                       language);
        for (std::size_t g = 0; g < kGroups.size(); ++g) {
            const Group& group = kGroups[g];
            text += WindowText(group.spoken, language);
            // Collected apart from the result, because whether the group has any entry is known
            // only after its last class.
            std::string rates;
            bool anyRate = false;
            for (int grade = group.firstGrade; grade < skarvel::kGradeCount; ++grade) {
                const int rate = skarvel::TableRatePercent(group.column, row, grade);
                anyRate = anyRate || rate != 0;
                // The separator precedes each class, so it also divides the group's spoken name
                // from the first one.
                rates += listSeparator;
                rates += rate == 0 ? FillIn(TextId::TableClassNoEntry, {ClassText(grade)}, language)
                                   : FillIn(TextId::TableClassRate,
                                            {ClassText(grade), std::to_string(rate)}, language);
            }
            // A group without a single entry in this band is said once.
            if (anyRate) {
                text += rates;
            } else {
                text += listSeparator;
                text += WindowText(TextId::TableGroupNoEntry, language);
            }
            // With three groups, the first two are followed by the group separator and the third
            // by the sentence end.
            text += WindowText(g + 1 < kGroups.size() ? TextId::TableGroupSeparator
                                                      : TextId::TableSentenceEnd,
                               language);
        }
    }
    return text;
}

} // namespace picture
