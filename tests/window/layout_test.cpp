// SPDX-License-Identifier: MIT
// The window as the platform builds it from Form1's layout table: every
// control's position, size and text, and the client area, read back through
// the platform and compared with the table.
#include "Unit1.h"
#include "WindowLanguage.h"
#include "picture/tolerance_table.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The bytes of the table's JPEG as the build links them (none in the page).
extern "C" const unsigned char skarvel_tolerance_table_jpg[];
// The arrays are declared without a bound, so sizeof cannot measure them here. The size symbol has
// to travel with its array, and the picture test below joins the two into a span.
extern "C" const unsigned long skarvel_tolerance_table_jpg_size;
extern "C" const unsigned char skarvel_tolerance_table_en_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_en_jpg_size;

namespace platform {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// Rect. A failed comparison then reads "8, 8, 240 x 210" instead of raw bytes.
void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.left << ", " << rect.top << ", " << rect.width << " x " << rect.height;
}

void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

} // namespace platform

namespace {

using platform::ControlRow;
using platform::Rect;

// Left and top count from the parent group box, not from the window: lbl1 and lbl9 both sit at
// 13,24, one in grp1 and the other in grp2. Control::Bounds() has to answer in the same terms for
// the comparisons below to hold.
Rect TableBounds(const ControlRow& row) {
    return Rect{row.left, row.top, row.width, row.height};
}

// A row of the layout of one language, by its place in the table.
struct LanguageRow {
    // The row is kept as language and index and looked up on demand. Row() hands out a reference
    // into the table, so it relies on Form1Layout's rows outliving the call, not on this struct.
    Language language;
    std::size_t index;
    const ControlRow& Row() const { return Form1Layout(language).controls[index]; }
};

// Runs while GoogleTest registers the parameterised tests, before the first test body, so
// Form1Layout must already work without a window or an application set up.
std::vector<LanguageRow> EveryRowOfEveryLanguage() {
    std::vector<LanguageRow> rows;
    for (const Language language : kLanguages) {
        // The size is asked of the language at hand, so an index stays valid even if two tables
        // differ in length. WindowLanguages reports such a difference.
        for (std::size_t i = 0; i < Form1Layout(language).controls.size(); ++i) {
            rows.push_back({language, i});
        }
    }
    return rows;
}

// GoogleTest accepts only letters, digits and underscores in an instance name, and wants it unique
// within the suite. A language code with a hyphen would be refused when the tests are registered.
std::string LanguageName(const testing::TestParamInfo<Language>& info) {
    return std::string(LanguageCode(info.param));
}

// One instance for a row and a language: the table's 31 rows give 31 instances of both tests below
// per language. Each builds its own window, so a failure names the row and cannot disturb its
// neighbours.
class LayoutConformance : public testing::TestWithParam<LanguageRow> {};

// A window built from the table alone, with no handler and no start-up
// routine, shows the table's texts.
TEST_P(LayoutConformance, PlainWindowMatchesTheTable) {
    const ControlRow& row = GetParam().Row();
    // A bare Form rather than TForm1, so nothing has computed yet: txtLDrate still shows "----"
    // and cbbPC an empty text, as in the table.
    platform::Form form(Form1Layout(GetParam().language));
    form.Show();
    // Asking for the base class lets one test serve rows of different kinds. Find with a class the
    // row does not have throws, as EveryRowBecomesOneControlOfItsKind checks.
    const platform::Control& control = form.Find<platform::Control>(row.name);
    EXPECT_EQ(control.Bounds(), TableBounds(row));
    EXPECT_EQ(control.DisplayedText(), row.text);
}

// The program's window after its start-up routine: the same places, and the
// texts the start-up routine writes where the table's are never seen.
TEST_P(LayoutConformance, StartedWindowMatchesTheTable) {
    const ControlRow& row = GetParam().Row();
    // These texts agree with the table's inputs and with one another: 1300 / 40 is 32.5, and 865
    // N.mm less and plus 30% is 605.5 and 1124.5 N.mm, shown as 0.61 and 1.12 N.m. One map serves
    // all languages, so the results must not depend on the language.
    const std::map<std::string, std::string> filledAtStartUp = {
        {"txtLDrate", "32.5"},      {"cbbPC", "C3"},
        {"txtTVrate", "±30%"},      {"edtST", "865 N.mm"},
        {"edtTV", "0.61~1.12 N.m"}, {"edtTVK", "6.17~11.46 Kgf.cm"},
    };
    const auto window = std::make_unique<TForm1>(GetParam().language);
    window->Show();
    const platform::Control& control = window->Find<platform::Control>(row.name);
    EXPECT_EQ(control.Bounds(), TableBounds(row));
    // The map's keys are std::string with the default ordering, which cannot search by a
    // string_view, hence the conversion.
    const auto filled = filledAtStartUp.find(std::string(row.name));
    // A row missing from the map must still show its table text, so a start-up routine that writes
    // to a further control fails here until that control is added to the map.
    EXPECT_EQ(control.DisplayedText(),
              filled == filledAtStartUp.end() ? std::string(row.text) : filled->second);
}

INSTANTIATE_TEST_SUITE_P(Form1, LayoutConformance, testing::ValuesIn(EveryRowOfEveryLanguage()),
                         [](const testing::TestParamInfo<LanguageRow>& info) {
                             // The row's name alone would repeat in the next language, and
                             // instance names must be unique. The language code in front keeps
                             // them apart and shows which table failed.
                             return std::string(LanguageCode(info.param.language)) + "_" +
                                    std::string(info.param.Row().name);
                         });

// Every language has the same places, the same window and the same keyboard
// order: only the texts differ.
TEST(WindowLanguages, DifferInTheirTextsOnly) {
    const platform::Layout& chinese = Form1Layout(Language::SimplifiedChinese);
    const platform::Layout& english = Form1Layout(Language::English);
    // An ASSERT, because the loop below uses one index for both tables and would run past the
    // shorter one.
    ASSERT_EQ(english.controls.size(), chinese.controls.size());
    for (std::size_t i = 0; i < chinese.controls.size(); ++i) {
        const ControlRow& zh = chinese.controls[i];
        const ControlRow& en = english.controls[i];
        // The comparisons below print values without saying whose they are. The trace adds the
        // row's name to any failure inside this pass of the loop.
        SCOPED_TRACE(std::string(zh.name));
        EXPECT_EQ(en.name, zh.name);
        EXPECT_EQ(en.kind, zh.kind);
        EXPECT_EQ(en.parent, zh.parent);
        EXPECT_EQ(TableBounds(en), TableBounds(zh));
        EXPECT_EQ(en.tabOrder, zh.tabOrder);
        EXPECT_EQ(en.flags, zh.flags);
        EXPECT_EQ(en.focusControl, zh.focusControl);
        // Of the font only the family is compared here. Its size, underline and charset are held
        // for both languages by the row texts further down.
        EXPECT_EQ(en.font.family, zh.font.family);
        // Texts that are not the window's own words are the same.
        const bool words = en.kind == platform::ControlKind::GroupBox ||
                           (en.kind == platform::ControlKind::Label &&
                            (en.flags & platform::kUnit) == 0 && en.name != "lbl17");
        // Group boxes and labels count as words, except unit labels and lbl17. So "1300", "----"
        // and "[mm]" must be identical in both tables, while lbl16, which names the source, must
        // differ.
        if (!words) {
            EXPECT_EQ(en.text, zh.text);
        } else {
            // Catches a caption that was copied into the other table and left untranslated.
            EXPECT_NE(en.text, zh.text);
        }
    }
    EXPECT_EQ(english.window.caption, chinese.window.caption);
    EXPECT_EQ(english.window.clientWidth, chinese.window.clientWidth);
    EXPECT_EQ(english.window.clientHeight, chinese.window.clientHeight);
    // KeyboardOrder returns positions in the table, not names. Comparing them directly means
    // something because the loop above has matched the rows position by position.
    EXPECT_EQ(platform::KeyboardOrder(english), platform::KeyboardOrder(chinese));
    EXPECT_TRUE(chinese.window.chineseGlyphs);
    EXPECT_FALSE(english.window.chineseGlyphs);
}

std::string_view KindName(platform::ControlKind kind) {
    // There is no default branch, so a warning about unhandled enumerators can point here when a
    // new kind is added.
    switch (kind) {
    case platform::ControlKind::Picture:
        return "Picture";
    case platform::ControlKind::Label:
        return "Label";
    case platform::ControlKind::GroupBox:
        return "GroupBox";
    case platform::ControlKind::Edit:
        return "Edit";
    case platform::ControlKind::StaticText:
        return "StaticText";
    case platform::ControlKind::ComboBox:
        return "ComboBox";
    }
    // Reached when the value matches none of the cases. The "?" then shows up as a difference in
    // the row text instead of leaving the function without a result.
    return "?";
}

// Every field of every control row of a language, one line per row.
std::string RowsText(Language language) {
    // The layout of this line is a contract with the two constants below, down to the spaces and
    // the newline after each row. Changing the format means rewriting both.
    std::ostringstream out;
    for (const ControlRow& row : Form1Layout(language).controls) {
        // The words underlined, ansi, drawing and described appear only when they apply, so a
        // plain row ends at its name: "edtL Edit in 'grp1' at 105,20 100x21 tab 0 font '' 0 flags
        // 0 focus '' text '1300' name ''". Drawing and description are recorded as present or
        // absent; WindowLayout compares their content.
        out << row.name << ' ' << KindName(row.kind) << " in '" << row.parent << "' at " << row.left
            << ',' << row.top << ' ' << row.width << 'x' << row.height << " tab " << row.tabOrder
            << " font '" << row.font.family << "' " << row.font.points
            << (row.font.underline ? " underlined" : "")
            << (row.font.charset == platform::Charset::Ansi ? " ansi" : "") << " flags "
            << row.flags << " focus '" << row.focusControl << "' text '" << row.text << "' name '"
            << row.accessibleName << "'" << (row.drawing ? " drawing" : "")
            << (row.accessibleDescription.empty() ? "" : " described") << '\n';
    }
    return out.str();
}

// The rows as the window has always had them, so that a change to how the
// table is written cannot move, retype or reword a control unnoticed.
constexpr std::string_view kChineseRows =
    R"(img1 Picture in '' at 256,13 626x299 tab -1 font '' 0 flags 0 focus '' text '' name '扭矩变动率容许值表' drawing described
lbl16 Label in '' at 702,316 180x13 tab -1 font '' 0 flags 2 focus '' text '参考：THK综合产品目录514C' name ''
lbl17 Label in '' at 256,315 115x14 tab -1 font 'Arial' 8 underlined ansi flags 0 focus '' text ')" SKARVEL_AUTHOR_URL
    R"(' name ''
grp1 GroupBox in '' at 8,8 240x210 tab 0 font '' 0 flags 0 focus '' text '输入区：' name ''
lbl1 Label in 'grp1' at 13,24 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtL' text '螺纹部长度：' name ''
lbl2 Label in 'grp1' at 13,46 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtD' text '丝杠轴外径：' name ''
lbl3 Label in 'grp1' at 13,69 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtBCD' text '钢球中心直径：' name '钢球中心直径'
lbl4 Label in 'grp1' at 13,91 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtPh' text '导程：' name ''
lbl5 Label in 'grp1' at 13,114 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtFa0' text '预压负荷：' name ''
lbl6 Label in 'grp1' at 13,136 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'txtLDrate' text '长径比：' name ''
lbl7 Label in 'grp1' at 13,159 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'cbbPC' text '精度等级：' name ''
lbl8 Label in 'grp1' at 13,181 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'txtTVrate' text '扭矩变动率：' name '扭矩变动率'
lbl11 Label in 'grp1' at 208,24 22x13 tab -1 font '' 0 flags 16 focus 'edtL' text '[mm]' name ''
lbl12 Label in 'grp1' at 208,48 22x13 tab -1 font '' 0 flags 16 focus 'edtD' text '[mm]' name ''
lbl13 Label in 'grp1' at 208,71 22x13 tab -1 font '' 0 flags 16 focus 'edtBCD' text '[mm]' name ''
lbl14 Label in 'grp1' at 208,94 22x13 tab -1 font '' 0 flags 16 focus 'edtPh' text '[mm]' name ''
lbl15 Label in 'grp1' at 208,118 14x13 tab -1 font '' 0 flags 16 focus 'edtFa0' text '[N]' name ''
edtL Edit in 'grp1' at 105,20 100x21 tab 0 font '' 0 flags 0 focus '' text '1300' name ''
edtD Edit in 'grp1' at 105,43 100x21 tab 1 font '' 0 flags 0 focus '' text '40' name ''
edtBCD Edit in 'grp1' at 105,67 100x21 tab 2 font '' 0 flags 0 focus '' text '41.75' name ''
edtPh Edit in 'grp1' at 105,90 100x21 tab 3 font '' 0 flags 0 focus '' text '10' name ''
edtFa0 Edit in 'grp1' at 105,113 100x21 tab 4 font '' 0 flags 0 focus '' text '3000' name ''
txtLDrate StaticText in 'grp1' at 105,136 100x17 tab 5 font '' 0 flags 4 focus '' text '----' name ''
cbbPC ComboBox in 'grp1' at 105,156 100x21 tab 6 font '' 0 flags 8 focus '' text '' name ''
txtTVrate StaticText in 'grp1' at 105,179 100x17 tab 7 font '' 0 flags 4 focus '' text '----' name ''
grp2 GroupBox in '' at 8,228 240x100 tab 1 font '' 0 flags 0 focus '' text '输出区：' name ''
lbl9 Label in 'grp2' at 13,24 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtST' text '标准扭矩：' name ''
lbl10 Label in 'grp2' at 13,46 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtTV' text '扭矩变动值：' name ''
edtST Edit in 'grp2' at 105,20 120x21 tab 0 font '' 0 flags 1 focus '' text '----' name ''
edtTV Edit in 'grp2' at 105,43 120x21 tab 1 font '' 0 flags 1 focus '' text '----' name ''
edtTVK Edit in 'grp2' at 105,66 120x21 tab 2 font '' 0 flags 1 focus '' text '----' name '扭矩变动值（kgf·cm）'
)";

