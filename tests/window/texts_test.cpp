// SPDX-License-Identifier: MIT
// The window's texts table: texts with numbered places filled in, and a clear
// error, never a wrong text, for an id, a language or a value that is not there.
#include "Unit1Texts.h"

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

} // namespace
