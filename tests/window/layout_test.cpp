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
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The bytes of the table's JPEG as the build links them (none in the page).
extern "C" const unsigned char skarvel_tolerance_table_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_jpg_size;
extern "C" const unsigned char skarvel_tolerance_table_en_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_en_jpg_size;

namespace platform {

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

Rect TableBounds(const ControlRow& row) {
    return Rect{row.left, row.top, row.width, row.height};
}

// A row of the layout of one language, by its place in the table.
struct LanguageRow {
    Language language;
    std::size_t index;
    const ControlRow& Row() const { return Form1Layout(language).controls[index]; }
};

std::vector<LanguageRow> EveryRowOfEveryLanguage() {
    std::vector<LanguageRow> rows;
    for (const Language language : kLanguages) {
        for (std::size_t i = 0; i < Form1Layout(language).controls.size(); ++i) {
            rows.push_back({language, i});
        }
    }
    return rows;
}

std::string LanguageName(const testing::TestParamInfo<Language>& info) {
    return std::string(LanguageCode(info.param));
}

class LayoutConformance : public testing::TestWithParam<LanguageRow> {};

// A window built from the table alone, with no handler and no start-up
// routine, shows the table's texts.
TEST_P(LayoutConformance, PlainWindowMatchesTheTable) {
    const ControlRow& row = GetParam().Row();
    platform::Form form(Form1Layout(GetParam().language));
    form.Show();
    const platform::Control& control = form.Find<platform::Control>(row.name);
    EXPECT_EQ(control.Bounds(), TableBounds(row));
    EXPECT_EQ(control.DisplayedText(), row.text);
}

// The program's window after its start-up routine: the same places, and the
// texts the start-up routine writes where the table's are never seen.
TEST_P(LayoutConformance, StartedWindowMatchesTheTable) {
    const ControlRow& row = GetParam().Row();
    const std::map<std::string, std::string> filledAtStartUp = {
        {"txtLDrate", "32.5"},      {"cbbPC", "C3"},
        {"txtTVrate", "±30%"},      {"edtST", "865 N.mm"},
        {"edtTV", "0.61~1.12 N.m"}, {"edtTVK", "6.17~11.46 Kgf.cm"},
    };
    const auto window = std::make_unique<TForm1>(GetParam().language);
    window->Show();
    const platform::Control& control = window->Find<platform::Control>(row.name);
    EXPECT_EQ(control.Bounds(), TableBounds(row));
    const auto filled = filledAtStartUp.find(std::string(row.name));
    EXPECT_EQ(control.DisplayedText(),
              filled == filledAtStartUp.end() ? std::string(row.text) : filled->second);
}

INSTANTIATE_TEST_SUITE_P(Form1, LayoutConformance, testing::ValuesIn(EveryRowOfEveryLanguage()),
                         [](const testing::TestParamInfo<LanguageRow>& info) {
                             return std::string(LanguageCode(info.param.language)) + "_" +
                                    std::string(info.param.Row().name);
                         });

// Every language has the same places, the same window and the same keyboard
// order: only the texts differ.
TEST(WindowLanguages, DifferInTheirTextsOnly) {
    const platform::Layout& chinese = Form1Layout(Language::SimplifiedChinese);
    const platform::Layout& english = Form1Layout(Language::English);
    ASSERT_EQ(english.controls.size(), chinese.controls.size());
    for (std::size_t i = 0; i < chinese.controls.size(); ++i) {
        const ControlRow& zh = chinese.controls[i];
        const ControlRow& en = english.controls[i];
        SCOPED_TRACE(std::string(zh.name));
        EXPECT_EQ(en.name, zh.name);
        EXPECT_EQ(en.kind, zh.kind);
        EXPECT_EQ(en.parent, zh.parent);
        EXPECT_EQ(TableBounds(en), TableBounds(zh));
        EXPECT_EQ(en.tabOrder, zh.tabOrder);
        EXPECT_EQ(en.flags, zh.flags);
        EXPECT_EQ(en.focusControl, zh.focusControl);
        EXPECT_EQ(en.font.family, zh.font.family);
        // Texts that are not the window's own words are the same.
        const bool words = en.kind == platform::ControlKind::GroupBox ||
                           (en.kind == platform::ControlKind::Label &&
                            (en.flags & platform::kUnit) == 0 && en.name != "lbl17");
        if (!words) {
            EXPECT_EQ(en.text, zh.text);
        } else {
            EXPECT_NE(en.text, zh.text);
        }
    }
    EXPECT_EQ(english.window.caption, chinese.window.caption);
    EXPECT_EQ(english.window.clientWidth, chinese.window.clientWidth);
    EXPECT_EQ(english.window.clientHeight, chinese.window.clientHeight);
    EXPECT_EQ(platform::KeyboardOrder(english), platform::KeyboardOrder(chinese));
    EXPECT_TRUE(chinese.window.chineseGlyphs);
    EXPECT_FALSE(english.window.chineseGlyphs);
}

class WindowLayout : public testing::TestWithParam<Language> {};

TEST_P(WindowLayout, ClientAreaAndCaptionMatchTheWindowRow) {
    const platform::WindowRow& row = Form1Layout(GetParam()).window;
    const auto window = std::make_unique<TForm1>(GetParam());
    window->Show();
    const Rect client = window->ClientBounds();
    EXPECT_EQ(client.width, row.clientWidth);
    EXPECT_EQ(client.height, row.clientHeight);
    EXPECT_EQ(window->Caption(), row.caption);
    EXPECT_EQ(window->Caption(), kApplicationTitle);
    EXPECT_EQ(window->Name(), "Form1");
}

// The picture is drawn at its natural size, which is the size of its place.
TEST_P(WindowLayout, PictureHasTheSizeOfItsPlace) {
    const auto window = std::make_unique<TForm1>(GetParam());
    EXPECT_EQ(window->img1->PictureWidth(), window->img1->Row().width);
    EXPECT_EQ(window->img1->PictureHeight(), window->img1->Row().height);
}

// The picture also comes as a drawing of the same size, for finer screens,
// and carries the table as text for a screen reader.
TEST_P(WindowLayout, PictureCarriesTheTableAsADrawingAndAsText) {
    const auto window = std::make_unique<TForm1>(GetParam());
    const ControlRow& row = window->img1->Row();
    ASSERT_NE(row.drawing, nullptr);
    EXPECT_EQ(row.drawing->width, row.width);
    EXPECT_EQ(row.drawing->height, row.height);
    EXPECT_FALSE(row.drawing->cells.empty());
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
    EXPECT_EQ(row.picture.data(), jpeg.data());
}

// The control handles of the window are the controls of the table, in its
// order; a handle of the wrong kind or an unknown name is refused.
TEST_P(WindowLayout, EveryRowBecomesOneControlOfItsKind) {
    const auto window = std::make_unique<TForm1>(GetParam());
    const auto& controls = window->Controls();
    const auto& rows = Form1Layout(GetParam()).controls;
    ASSERT_EQ(controls.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(controls[i]->Name(), rows[i].name);
    }
    EXPECT_THROW((void)window->Find<platform::Edit>("lbl17"), std::logic_error);
    EXPECT_THROW((void)window->Find<platform::Control>("edtX"), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(Form1, WindowLayout, testing::ValuesIn(kLanguages), LanguageName);

// The face refuses the layouts its rules forbid (layout_rules_test.cpp); a
// picture whose bytes are no JPEG is found only by the backend that decodes it,
// and is refused as clearly, before any window shows.
const unsigned char kNotAJpeg[] = {'G', 'I', 'F', '8', '9', 'a'};

TEST(WindowLayout, PictureThatDoesNotDecodeIsRefused) {
    ControlRow picture{};
    picture.name = "picture";
    picture.kind = platform::ControlKind::Picture;
    picture.width = 50;
    picture.height = 20;
    picture.picture = kNotAJpeg;
    const platform::Layout layout{{"Broken", "Broken", 200, 100, {}, 0, {}, {}, {}}, {&picture, 1}};
    EXPECT_THROW(platform::Form form(layout), std::runtime_error);
}

} // namespace