// A macro is not expanded inside a raw string, so the literal is closed before SKARVEL_AUTHOR_URL
// and reopened after it, and the adjacent literals join into one. Positions, fonts and flags
// repeat those of the Chinese rows, so moving a control means editing both constants.
constexpr std::string_view kEnglishRows =
    R"(img1 Picture in '' at 256,13 626x299 tab -1 font '' 0 flags 0 focus '' text '' name 'Permissible torque variation rates' drawing described
lbl16 Label in '' at 702,316 180x13 tab -1 font '' 0 flags 2 focus '' text 'Source: THK General Catalog 514C' name ''
lbl17 Label in '' at 256,315 115x14 tab -1 font 'Arial' 8 underlined ansi flags 0 focus '' text ')" SKARVEL_AUTHOR_URL
    R"(' name ''
grp1 GroupBox in '' at 8,8 240x210 tab 0 font '' 0 flags 0 focus '' text 'Input' name ''
lbl1 Label in 'grp1' at 13,24 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtL' text 'Thread length:' name ''
lbl2 Label in 'grp1' at 13,46 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtD' text 'Shaft diameter:' name ''
lbl3 Label in 'grp1' at 13,69 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtBCD' text 'Ball centre dia.:' name 'Ball centre diameter'
lbl4 Label in 'grp1' at 13,91 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtPh' text 'Lead:' name ''
lbl5 Label in 'grp1' at 13,114 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtFa0' text 'Preload:' name ''
lbl6 Label in 'grp1' at 13,136 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'txtLDrate' text 'L/D ratio:' name ''
lbl7 Label in 'grp1' at 13,159 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'cbbPC' text 'Accuracy grade:' name ''
lbl8 Label in 'grp1' at 13,181 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'txtTVrate' text 'Torque var. rate:' name 'Torque variation rate'
lbl11 Label in 'grp1' at 208,24 22x13 tab -1 font '' 0 flags 16 focus 'edtL' text '[mm]' name ''
lbl12 Label in 'grp1' at 208,48 22x13 tab -1 font '' 0 flags 16 focus 'edtD' text '[mm]' name ''
lbl13 Label in 'grp1' at 208,71 22x13 tab -1 font '' 0 flags 16 focus 'edtBCD' text '[mm]' name ''
lbl14 Label in 'grp1' at 208,94 22x13 tab -1 font '' 0 flags 16 focus 'edtPh' text '[mm]' name ''
lbl15 Label in 'grp1' at 208,118 14x13 tab -1 font '' 0 flags 16 focus 'edtFa0' text '[N]' name ''
edtL Edit in 'grp1' at 105,20 100x21 tab 0 font '' 0 flags 0 focus '' text '1300' name ''
edtD Edit in 'grp1' at 105,43 100x21 tab 1 font '' 0 flags 0 focus '' text '40' name ''
edtBCD Edit in 'grp1' at 105,67 100x21 tab 2 font '' 0 flags 0 focus '' text '41.75' name ''
edtPh Edit in 'grp1' at 105,90 100x21 tab 3 font '' 0 flags 0 focus '' text '10' name ''
edtFa0 Edit in 'grp1' at 105,113 100x21 tab 4 font '' 0 flags 0 focus '' text '3000' name ''
txtLDrate StaticText in 'grp1' at 105,136 100x17 tab 5 font '' 0 flags 4 focus '' text '----' name ''
cbbPC ComboBox in 'grp1' at 105,156 100x21 tab 6 font '' 0 flags 8 focus '' text '' name ''
txtTVrate StaticText in 'grp1' at 105,179 100x17 tab 7 font '' 0 flags 4 focus '' text '----' name ''
grp2 GroupBox in '' at 8,228 240x100 tab 1 font '' 0 flags 0 focus '' text 'Output' name ''
lbl9 Label in 'grp2' at 13,24 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtST' text 'Standard torque:' name ''
lbl10 Label in 'grp2' at 13,46 90x13 tab -1 font 'MS Sans Serif' 8 ansi flags 0 focus 'edtTV' text 'Torque variation:' name ''
edtST Edit in 'grp2' at 105,20 120x21 tab 0 font '' 0 flags 1 focus '' text '----' name ''
edtTV Edit in 'grp2' at 105,43 120x21 tab 1 font '' 0 flags 1 focus '' text '----' name ''
edtTVK Edit in 'grp2' at 105,66 120x21 tab 2 font '' 0 flags 1 focus '' text '----' name 'Torque variation (kgf·cm)'
)";

