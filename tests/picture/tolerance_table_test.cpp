// SPDX-License-Identifier: MIT
// The tolerance table's drawing and its text for screen readers, read back as
// a reader of the picture would: cells by their place in the grid.
#include "picture/tolerance_table.h"

#include "calc/calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::DrawingCell;

// The cells of the drawing as rows of the grid: cells grouped by their top
// edge, each row ordered from left to right.
std::vector<std::vector<DrawingCell>> GridRows(const platform::Drawing& drawing) {
    // The map keeps its keys in ascending order, so the rows come out from top to bottom whatever
    // order the drawing lists its cells in. A cell that spans several grid rows appears once, in
    // the row where its top edge lies, so a row can hold fewer cells than the grid has columns.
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

// Keeps the order of the cells, so comparing the result with a literal list checks the number of
// cells and their left-to-right order as well as the words.
std::vector<std::string> Texts(const std::vector<DrawingCell>& cells) {
    std::vector<std::string> texts;
    for (const DrawingCell& cell : cells) {
        texts.push_back(cell.text);
    }
    return texts;
}

// Counts for each pixel how many cells cover it: 0 would be a gap, 2 or more an overlap. Pixels
// are stored row by row, so (x, y) is at y * 626 + x.
TEST(ToleranceTableDrawing, CellsTileThePictureWithoutGapsOrOverlaps) {
    const platform::Drawing drawing = picture::ToleranceTableDrawing();
    ASSERT_EQ(drawing.width, 626);
    ASSERT_EQ(drawing.height, 299);
    // Each pixel of the picture belongs to the inside or the left/top frame
    // of exactly one cell; the right and bottom frame lines of the outer cells
    // lie on the last pixel column and row.
    std::vector<int> covered(static_cast<std::size_t>(drawing.width * drawing.height), 0);
    for (const DrawingCell& cell : drawing.cells) {
        ASSERT_GT(cell.box.width, 0);
        ASSERT_GT(cell.box.height, 0);
        ASSERT_GE(cell.box.left, 0);
        ASSERT_GE(cell.box.top, 0);
        // Right and bottom edges are exclusive. With a width of 626 a cell may end at 625 at most,
        // so the last column the loops below count is 624. These fatal checks come before the
        // counting because they keep every index inside `covered`.
        ASSERT_LE(cell.box.left + cell.box.width, drawing.width - 1) << cell.text;
        ASSERT_LE(cell.box.top + cell.box.height, drawing.height - 1) << cell.text;
        for (int y = cell.box.top; y < cell.box.top + cell.box.height; ++y) {
            for (int x = cell.box.left; x < cell.box.left + cell.box.width; ++x) {
                ++covered[static_cast<std::size_t>(y * drawing.width + x)];
            }
        }
    }
    for (int y = 0; y < drawing.height - 1; ++y) {
        for (int x = 0; x < drawing.width - 1; ++x) {
            // Fatal on purpose of brevity: one misplaced cell would otherwise report a failure for
            // each of its pixels.
            ASSERT_EQ(covered[static_cast<std::size_t>(y * drawing.width + x)], 1)
                << "pixel " << x << ", " << y;
        }
    }
}

TEST(ToleranceTableDrawing, HeaderNamesTheTorqueBoundsAndTheClassesOfEachGroup) {
    const auto rows = GridRows(picture::ToleranceTableDrawing());
    // Four header rows, then one row per torque band. The check is fatal because the lines below
    // index the first four rows.
    ASSERT_EQ(rows.size(), 4U + skarvel::kRowCount);
    // Only two cells start in this row. The torque header also reaches down beside the next two
    // rows, which is why neither of them has a cell for it and the bounds columns reappear in the
    // fourth.
    EXPECT_EQ(Texts(rows[0]), (std::vector<std::string>{"标准扭矩\n(N·mm)", "有效螺纹长度 (mm)"}));
    EXPECT_EQ(Texts(rows[1]), (std::vector<std::string>{"4000 以下", "超过 4000\n10000 以下"}));
    EXPECT_EQ(Texts(rows[2]),
              (std::vector<std::string>{"长径比 L/D ≤ 40", "40 < 长径比 L/D ≤ 60"}));
    // Two bound columns, then 13 class columns: five for each of the two L/D groups and three for
    // the longer threads, which have no C0 and C1.
    EXPECT_EQ(Texts(rows[3]),
              (std::vector<std::string>{"超过", "以下", "C0", "C1", "C3", "C5", "C7", "C0", "C1",
                                        "C3", "C5", "C7", "C3", "C5", "C7"}));
    for (const DrawingCell& cell : rows[3]) {
        // Compares the first byte only. The Chinese headers start with a UTF-8 lead byte, which
        // never equals an ASCII 'C', so exactly the class names must be bold.
        EXPECT_EQ(cell.bold, cell.text.front() == 'C') << cell.text;
    }
}

// The English picture is the same grid with the same cells, colours and
// band rows; its headers are the English texts.
TEST(ToleranceTableDrawing, EnglishDiffersInTheHeaderWordsOnly) {
    const platform::Drawing chinese = picture::ToleranceTableDrawing(Language::SimplifiedChinese);
    const platform::Drawing english = picture::ToleranceTableDrawing(Language::English);
    // Fatal because the loop pairs the cells of both drawings by index.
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

// `band` counts from 0. In `texts`, entries 0 and 1 are the bounds, 2 to 6 the classes up to L/D
// 40, 7 to 11 those above 40, and 12 to 14 are C3, C5 and C7 for the longer threads.
struct BandCase {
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
    // Skips the four header rows, so band 5 is row 9. `at` throws when the row is missing, which
    // GoogleTest reports as a failure of this case.
    const std::vector<DrawingCell>& row = rows.at(4 + static_cast<std::size_t>(c.band));
    EXPECT_EQ(Texts(row), c.texts);
    for (const DrawingCell& cell : row) {
        const bool dash = cell.text == "—";
        // Black ink exactly when the cell is not a dash. For a dash any other colour passes; the
        // shade itself is not fixed here.
        EXPECT_EQ(cell.ink == (platform::Color{0, 0, 0}), !dash) << cell.text;
        EXPECT_FALSE(cell.bold) << cell.text;
    }
}

// The cases cover a band whose last group is all dashes, one with every column filled, and one
// with dashes only at the start of the first two groups. Each name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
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
        // Compares with band 0 or 1, whichever has the other parity: band 2 against band 1, band 3
        // against band 0. That avoids running past the last row, where a plain `band + 1` would.
        const std::vector<DrawingCell>& next = rows[4 + static_cast<std::size_t>((band + 1) % 2)];
        EXPECT_NE(row[2].fill, next[2].fill) << "band " << band;
    }
}

