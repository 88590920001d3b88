// SPDX-License-Identifier: MIT
// The window's texts table: texts with numbered places filled in, and a clear
// error, never a wrong text, for an id, a language or a value that is not there.
#include "Unit1Texts.h"

#include "calc/calc.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Filled {
    const char* name;
    TextId id;
    std::vector<std::string_view> values;
    std::string text;
};

void PrintTo(const Filled& row, std::ostream* out) {
    *out << row.name;
}

class FillInTexts : public testing::TestWithParam<Filled> {};

std::string Fill(const Filled& row) {
    switch (row.values.size()) {
    case 0:
        return FillIn(row.id, {});
    case 1:
        return FillIn(row.id, {row.values[0]});
    default:
        return FillIn(row.id, {row.values[0], row.values[1]});
    }
}

TEST_P(FillInTexts, PutsEachValueInItsPlace) {
    EXPECT_EQ(Fill(GetParam()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FillInTexts,
    testing::Values(Filled{"TwoPlaces", TextId::TableClassRate, {"C3", "30"}, "C3级正负30%"},
                    Filled{"PlacesAroundText",
                           TextId::TableBand,
                           {"0", "1000"},
                           "标准扭矩超过0 N·mm、1000 N·mm以下："},
                    Filled{"PlaceAtTheStart",
                           TextId::TableSummary,
                           {"表", "6"},
                           "表，按标准扭矩分为6档，列出各精度等级的扭矩变动率容许值。"},
                    Filled{"NoPlaceExtraValueIgnored", TextId::InputGroup, {"x"}, "输入区："},
                    Filled{"ValueWithBraces", TextId::TableClassNoEntry, {"{1}"}, "{1}级无规定"}),
    [](const testing::TestParamInfo<Filled>& info) { return std::string(info.param.name); });

TEST(FillInTexts, PlaceWithoutAValueIsAnError) {
    EXPECT_THROW(FillIn(TextId::TableBand, {"0"}), std::out_of_range);
    EXPECT_THROW(FillIn(TextId::TableClassNoEntry, {}), std::out_of_range);
}

TEST(WindowTexts, IdOrLanguageOutsideTheTableIsAnError) {
    EXPECT_THROW(WindowText(TextId::Count), std::out_of_range);
    const auto unknown = static_cast<Language>(kLanguages.size());
    EXPECT_THROW(WindowText(TextId::InputGroup, unknown), std::out_of_range);
    EXPECT_THROW(ToolkitLanguageOf(unknown), std::out_of_range);
}

// The sentences of a screw's place in the table, from the fields as the
// window holds them: L, the displayed ratio and the unrounded torque.
struct PlaceText {
    const char* name;
    Language language;
    const char* l;
    const char* ratio;
    double torque;
    const char* picked; // nullptr: no class picked
    double rate;
    std::string text;
};

void PrintTo(const PlaceText& row, std::ostream* out) {
    *out << row.name;
}

class PlaceSentence : public testing::TestWithParam<PlaceText> {};

TEST_P(PlaceSentence, SaysRowGroupGradesAndPick) {
    const PlaceText& row = GetParam();
    const skarvel::TablePlace place = skarvel::PlaceInTableFromTexts(row.l, row.ratio, row.torque);
    const PickedClass picked{row.picked == nullptr ? "" : row.picked, row.rate};
    EXPECT_EQ(TablePlaceSentence(place, row.picked == nullptr ? nullptr : &picked, row.language),
              row.text);
}

constexpr Language kZh = Language::SimplifiedChinese;
constexpr Language kEn = Language::English;

INSTANTIATE_TEST_SUITE_P(
    Texts, PlaceSentence,
    testing::Values(
        PlaceText{"PickedEn", kEn, "1300", "32.5", 864.6, "C3", 0.30,
                  "Standard torque 865 N·mm: row 600–1000; thread length up to 4000 mm, L/D up "
                  "to 40; grades C0 to C7 offered; C3 picked: ±30 %"},
        PlaceText{"PickedZh", kZh, "1300", "32.5", 864.6, "C3", 0.30,
                  "标准扭矩865 N·mm：600–1000档；有效螺纹长度4000 mm以下、长径比40以下；可选C0至"
                  "C7级；已选C3级：±30 %"},
        PlaceText{"UnpickedRatio60En", kEn, "3000", "50", 864.6, nullptr, 0,
                  "Standard torque 865 N·mm: row 600–1000; thread length up to 4000 mm, L/D over "
                  "40 up to 60; grades C0 to C7 offered"},
        PlaceText{"Over4000En", kEn, "5000", "100", 5006.7, "C5", 0.35,
                  "Standard torque 5007 N·mm: row 2500–6300; thread length over 4000 mm up to "
                  "10000 mm; grades C3 to C7 offered; C5 picked: ±35 %"},
        PlaceText{
            "Over4000Zh", kZh, "5000", "100", 5006.7, "C5", 0.35,
            "标准扭矩5007 N·mm：2500–6300档；有效螺纹长度超过4000 mm且10000 mm以下；可选C3至C7"
            "级；已选C5级：±35 %"},
        PlaceText{"RatioOver60En", kEn, "2401", "60.025", 864.6, nullptr, 0,
                  "Standard torque 865 N·mm: row 600–1000; thread length up to 4000 mm, L/D over "
                  "60; no grade offered"},
        PlaceText{"LengthOver10000En", kEn, "12000", "300", 864.6, nullptr, 0,
                  "Standard torque 865 N·mm: row 600–1000; thread length over 10000 mm; no grade "
                  "offered"},
        PlaceText{"LengthOver10000Zh", kZh, "12000", "300", 864.6, nullptr, 0,
                  "标准扭矩865 N·mm：600–1000档；有效螺纹长度超过10000 mm；无可选精度等级"},
        PlaceText{"BelowFirstRowEn", kEn, "1300", "32.5", 150, nullptr, 0,
                  "Standard torque 150 N·mm: no row of the table; thread length up to 4000 mm, "
                  "L/D up to 40; no grade offered"},
        PlaceText{"BelowFirstRowOver4000Zh", kZh, "5000", "----", 500, nullptr, 0,
                  "标准扭矩500 N·mm：不在表中任一档；有效螺纹长度超过4000 mm且10000 "
                  "mm以下；无可选精度等级"}),
    [](const testing::TestParamInfo<PlaceText>& info) { return std::string(info.param.name); });

struct ReasonText {
    const char* name;
    Language language;
    const char* l;
    const char* ratio;
    double torque;
    std::string text;
};

void PrintTo(const ReasonText& row, std::ostream* out) {
    *out << row.name;
}

class NoGradeReasonSentence : public testing::TestWithParam<ReasonText> {};

TEST_P(NoGradeReasonSentence, SaysWhyWithTheShownFigures) {
    const ReasonText& row = GetParam();
    const skarvel::TablePlace place = skarvel::PlaceInTableFromTexts(row.l, row.ratio, row.torque);
    EXPECT_EQ(NoGradeSentence(place, row.language), row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NoGradeReasonSentence,
    testing::Values(
        ReasonText{"GradesOffered", kEn, "1300", "32.5", 864.6, ""},
        ReasonText{"BelowFirstRowEn", kEn, "1300", "32.5", 150,
                   "No grade is offered: the standard torque (150 N·mm) is at or below the "
                   "table's first row (200 N·mm)."},
        ReasonText{"BelowFirstRowZh", kZh, "1300", "32.5", 150,
                   "无可选精度等级：标准扭矩（150 N·mm）未超过表中第一档的下限（200 N·mm）。"},
        // Over 4000 mm the first row with entries starts at 600; the torque
        // is the one its field shows, rounded.
        ReasonText{"BelowFirstRowOver4000En", kEn, "5000", "----", 599.6,
                   "No grade is offered: the standard torque (600 N·mm) is at or below the "
                   "table's first row (600 N·mm)."},
        ReasonText{"AboveTableEn", kEn, "1300", "32.5", 12345.6,
                   "No grade is offered: the standard torque (12346 N·mm) is above 10000 N·mm."},
        ReasonText{"AboveTableZh", kZh, "5000", "----", 12345.6,
                   "无可选精度等级：标准扭矩（12346 N·mm）超过10000 N·mm。"},
        ReasonText{"LengthEn", kEn, "12000", "300", 864.6,
                   "No grade is offered: the thread length (12000 mm) is above 10000 mm."},
        ReasonText{"LengthZh", kZh, "12000", "300", 864.6,
                   "无可选精度等级：有效螺纹长度（12000 mm）超过10000 mm。"},
        ReasonText{"RatioEn", kEn, "2401", "60.025", 864.6,
                   "No grade is offered: the L/D ratio (60.025) is above 60 for a thread length "
                   "up to 4000 mm."},
        ReasonText{
            "RatioZh", kZh, "3000", "60.0000000000001", 864.6,
            "无可选精度等级：有效螺纹长度4000 mm以下时，长径比（60.0000000000001）超过60。"}),
    [](const testing::TestParamInfo<ReasonText>& info) { return std::string(info.param.name); });

// The window keeps a torque its field could not round (the handler failed
// after storing it); saying where it stands must not fail a second time.
TEST(PlaceSentence, TorqueTooLargeForTheFieldIsWrittenInTheGeneralFormat) {
    const skarvel::TablePlace place = skarvel::PlaceInTable(1300, 32.5L, 1e30);
    EXPECT_THROW(skarvel::StandardTorqueText(1e30), skarvel::InvalidOperationError);
    const std::string figure = skarvel::FormatNumber(1e30L);
    EXPECT_NE(TablePlaceSentence(place, nullptr, Language::English).find(figure),
              std::string::npos);
    EXPECT_EQ(NoGradeSentence(place, Language::English),
              "No grade is offered: the standard torque (" + figure +
                  " N·mm) is above 10000 N·mm.");
}

} // namespace