class LayoutRows : public testing::TestWithParam<Language> {};

// The whole table is compared as one string, so the order of the rows counts as well as their
// content.
TEST_P(LayoutRows, KeepEveryField) {
    // Any language other than SimplifiedChinese is compared with the English rows. A further entry
    // in kLanguages needs its own constant and its own branch here.
    EXPECT_EQ(RowsText(GetParam()),
              GetParam() == Language::SimplifiedChinese ? kChineseRows : kEnglishRows);
}

INSTANTIATE_TEST_SUITE_P(Form1, LayoutRows, testing::ValuesIn(kLanguages), LanguageName);

// Instantiated once per language. Each test builds a fresh TForm1, so no state passes from one
// test to the next.
class WindowLayout : public testing::TestWithParam<Language> {};

TEST_P(WindowLayout, ClientAreaAndCaptionMatchTheWindowRow) {
    const platform::WindowRow& row = Form1Layout(GetParam()).window;
    const auto window = std::make_unique<TForm1>(GetParam());
    window->Show();
    const Rect client = window->ClientBounds();
    // Only the size is compared, since the table's window row is asked for a client width and
    // height and not for a place on the screen.
    EXPECT_EQ(client.width, row.clientWidth);
    EXPECT_EQ(client.height, row.clientHeight);
    EXPECT_EQ(window->Caption(), row.caption);
    // Together with the line above, this ties the table's caption to the application's title, so
    // the title stays the same whatever the language.
    EXPECT_EQ(window->Caption(), kApplicationTitle);
    EXPECT_EQ(window->Name(), "Form1");
}

