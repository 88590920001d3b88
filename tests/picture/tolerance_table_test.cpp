// SPDX-License-Identifier: MIT
// The tolerance table's drawing and its text for screen readers, read back as
// a reader of the picture would: cells by their place in the grid.
#include "picture/tolerance_table.h"

#include "calc/calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::DrawingCell;

// The cells of the drawing as rows of the grid: cells grouped by their top
// edge, each row ordered from left to right.
std::vector<std::vector<DrawingCell>> GridRows(const platform::Drawing& drawing) {
    // The map orders the rows by pixel top, so they come out from top to bottom whatever order the
    // cells were drawn in. A cell that spans several rows is listed only in the row where it
    // starts.
    std::map<int, std::vector<DrawingCell>> byTop;
    for (const DrawingCell& cell : drawing.cells) {
        byTop[cell.box.top].push_back(cell);
    }
    std::vector<std::vector<DrawingCell>> rows;
    for (auto& [top, cells] : byTop) {
        std::sort(cells.begin(), cells.end(), [](const DrawingCell& a, const DrawingCell& b) {
            return a.box.left < b.box.left;
        });
        rows.push_back(cells);
    }
    return rows;
}

std::vector<std::string> Texts(const std::vector<DrawingCell>& cells) {
    std::vector<std::string> texts;
    texts.reserve(cells.size());
    for (const DrawingCell& cell : cells) {
        texts.push_back(cell.text);
    }
    return texts;
}

TEST(ToleranceTableDrawing, CellsTileThePictureWithoutGapsOrOverlaps) {
    const platform::Drawing drawing = picture::ToleranceTableDrawing();
    ASSERT_EQ(drawing.width, 626);
    ASSERT_EQ(drawing.height, 299);
    // Each pixel of the picture belongs to the inside or the left/top frame
    // of exactly one cell; the right and bottom frame lines of the outer cells
    // lie on the last pixel column and row.
    std::vector<int> covered(static_cast<std::size_t>(drawing.width * drawing.height), 0);
    for (const DrawingCell& cell : drawing.cells) {
        // These checks must stop the test, which EXPECT would not do: the box gives the indexes
        // into covered below, and a box outside the picture would write past the vector. With a
        // width of 626 the right edge may be 625 at most, so the last column a cell can count is
        // 624.
        ASSERT_GT(cell.box.width, 0);
        ASSERT_GT(cell.box.height, 0);
        ASSERT_GE(cell.box.left, 0);
        ASSERT_GE(cell.box.top, 0);
        ASSERT_LE(cell.box.left + cell.box.width, drawing.width - 1) << cell.text;
        ASSERT_LE(cell.box.top + cell.box.height, drawing.height - 1) << cell.text;
        for (int y = cell.box.top; y < cell.box.top + cell.box.height; ++y) {
            for (int x = cell.box.left; x < cell.box.left + cell.box.width; ++x) {
                ++covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(drawing.width) +
                          static_cast<std::size_t>(x)];
            }
        }
    }
    for (int y = 0; y < drawing.height - 1; ++y) {
        for (int x = 0; x < drawing.width - 1; ++x) {
            // A count of 0 is a gap and 2 or more an overlap. The loops leave out the last column
            // and row, x = 625 and y = 298, which hold the closing frame lines and belong to no
            // box.
            ASSERT_EQ(covered[static_cast<std::size_t>(y * drawing.width + x)], 1)
                << "pixel " << x << ", " << y;
        }
    }
}