// `language` comes last with a default, so the Chinese cases can leave it out.
struct SentenceCase {
    const char* name;
    std::string sentence;
    Language language = Language::SimplifiedChinese;
};

class ToleranceTableSentence : public testing::TestWithParam<SentenceCase> {};

// One sentence a band, in words a screen reader says well: no "±", no dash.
TEST_P(ToleranceTableSentence, DescribesTheBand) {
    const std::string description = picture::ToleranceTableDescription(GetParam().language);
    // The newlines on both sides make the sentence a whole line. The last band cannot be a case
    // here, because the Chinese text ends without a newline; the test below checks where that band
    // stands.
    EXPECT_NE(description.find("\n" + GetParam().sentence + "\n"), std::string::npos)
        << description;
}

// "First" shows both forms of a missing rate: a single class is named as not specified, while a
// group with no entries at all collapses into one phrase. "Fifth" shows the long-thread group with
// rates, where C0 and C1 are left out because the group has no such columns.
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
    // `rfind` with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(description.rfind("扭矩变动率容许值表，按标准扭矩分为6档", 0), 0U);
    // The introduction is a line of its own and the last sentence has no newline after it, so
    // there are as many newlines as bands.
    EXPECT_EQ(std::count(description.begin(), description.end(), '\n'), skarvel::kRowCount);
    // Strings rather than characters, since "±" and "—" take several bytes in UTF-8.
    for (const char* symbol : {"±", "—", "|", "<", ">"}) {
        EXPECT_EQ(description.find(symbol), std::string::npos) << symbol;
    }
    // The Chinese full stop is three bytes in UTF-8; index 2 is its last byte, the one `back`
    // returns.
    EXPECT_EQ(description.back(), "。"[2]);
    // The last newline must be the one that opens the 6300 to 10000 band, so that band is the
    // final line. A missing sentence gives `npos`, which does not match the position of a newline.
    EXPECT_EQ(description.find("\n标准扭矩超过6300 N·mm、10000 N·mm以下："),
              description.rfind('\n'));
}

} // namespace