// The picture is drawn at its natural size, which is the size of its place.
TEST_P(WindowLayout, PictureHasTheSizeOfItsPlace) {
    // The window is never shown in this test, so the picture's size has to be known once the form
    // is constructed.
    const auto window = std::make_unique<TForm1>(GetParam());
    EXPECT_EQ(window->img1->PictureWidth(), window->img1->Row().width);
    EXPECT_EQ(window->img1->PictureHeight(), window->img1->Row().height);
}

// The picture also comes as a drawing of the same size, for finer screens,
// and carries the table as text for a screen reader.
TEST_P(WindowLayout, PictureCarriesTheTableAsADrawingAndAsText) {
    const auto window = std::make_unique<TForm1>(GetParam());
    const ControlRow& row = window->img1->Row();
    // An ASSERT, because the lines below dereference the drawing and a null pointer would end the
    // whole test run instead of failing this one test.
    ASSERT_NE(row.drawing, nullptr);
    EXPECT_EQ(row.drawing->width, row.width);
    EXPECT_EQ(row.drawing->height, row.height);
    EXPECT_FALSE(row.drawing->cells.empty());
    // The language is passed on both sides. A description taken from the other language's table
    // would otherwise go unnoticed.
    EXPECT_EQ(platform::AccessibleDescription(Form1Layout(GetParam()), row),
              picture::ToleranceTableDescription(GetParam()));
    // Each language has its committed JPEG, its drawing at scale 1. The page
    // paints every picture from its drawing and links no JPEG bytes at all.
    const std::span<const unsigned char> jpeg =
        GetParam() == Language::English
            ? std::span<const unsigned char>{skarvel_tolerance_table_en_jpg,
                                             skarvel_tolerance_table_en_jpg_size}
            : std::span<const unsigned char>{skarvel_tolerance_table_jpg,
                                             skarvel_tolerance_table_jpg_size};
    EXPECT_EQ(row.picture.size(), jpeg.size());
    // Compares addresses, not bytes: the row must view the linked array itself. A copy of the
    // picture would fail, and so would the other language's JPEG even if it had the same length.
    EXPECT_EQ(row.picture.data(), jpeg.data());
}

