// SPDX-License-Identifier: MIT
#include "Unit1Texts.h"

#include <array>
#include <cstddef>
#include <stdexcept>

namespace {

// Follows the list of languages, so a language added there widens every row of texts and the
// toolkit table below at once.
inline constexpr std::size_t kLanguageCount = kLanguages.size();

// The id is read only by the compile-time check below. Lookups go by the row's position, so the
// two have to agree.
struct TextRow {
    TextId id;
    // One column per Language, in its order.
    std::array<std::string_view, kLanguageCount> byLanguage;
};

using enum TextId;

// In the order of TextId.
constexpr std::array<TextRow, static_cast<std::size_t>(TextId::Count)> kTexts = {{
    // id, Simplified Chinese, English
    {InputGroup, {"输入区：", "Input"}},
    {OutputGroup, {"输出区：", "Output"}},
    {ThreadLengthLabel, {"螺纹部长度：", "Thread length:"}},
    {ShaftDiameterLabel, {"丝杠轴外径：", "Shaft diameter:"}},
    {BallCentreDiameterLabel, {"钢球中心直径：", "Ball centre dia.:"}},
    {LeadLabel, {"导程：", "Lead:"}},
    {PreloadLabel, {"预压负荷：", "Preload:"}},
    {RatioLabel, {"长径比：", "L/D ratio:"}},
    {PrecisionClassLabel, {"精度等级：", "Accuracy grade:"}},
    {VariationRateLabel, {"扭矩变动率：", "Torque var. rate:"}},
    {StandardTorqueLabel, {"标准扭矩：", "Standard torque:"}},
    {TorqueVariationLabel, {"扭矩变动值：", "Torque variation:"}},
    {Source, {"参考：THK综合产品目录514C", "Source: THK General Catalog 514C"}},
    {TableName, {"扭矩变动率容许值表", "Permissible torque variation rates"}},
    {TorqueVariationKgfcmName, {"扭矩变动值（kgf·cm）", "Torque variation (kgf·cm)"}},
    // Said in full where the caption has to abbreviate.
    {BallCentreDiameterName, {"钢球中心直径", "Ball centre diameter"}},
    {VariationRateName, {"扭矩变动率", "Torque variation rate"}},
    {TableTorqueHeader, {"标准扭矩\n(N·mm)", "Standard torque\n(N·mm)"}},
    {TableLowerBoundHeader, {"超过", "Over"}},
    {TableUpperBoundHeader, {"以下", "Up to"}},
    {TableLengthHeader, {"有效螺纹长度 (mm)", "Effective thread length (mm)"}},
    {TableUpTo4000Header, {"4000 以下", "Up to 4000"}},
    {TableOver4000Header, {"超过 4000\n10000 以下", "Over 4000\nup to 10000"}},
    {TableRatio40Header, {"长径比 L/D ≤ 40", "L/D ≤ 40"}},
    {TableRatio60Header, {"40 < 长径比 L/D ≤ 60", "40 < L/D ≤ 60"}},
    // The table's symbols are said in words: screen readers read "±" and "—"
    // inconsistently, or skip them.
    {TableSummary,
     {"{0}，按标准扭矩分为{1}档，列出各精度等级的扭矩变动率容许值。",
      "{0}: {1} bands of standard torque, each with the permissible torque variation rate of every "
      "accuracy grade."}},
    {TableBand,
     {"标准扭矩超过{0} N·mm、{1} N·mm以下：", "Standard torque over {0} N·mm up to {1} N·mm: "}},
    {TableUpTo4000Ratio40,
     {"有效螺纹长度4000 mm以下、长径比40以下",
      "thread length up to 4000 mm and L/D ratio up to 40"}},
    {TableUpTo4000Ratio60,
     {"有效螺纹长度4000 mm以下、长径比超过40且60以下",
      "thread length up to 4000 mm and L/D ratio over 40 up to 60"}},
    {TableOver4000To10000,
     {"有效螺纹长度超过4000 mm且10000 mm以下", "thread length over 4000 mm up to 10000 mm"}},
    {TableClassRate, {"{0}级正负{1}%", "{0} plus or minus {1}%"}},
    {TableClassNoEntry, {"{0}级无规定", "{0} not specified"}},
    {TableGroupNoEntry, {"各等级均无规定", "no grade specified"}},
    {TableListSeparator, {"，", ", "}},
    {TableGroupSeparator, {"；", "; "}},
    {TableSentenceEnd, {"。", "."}},
}};

// WindowText uses an id directly as a row index, so a row out of place would show the wrong
// caption without any error. With LeadLabel and PreloadLabel swapped, row 5 would hold id 6 and
// the build would stop. A row left out shifts those after it, and the last row is then
// value-initialized, with id 0 and empty texts, which fails as well.
static_assert(
    [] {
        for (std::size_t i = 0; i < kTexts.size(); ++i) {
            if (kTexts[i].id != static_cast<TextId>(i)) {
                return false;
            }
            // An initializer with too few columns still compiles and leaves the remaining ones
            // empty, so this is what catches a language without its translation.
            for (const std::string_view text : kTexts[i].byLanguage) {
                if (text.empty()) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "one row per id, in the order of TextId, with a text in every language");

// The window's font, "MS Sans Serif", exists only on Windows and has no
// Chinese glyphs there either (Windows links it to a Chinese face by itself);
// elsewhere these render the Chinese captions cleanly at 8 pt.
constexpr std::array<std::string_view, 5> kChineseFonts = {
    "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei", "SimSun"};

// English captions keep the window's font; where it is missing (outside
// Windows), these are close to it in width.
constexpr std::array<std::string_view, 3> kLatinFonts = {"Liberation Sans", "Arimo", "DejaVu Sans"};

// Indexed by the value of Language, so the rows keep the order of that enum. The spans refer to
// the two constexpr arrays above, which live as long as the program.
constexpr std::array<ToolkitLanguage, kLanguageCount> kToolkitLanguages = {{
    {"zh_CN", kChineseFonts, true},
    {"en", kLatinFonts, false},
}};

// Turns a language into the index shared by the text columns and the toolkit rows. A negative enum
// value becomes a huge unsigned number, so the one comparison rejects values on both sides of the
// range.
std::size_t Column(Language language) {
    const auto column = static_cast<std::size_t>(language);
    if (column >= kLanguageCount) {
        throw std::out_of_range("no texts for this language");
    }
    return column;
}

} // namespace

// The view refers to a string literal and stays valid for the whole run. TextId::Count equals the
// number of rows and is therefore refused like any other bad id.
std::string_view WindowText(TextId id, Language language) {
    const auto row = static_cast<std::size_t>(id);
    if (row >= kTexts.size()) {
        throw std::out_of_range("no window text with this id");
    }
    return kTexts[row].byLanguage[Column(language)];
}

// Copies the pattern from left to right, swapping each place for its value: TableClassRate in
// English with the values "C3" and "30" gives "C3 plus or minus 30%". A translation may reorder or
// repeat places, since each one names its value by number. Inserted values are not scanned again,
// so braces inside them stay as they are, and values that no place names are ignored.
std::string FillIn(TextId id, std::initializer_list<std::string_view> values, Language language) {
    const std::string_view pattern = WindowText(id, language);
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t open = pattern.find('{', at);
        const std::size_t close =
            open == std::string_view::npos ? open : pattern.find('}', open + 1);
        // No complete place is left: the rest, including a "{" that is never closed, is copied
        // literally.
        if (close == std::string_view::npos) {
            text += pattern.substr(at);
            break;
        }
        text += pattern.substr(at, open - at);
        const std::string_view place = pattern.substr(open + 1, close - open - 1);
        const bool digit = place.size() == 1 && place[0] >= '0' && place[0] <= '9';
        // Places have a single digit, so a pattern can address at most ten values, {0} to {9}. Any
        // other content, such as "{}" or "{12}", gets the first index past the end and so ends in
        // the same exception as a number without a value.
        const auto index = digit ? static_cast<std::size_t>(place[0] - '0') : values.size();
        if (index >= values.size()) {
            throw std::out_of_range("window text " + std::to_string(static_cast<int>(id)) +
                                    " has a place {" + std::string(place) + "} without a value");
        }
        text += values.begin()[index];
        at = close + 1;
    }
    return text;
}

// The reference is to a constant table, so callers may keep it. A value outside the enum throws
// from Column.
const ToolkitLanguage& ToolkitLanguageOf(Language language) {
    return kToolkitLanguages[Column(language)];
}
