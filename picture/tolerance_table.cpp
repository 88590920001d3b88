// SPDX-License-Identifier: MIT
#include "picture/tolerance_table.h"

#include "calc/calc.h"

#include <algorithm>
#include <array>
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
static_assert(2 * kBoundWidth + kRateColumns * kRateWidth == kTableWidth);

// Row edges: four header rows, then one row per torque band. The last frame
// line lies on the picture's last pixel row.
constexpr int kHeaderRows = 4;
constexpr std::array<int, 11> kRowEdges = {0, 29, 55, 81, 107, 139, 171, 203, 235, 267, 298};
static_assert(kRowEdges.size() == kHeaderRows + skarvel::kRowCount + 1);
static_assert(kRowEdges.back() == kTableHeight - 1);

constexpr Color kGrid{64, 64, 64};
constexpr Color kHeaderFill{205, 220, 238};
constexpr Color kGroupFill{222, 232, 245};
constexpr Color kClassFill{236, 242, 250};
constexpr Color kBoundFill{243, 243, 243};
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
    std::string_view spoken;
};
constexpr std::array<Group, skarvel::kColumnCount> kGroups = {{
    {ToleranceColumn::UpTo4000Ratio40, 2, 0, "有效螺纹长度4000 mm以下、长径比40以下"},
    {ToleranceColumn::UpTo4000Ratio60, 7, 0, "有效螺纹长度4000 mm以下、长径比超过40且60以下"},
    {ToleranceColumn::Over4000To10000, 12, 2, "有效螺纹长度超过4000 mm且10000 mm以下"},
}};

int ColumnEdge(int column) { // 0..15
    if (column <= 2) {
        return column * kBoundWidth;
    }
    return std::min(2 * kBoundWidth + (column - 2) * kRateWidth, kTableWidth - 1);
}

std::string ClassText(int grade) {
    return "C" + std::to_string(skarvel::kGrades[grade]);
}

class TableCells {
public:
    explicit TableCells(platform::Drawing& drawing) : drawing_(drawing) {}

    // A cell spanning grid columns [c0, c1) and rows [r0, r1).
    void Add(int c0, int c1, int r0, int r1, Color fill, std::string text, Color ink = kText,
             bool bold = false) {
        const platform::Rect box{ColumnEdge(c0), kRowEdges[r0], ColumnEdge(c1) - ColumnEdge(c0),
                                 kRowEdges[r1] - kRowEdges[r0]};
        drawing_.cells.push_back({box, fill, kGrid, std::move(text), ink, bold});
    }

private:
    platform::Drawing& drawing_;
};

} // namespace

platform::Drawing ToleranceTableDrawing() {
    platform::Drawing drawing;
    drawing.width = kTableWidth;
    drawing.height = kTableHeight;
    drawing.background = kCellFill;
    drawing.font = platform::FontRole::ChineseUi;
    drawing.fontPixels = kFontPixels;
    TableCells table(drawing);

    // Headers: the torque column, then the effective thread length with its
    // column groups, the L/D split and the precision classes.
    table.Add(0, 2, 0, 3, kHeaderFill, "标准扭矩\n(N·mm)", kText, true);
    table.Add(0, 1, 3, 4, kClassFill, "超过");
    table.Add(1, 2, 3, 4, kClassFill, "以下");
    table.Add(2, 15, 0, 1, kHeaderFill, "有效螺纹长度 (mm)", kText, true);
    table.Add(2, 12, 1, 2, kGroupFill, "4000 以下");
    table.Add(12, 15, 1, 3, kGroupFill, "超过 4000\n10000 以下");
    table.Add(2, 7, 2, 3, kGroupFill, "长径比 L/D ≤ 40");
    table.Add(7, 12, 2, 3, kGroupFill, "40 < 长径比 L/D ≤ 60");
    for (const Group& group : kGroups) {
        for (int grade = group.firstGrade; grade < skarvel::kGradeCount; ++grade) {
            const int column = group.firstColumn + grade - group.firstGrade;
            table.Add(column, column + 1, 3, 4, kClassFill, ClassText(grade), kText, true);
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

std::string ToleranceTableDescription() {
    // The table's symbols are said in words: screen readers read "±" and
    // "—" inconsistently, or skip them.
    std::string text = "扭矩变动率容许值表，按标准扭矩分为" + std::to_string(skarvel::kRowCount) +
                       "档，列出各精度等级的扭矩变动率容许值。";
    for (int row = 0; row < skarvel::kRowCount; ++row) {
        const skarvel::ToleranceRow& bounds = skarvel::TableRow(row);
        text += "\n标准扭矩超过" + skarvel::FormatNumber(bounds.lower) + " N·mm、" +
                skarvel::FormatNumber(bounds.upper) + " N·mm以下：";
        for (std::size_t g = 0; g < kGroups.size(); ++g) {
            const Group& group = kGroups[g];
            text += group.spoken;
            std::string rates;
            bool anyRate = false;
            for (int grade = group.firstGrade; grade < skarvel::kGradeCount; ++grade) {
                const int rate = skarvel::TableRatePercent(group.column, row, grade);
                anyRate = anyRate || rate != 0;
                rates += "，" + ClassText(grade) + "级" +
                         (rate == 0 ? std::string("无规定") : "正负" + std::to_string(rate) + "%");
            }
            // A group without a single entry in this band is said once.
            text += anyRate ? rates : std::string("，各等级均无规定");
            text += g + 1 < kGroups.size() ? "；" : "。";
        }
    }
    return text;
}

} // namespace picture