// The control handles of the window are the controls of the table, in its
// order; a handle of the wrong kind or an unknown name is refused.
TEST_P(WindowLayout, EveryRowBecomesOneControlOfItsKind) {
    const auto window = std::make_unique<TForm1>(GetParam());
    const auto& controls = window->Controls();
    const auto& rows = Form1Layout(GetParam()).controls;
    // Guards the shared index of the loop below, and also shows that no row was dropped and no
    // extra control made.
    ASSERT_EQ(controls.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(controls[i]->Name(), rows[i].name);
    }
    // lbl17 exists but is a Label, so asking for it as an Edit must throw rather than return a
    // wrongly typed reference. The cast to void marks the unused result as intended.
    EXPECT_THROW((void)window->Find<platform::Edit>("lbl17"), std::logic_error);
    // No row is called edtX. Both mistakes are a std::logic_error, whereas a layout that is
    // refused throws std::runtime_error.
    EXPECT_THROW((void)window->Find<platform::Control>("edtX"), std::logic_error);
}

// Each control member of the window is the control of its name, of the
// member's class.
TEST_P(WindowLayout, EveryMemberIsTheControlOfItsName) {
    const auto window = std::make_unique<TForm1>(GetParam());
// SKARVEL_FORM1_CONTROLS applies this macro to its list of kinds and names. For the pair Edit and
// edtL it would expand to a comparison of window->edtL with &window->Find<platform::Edit>("edtL"),
// so the addresses must match and not merely the names.
#define SKARVEL_EXPECT_MEMBER(kind, name)                                                          \
    EXPECT_EQ(window->name, &window->Find<platform::kind>(#name));
    SKARVEL_FORM1_CONTROLS(SKARVEL_EXPECT_MEMBER)
#undef SKARVEL_EXPECT_MEMBER
}

INSTANTIATE_TEST_SUITE_P(Form1, WindowLayout, testing::ValuesIn(kLanguages), LanguageName);

// The face refuses the layouts its rules forbid (layout_rules_test.cpp); a
// picture whose bytes are no JPEG is found only by the backend that decodes it,
// and is refused as clearly, before any window shows.
const unsigned char kNotAJpeg[] = {'G', 'I', 'F', '8', '9', 'a'};

// A plain TEST, so it runs once and not per language. The parameterised tests above are registered
// as Form1/WindowLayout, which keeps the two suites apart despite the shared name.
TEST(WindowLayout, PictureThatDoesNotDecodeIsRefused) {
    ControlRow picture{};
    picture.name = "picture";
    picture.kind = platform::ControlKind::Picture;
    picture.width = 50;
    picture.height = 20;
    // The bytes must not be empty: a picture without data is refused earlier by the layout check,
    // also with a std::runtime_error, and the decoder would not be reached.
    picture.picture = kNotAJpeg;
    // The layout only points at the local row, as a span of length one, so the row must outlive
    // both the layout and the form. The commands are left out and are therefore empty.
    const platform::Layout layout{{"Broken", "Broken", 200, 100, {}, 0, {}, {}, {}}, {&picture, 1}};
    // The constructor itself has to throw, as Show is never called. Only the exception's type is
    // checked, so the rest of this layout must stay acceptable, or the test would pass for another
    // reason.
    EXPECT_THROW(platform::Form form(layout), std::runtime_error);
}

} // namespace