TEST(ToleranceTableDrawing, HeaderNamesTheTorqueBoundsAndTheClassesOfEachGroup) {
    const auto rows = GridRows(picture::ToleranceTableDrawing());
    // Four header rows come before the bands, so band n is found at rows[4 + n]. The check is
    // fatal because rows[0] to rows[3] are read next.
    ASSERT_EQ(rows.size(), 4U + skarvel::kRowCount);
    EXPECT_EQ(Texts(rows[0]), (std::vector<std::string>{"标准扭矩\n(N·mm)", "有效螺纹长度 (mm)"}));
    EXPECT_EQ(Texts(rows[1]), (std::vector<std::string>{"4000 以下", "超过 4000\n10000 以下"}));
    // Only two cells start here. The torque header begins in the first row and the group above
    // 4000 in the second, and both reach down past this row, since the tiling leaves no gap.
    EXPECT_EQ(Texts(rows[2]),
              (std::vector<std::string>{"长径比 L/D ≤ 40", "40 < 长径比 L/D ≤ 60"}));
    EXPECT_EQ(Texts(rows[3]),
              (std::vector<std::string>{"超过", "以下", "C0", "C1", "C3", "C5", "C7", "C0", "C1",
                                        "C3", "C5", "C7", "C3", "C5", "C7"}));
    for (const DrawingCell& cell : rows[3]) {
        EXPECT_EQ(cell.bold, cell.text.front() == 'C') << cell.text;
    }
}

// The English picture is the same grid with the same cells, colours and
// band rows; its headers are the English texts.
TEST(ToleranceTableDrawing, EnglishDiffersInTheHeaderWordsOnly) {
    const platform::Drawing chinese = picture::ToleranceTableDrawing(Language::SimplifiedChinese);
    const platform::Drawing english = picture::ToleranceTableDrawing(Language::English);
    ASSERT_EQ(english.cells.size(), chinese.cells.size());
    EXPECT_EQ(english.width, chinese.width);
    EXPECT_EQ(english.height, chinese.height);
    EXPECT_EQ(english.fontPixels, chinese.fontPixels);
    for (std::size_t i = 0; i < chinese.cells.size(); ++i) {
        const DrawingCell& zh = chinese.cells[i];
        const DrawingCell& en = english.cells[i];
        EXPECT_EQ(en.box, zh.box) << en.text;
        EXPECT_EQ(en.fill, zh.fill) << en.text;
        EXPECT_EQ(en.bold, zh.bold) << en.text;
        // Whether the text differs is compared with whether it should, so a header left
        // untranslated fails just as a changed class label or band row does. A cell counts as
        // header when its top is above pixel row 107.
        const bool words = zh.text != en.text;
        // Words only in the header rows, and there in every cell but the classes.
        EXPECT_EQ(words, zh.box.top < 107 && zh.text.front() != 'C') << zh.text << " / " << en.text;
    }
    const auto rows = GridRows(english);
    EXPECT_EQ(Texts(rows[0]), (std::vector<std::string>{"Standard torque\n(N·mm)",
                                                        "Effective thread length (mm)"}));
    EXPECT_EQ(Texts(rows[1]), (std::vector<std::string>{"Up to 4000", "Over 4000\nup to 10000"}));
    EXPECT_EQ(Texts(rows[2]), (std::vector<std::string>{"L/D ≤ 40", "40 < L/D ≤ 60"}));
    EXPECT_EQ(Texts(rows[3]).front(), "Over");
    EXPECT_EQ(Texts(rows[3])[1], "Up to");
}

// One row of the rate table as it should read from left to right. Its 15 texts are two bounds,
// five classes up to L/D 40, five up to 60 and three for lengths over 4000, where C0 and C1 have
// no column.
struct BandCase {
    // Becomes the end of the GoogleTest test name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    int band;
    std::vector<std::string> texts; // bounds, then the 13 class columns
};

class ToleranceTableBand : public testing::TestWithParam<BandCase> {};

// A band row reads as the table holds it: both bounds, each rate as a
// plus-or-minus percentage, a dash in grey where there is no entry.
TEST_P(ToleranceTableBand, ShowsBoundsAndRates) {
    const BandCase& c = GetParam();
    const auto rows = GridRows(picture::ToleranceTableDrawing());
    const std::vector<DrawingCell>& row = rows.at(4 + static_cast<std::size_t>(c.band));
    EXPECT_EQ(Texts(row), c.texts);
    for (const DrawingCell& cell : row) {
        const bool dash = cell.text == "—";
        // Black ink and a dash exclude each other: a bound or rate must be exactly black, while a
        // dash passes with any other colour.
        EXPECT_EQ(cell.ink == (platform::Color{0, 0, 0}), !dash) << cell.text;
        EXPECT_FALSE(cell.bold) << cell.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, ToleranceTableBand,
    testing::Values(BandCase{"First",
                             0,
                             {"200", "400", "±30%", "±35%", "±40%", "±50%", "—", "±40%", "±40%",
                              "±50%", "±60%", "—", "—", "—", "—"}},
                    BandCase{"FirstWithLongScrews",
                             2,
                             {"600", "1000", "±20%", "±25%", "±30%", "±35%", "±40%", "±30%", "±30%",
                              "±35%", "±40%", "±45%", "±40%", "±45%", "±50%"}},
                    BandCase{"Last",
                             5,
                             {"6300", "10000", "—", "±15%", "±15%", "±20%", "±30%", "—", "—",
                              "±20%", "±25%", "±35%", "±25%", "±30%", "±35%"}}),
    [](const testing::TestParamInfo<BandCase>& info) { return info.param.name; });

TEST(ToleranceTableDrawing, BandRowsAreStripedAndBoundsShaded) {
    const auto rows = GridRows(picture::ToleranceTableDrawing());
    for (int band = 0; band < skarvel::kRowCount; ++band) {
        const std::vector<DrawingCell>& row = rows[4 + static_cast<std::size_t>(band)];
        EXPECT_EQ(row[0].fill, row[1].fill);
        EXPECT_NE(row[0].fill, row[2].fill);
        // Takes band 0 or 1, whichever has the other parity, and not the row below: bands 0, 2 and
        // 4 are held against band 1, and bands 1, 3 and 5 against band 0. The last band thus needs
        // no row after it.
        const std::vector<DrawingCell>& next = rows[4 + static_cast<std::size_t>((band + 1) % 2)];
        EXPECT_NE(row[2].fill, next[2].fill) << "band " << band;
    }
}

struct SentenceCase {
    const char* name;
    std::string sentence;
    Language language = Language::SimplifiedChinese;
};

class ToleranceTableSentence : public testing::TestWithParam<SentenceCase> {};

// One sentence a band, in words a screen reader says well: no "±", no dash.
TEST_P(ToleranceTableSentence, DescribesTheBand) {
    const std::string description = picture::ToleranceTableDescription(GetParam().language);
    // The line breaks around the sentence make it match a whole line, so extra words before or
    // after it fail. The description ends without a line break, so a case for the last band could
    // not match here; the plain sentence test looks for that band.
    EXPECT_NE(description.find("\n" + GetParam().sentence + "\n"), std::string::npos)
        << description;
}

INSTANTIATE_TEST_SUITE_P(
    Bands, ToleranceTableSentence,
    testing::Values(
        SentenceCase{"First", "标准扭矩超过200 N·mm、400 N·mm以下："
                              "有效螺纹长度4000 mm以下、长径比40以下，"
                              "C0级正负30%，C1级正负35%，C3级正负40%，C5级正负50%，C7级无规定；"
                              "有效螺纹长度4000 mm以下、长径比超过40且60以下，"
                              "C0级正负40%，C1级正负40%，C3级正负50%，C5级正负60%，C7级无规定；"
                              "有效螺纹长度超过4000 mm且10000 mm以下，各等级均无规定。"},
        SentenceCase{"Fifth", "标准扭矩超过2500 N·mm、6300 N·mm以下："
                              "有效螺纹长度4000 mm以下、长径比40以下，"
                              "C0级正负10%，C1级正负15%，C3级正负20%，C5级正负25%，C7级正负30%；"
                              "有效螺纹长度4000 mm以下、长径比超过40且60以下，"
                              "C0级正负20%，C1级正负20%，C3级正负25%，C5级正负30%，C7级正负35%；"
                              "有效螺纹长度超过4000 mm且10000 mm以下，"
                              "C3级正负30%，C5级正负35%，C7级正负40%。"},
        SentenceCase{"FirstInEnglish",
                     "Standard torque over 200 N·mm up to 400 N·mm: "
                     "thread length up to 4000 mm and L/D ratio up to 40, "
                     "C0 plus or minus 30%, C1 plus or minus 35%, C3 plus or minus 40%, "
                     "C5 plus or minus 50%, C7 not specified; "
                     "thread length up to 4000 mm and L/D ratio over 40 up to 60, "
                     "C0 plus or minus 40%, C1 plus or minus 40%, C3 plus or minus 50%, "
                     "C5 plus or minus 60%, C7 not specified; "
                     "thread length over 4000 mm up to 10000 mm, no grade specified.",
                     Language::English}),
    [](const testing::TestParamInfo<SentenceCase>& info) { return info.param.name; });

TEST(ToleranceTableDescription, IsPlainSentencesOnePerBand) {
    const std::string description = picture::ToleranceTableDescription();
    EXPECT_EQ(description.rfind("扭矩变动率容许值表，按标准扭矩分为6档", 0), 0U);
    // An opening line and one line a band are joined by line breaks with none at the end, so there
    // are as many breaks as bands.
    EXPECT_EQ(std::count(description.begin(), description.end(), '\n'), skarvel::kRowCount);
    for (const char* symbol : {"±", "—", "|", "<", ">"}) {
        EXPECT_EQ(description.find(symbol), std::string::npos) << symbol;
    }
    // The full stop 。 takes three bytes in UTF-8 and back() returns a single byte, so the last of
    // the three is compared.
    EXPECT_EQ(description.back(), "。"[2]);
    // The line of the highest band must begin at the last line break, which makes it the final
    // line.
    EXPECT_EQ(description.find("\n标准扭矩超过6300 N·mm、10000 N·mm以下："),
              description.rfind('\n'));
}

// ---------------------------------------------------------------------------
// The mark of a screw's place, against the drawing's own cells.

using platform::MarkBox;
using platform::MarkLevel;
using skarvel::ToleranceColumn;

// Looks for a cell with exactly this box and returns null if there is none. The pointer leads into
// drawing.cells, so the drawing has to be a named object that outlives it, not the temporary of a
// call.
const DrawingCell* CellAt(const platform::Drawing& drawing, const platform::Rect& box) {
    for (const DrawingCell& cell : drawing.cells) {
        if (cell.box == box) {
            return &cell;
        }
    }
    return nullptr;
}

std::vector<platform::Rect> BoxesOf(const std::vector<MarkBox>& boxes, MarkLevel level) {
    std::vector<platform::Rect> out;
    for (const MarkBox& box : boxes) {
        if (box.level == level) {
            out.push_back(box.box);
        }
    }
    return out;
}

// Every rate cell's box is a drawn cell holding that cell's rate.
TEST(RateCellBox, IsTheDrawnCellOfThatRate) {
    const platform::Drawing drawing = picture::ToleranceTableDrawing();
    for (const ToleranceColumn column :
         {ToleranceColumn::UpTo4000Ratio40, ToleranceColumn::UpTo4000Ratio60,
          ToleranceColumn::Over4000To10000}) {
        // Grades are indexes into C0, C1, C3, C5, C7 in that order. The group over 4000 starts at
        // C3, index 2, and asking for a lower one throws.
        const int firstGrade = column == ToleranceColumn::Over4000To10000 ? 2 : 0;
        for (int row = 0; row < skarvel::kRowCount; ++row) {
            for (int grade = firstGrade; grade < skarvel::kGradeCount; ++grade) {
                const DrawingCell* cell = CellAt(drawing, picture::RateCellBox(column, row, grade));
                ASSERT_NE(cell, nullptr) << row << " " << grade;
                // A rate of 0 stands for no entry in the table and is drawn as a dash; a rate of
                // 35 reads ±35%.
                const int rate = skarvel::TableRatePercent(column, row, grade);
                EXPECT_EQ(cell->text, rate == 0 ? "—" : "±" + std::to_string(rate) + "%");
            }
        }
    }
    // The long screws have no C0 or C1 column, and there is no row 9.
    EXPECT_THROW(picture::RateCellBox(ToleranceColumn::Over4000To10000, 3, 1), std::out_of_range);
    EXPECT_THROW(picture::RateCellBox(ToleranceColumn::UpTo4000Ratio40, skarvel::kRowCount, 0),
                 std::out_of_range);
}

// A screw and torque given to PlaceInTable, with the marks expected for them. Each limit belongs
// to the range below it: a torque of 600 falls in row 1 and 865.2 in row 2, a ratio of 40 stays in
// the first group and 40.01 moves to the second, and a torque of 200 lies under the table.
struct MarkCase {
    const char* name;
    skarvel::Extended l;
    skarvel::Extended r;
    double torque;
    std::optional<int> picked;
    // What is marked, in grid terms; no row: nothing at all.
    std::optional<int> row;
    // Read only when row is set, so a case without a mark may carry any group.
    ToleranceColumn column;
    std::vector<int> offered;
    // Differs from picked when the picked grade has no rate in that row. Grade 4 at a torque of
    // 288.2 falls on the dash of row 0, so it is not offered and this stays empty.
    std::optional<int> pickedCell;
};

// GoogleTest finds this function through the namespace of MarkCase and uses it to print a case,
// which puts the name in failure messages instead of raw bytes.
void PrintTo(const MarkCase& c, std::ostream* out) {
    *out << c.name;
}

class PlaceMark : public testing::TestWithParam<MarkCase> {};

TEST_P(PlaceMark, MarksTheRowTheGroupAndTheOfferedCells) {
    const MarkCase& c = GetParam();
    const skarvel::TablePlace place = skarvel::PlaceInTable(c.l, c.r, c.torque);
    const std::vector<MarkBox> boxes = picture::PlaceMarkBoxes(place, c.picked);
    // With no row there is no mark of any level, even if a grade was picked. Returning here also
    // keeps the code below from reading an empty row.
    if (!c.row) {
        EXPECT_TRUE(boxes.empty());
        return;
    }
    const std::vector<platform::Rect> bands = BoxesOf(boxes, MarkLevel::Band);
    ASSERT_EQ(bands.size(), 2U);
    // The row band spans the table and holds exactly the row's cells.
    const platform::Rect cell0 = picture::RateCellBox(c.column, *c.row, 2);
    // cell0 sits at grade 2 because that is the lowest grade every group has; grade 0 would throw
    // for the group over 4000. Only its top and height are used.
    EXPECT_EQ(bands[0].left, 0);
    EXPECT_EQ(bands[0].width, picture::kTableWidth - 1);
    EXPECT_EQ(bands[0].top, cell0.top);
    EXPECT_EQ(bands[0].height, cell0.height);
    // The group band runs from the group's header to the last row, over the
    // group's columns only.
    const int firstGrade = c.column == ToleranceColumn::Over4000To10000 ? 2 : 0;
    const platform::Rect first = picture::RateCellBox(c.column, 0, firstGrade);
    const platform::Rect last =
        picture::RateCellBox(c.column, skarvel::kRowCount - 1, skarvel::kGradeCount - 1);
    // The sides are taken from the group's outermost rate cells. The bottom is the last frame
    // line, kTableHeight - 1, and the top only has to lie above the first rate row, which leaves
    // open how much of the header is covered.
    EXPECT_EQ(bands[1].left, first.left);
    EXPECT_EQ(bands[1].left + bands[1].width, last.left + last.width);
    EXPECT_EQ(bands[1].top + bands[1].height, picture::kTableHeight - 1);
    EXPECT_LT(bands[1].top, first.top);

    std::vector<platform::Rect> offered;
    for (const int grade : c.offered) {
        offered.push_back(picture::RateCellBox(c.column, *c.row, grade));
    }
    // A picked grade stays in the offered list as well, so its cell gets two boxes. In the first
    // case grade 2 appears among the five offered and again as picked.
    EXPECT_EQ(BoxesOf(boxes, MarkLevel::Offered), offered);
    std::vector<platform::Rect> picked;
    if (c.pickedCell) {
        picked.push_back(picture::RateCellBox(c.column, *c.row, *c.pickedCell));
    }
    EXPECT_EQ(BoxesOf(boxes, MarkLevel::Picked), picked);
    // Bands first, the picked cell last: the strongest mark is painted on top.
    EXPECT_EQ(boxes.front().level, MarkLevel::Band);
    EXPECT_EQ(boxes.back().level, c.pickedCell ? MarkLevel::Picked : MarkLevel::Offered);
}

constexpr auto kR40 = ToleranceColumn::UpTo4000Ratio40;
constexpr auto kR60 = ToleranceColumn::UpTo4000Ratio60;
// The cases of this group give a ratio of 0, and the group is still expected from the length. At a
// torque of 600 such a screw gets no mark, while a screw in the first group does.
constexpr auto kLong = ToleranceColumn::Over4000To10000;

constexpr std::optional<int> kNone;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Places, PlaceMark, testing::Values(
    // name, L, L/D, T, picked; row, group, offered grades, picked cell
    MarkCase{"DefaultScrewC3Picked", 1300, 32.5L, 865.2, 2, 2, kR40, {0, 1, 2, 3, 4}, 2},
    MarkCase{"Fa0Of1000Unpicked", 1300, 32.5L, 288.2, kNone, 0, kR40, {0, 1, 2, 3}, kNone},
    MarkCase{"Fa0Of1000C5Picked", 1300, 32.5L, 288.2, 3, 0, kR40, {0, 1, 2, 3}, 3},
    // C7 is not offered in that row: no cell is marked as picked.
    MarkCase{"PickedGradeNotOffered", 1300, 32.5L, 288.2, 4, 0, kR40, {0, 1, 2, 3}, kNone},
    MarkCase{"RatioOf40IsTheFirstGroup", 1600, 40, 865.2, kNone, 2, kR40, {0, 1, 2, 3, 4}, kNone},
    MarkCase{"RatioJustAbove40", 1600, 40.01L, 865.2, kNone, 2, kR60, {0, 1, 2, 3, 4}, kNone},
    MarkCase{"RatioOf60", 2400, 60, 865.2, kNone, 2, kR60, {0, 1, 2, 3, 4}, kNone},
    MarkCase{"TorqueAtARowsTop", 1300, 32.5L, 600, kNone, 1, kR40, {0, 1, 2, 3}, kNone},
    MarkCase{"LengthOf4000", 4000, 32.5L, 865.2, kNone, 2, kR40, {0, 1, 2, 3, 4}, kNone},
    MarkCase{"LengthJustOver4000", 4000.5L, 0, 865.2, 4, 2, kLong, {2, 3, 4}, 4},
    MarkCase{"TorqueAtTheLastRowsTop", 1300, 32.5L, 10000, kNone, 5, kR40, {1, 2, 3, 4}, kNone},
    MarkCase{"LongScrewAtOrBelow600", 5000, 0, 600, 2, kNone, kLong, {}, kNone},
    MarkCase{"RatioAbove60", 2401, 60.025L, 865.2, 2, kNone, kR40, {}, kNone},
    MarkCase{"LengthAbove10000", 12000, 0, 865.2, 2, kNone, kR40, {}, kNone},
    MarkCase{"TorqueAtTheFirstRowsBottom", 1300, 32.5L, 200, kNone, kNone, kR40, {}, kNone},
    MarkCase{"TorqueAboveTheTable", 1300, 32.5L, 10000.5, kNone, kNone, kR40, {}, kNone}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(NoteCell, LiesOverTheRateCellsInsideThePicture) {
    const DrawingCell note = picture::NoteCell("No grade is offered.");
    EXPECT_EQ(note.text, "No grade is offered.");
    const platform::Rect firstRate = picture::RateCellBox(ToleranceColumn::UpTo4000Ratio40, 0, 0);
    EXPECT_GT(note.box.left, firstRate.left - 1);
    EXPECT_GE(note.box.top, firstRate.top);
    // The same limit as for the drawn cells: the last pixel column and row are left to the closing
    // frame.
    EXPECT_LE(note.box.left + note.box.width, picture::kTableWidth - 1);
    EXPECT_LE(note.box.top + note.box.height, picture::kTableHeight - 1);
    // Room for two lines of the drawing's text.
    EXPECT_GE(note.box.height, 3 * picture::ToleranceTableDrawing().fontPixels);
}

} // namespace
