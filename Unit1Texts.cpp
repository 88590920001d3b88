// SPDX-License-Identifier: MIT
#include "Unit1Texts.h"

#include "calc/calc.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

// Supplies the window's texts by id and language, and turns a screw's place in the tolerance table
// into sentences. WindowText is the bounds-checked lookup, and FillIn goes through it to put
// values into a pattern's numbered places. The two sentence builders choose patterns from a
// TablePlace's row, column and reason and hand FillIn figures that are already formatted. The
// toolkit settings of a language come from a second table that uses the same column check. Both
// tables are constant and nothing here keeps state between calls, so the functions may be called
// in any order.
inline constexpr std::size_t kLanguageCount = kLanguages.size();

// The lookup goes by a row's position and does not read id. The id is there so that the
// static_assert below can prove the position right.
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
    {PlaceTorqueRow, {"标准扭矩{0} N·mm：{1}–{2}档", "Standard torque {0} N·mm: row {1}–{2}"}},
    {PlaceTorqueNoRow,
     {"标准扭矩{0} N·mm：不在表中任一档", "Standard torque {0} N·mm: no row of the table"}},
    {PlaceUpTo4000Ratio40,
     {"有效螺纹长度{0} mm以下、长径比{1}以下", "thread length up to {0} mm, L/D up to {1}"}},
    {PlaceUpTo4000Ratio60,
     {"有效螺纹长度{0} mm以下、长径比超过{1}且{2}以下",
      "thread length up to {0} mm, L/D over {1} up to {2}"}},
    {PlaceOver4000To10000,
     {"有效螺纹长度超过{0} mm且{1} mm以下", "thread length over {0} mm up to {1} mm"}},
    {PlaceLengthOverTable, {"有效螺纹长度超过{0} mm", "thread length over {0} mm"}},
    {PlaceRatioOverTable,
     {"有效螺纹长度{0} mm以下、长径比超过{1}", "thread length up to {0} mm, L/D over {1}"}},
    {PlaceGradesOffered, {"可选{0}至{1}级", "grades {0} to {1} offered"}},
    {PlaceGradeOffered, {"可选{0}级", "grade {0} offered"}},
    {PlaceNoGradeOffered, {"无可选精度等级", "no grade offered"}},
    {PlaceClassPicked, {"已选{0}级：±{1} %", "{0} picked: ±{1} %"}},
    {NoGrade, {"无可选精度等级：{0}。", "No grade is offered: {0}."}},
    {NoGradeTorqueAtOrBelowFirstRow,
     {"标准扭矩（{0} N·mm）未超过表中第一档的下限（{1} N·mm）",
      "the standard torque ({0} N·mm) is at or below the table's first row ({1} N·mm)"}},
    {NoGradeTorqueAboveTable,
     {"标准扭矩（{0} N·mm）超过{1} N·mm", "the standard torque ({0} N·mm) is above {1} N·mm"}},
    {NoGradeLengthAboveTable,
     {"有效螺纹长度（{0} mm）超过{1} mm", "the thread length ({0} mm) is above {1} mm"}},
    {NoGradeRatioAboveTable,
     {"有效螺纹长度{2} mm以下时，长径比（{0}）超过{1}",
      "the L/D ratio ({0}) is above {1} for a thread length up to {2} mm"}},
    {PlaceWithReason, {"{0}。{1}", "{0}. {1}"}},
    {CopyResultCommand, {"复制结果", "Copy result"}},
    {SummaryItem, {"{0}：{1}", "{0}: {1}"}},
    {SummaryValueUnit, {"{0} {1}", "{0} {1}"}},
}};

// The array's size is fixed by TextId::Count, so a forgotten row still compiles as an array but
// shifts the rows after it. Without the OutputGroup row, for example, index 1 would hold
// ThreadLengthLabel and the id comparison would stop the build.
static_assert(
    [] {
        for (std::size_t i = 0; i < kTexts.size(); ++i) {
            if (kTexts[i].id != static_cast<TextId>(i)) {
                return false;
            }
            // A translation left out of a row becomes an empty view, which would show as a blank
            // caption.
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

// One row per Language, in its order, as Column indexes this table too. The static_assert above
// reads only kTexts, so the order here has to be kept by hand.
constexpr std::array<ToolkitLanguage, kLanguageCount> kToolkitLanguages = {{
    {"zh_CN", kChineseFonts, true},
    {"en", kLatinFonts, false},
}};

// The array's operator[] checks nothing, so a value cast from outside the enumeration has to be
// stopped here. A negative one turns into a huge unsigned number, so the one comparison catches it
// as well.
std::size_t Column(Language language) {
    const auto column = static_cast<std::size_t>(language);
    if (column >= kLanguageCount) {
        throw std::out_of_range("no texts for this language");
    }
    return column;
}

// Limits, torques, lengths, ratios and percentages in the sentences are all formatted here,
// without regard to the language, so a figure reads the same in each.
std::string Figure(skarvel::Extended value) {
    return skarvel::FormatNumber(value);
}

// The standard torque as its field shows it, without the unit. A torque too
// large for the field to round (its field then keeps "----" after an error
// box) is still in the table's terms: it is written in the general format, so
// that saying where it stands never fails.
std::string TorqueFigure(double torque) {
    // Only the core's CalcError leads to the general format; another exception, such as one for
    // lack of memory, still leaves the function.
    try {
        return Figure(static_cast<skarvel::Extended>(skarvel::ShowStandardTorque(torque).rounded));
    } catch (const skarvel::CalcError&) {
        return Figure(static_cast<skarvel::Extended>(torque));
    }
}

std::string ColumnPart(const skarvel::TablePlace& place, Language language) {
    using skarvel::kFirstRatioGroupUpTo, skarvel::kRatioConsultedUpToLength,
        skarvel::kTableUpToLength, skarvel::kTableUpToRatio;
    // Without a column there is no group to name, so the sentence names the limit that was passed
    // instead.
    if (!place.column) {
        if (place.reason == skarvel::NoGradeReason::ThreadLengthAboveTable) {
            return FillIn(PlaceLengthOverTable, {Figure(kTableUpToLength)}, language);
        }
        // Each reason other than the length is worded as the ratio here. This relies on a place
        // lacking its column only for one of those two reasons.
        return FillIn(PlaceRatioOverTable,
                      {Figure(kRatioConsultedUpToLength), Figure(kTableUpToRatio)}, language);
    }
    switch (*place.column) {
    case skarvel::ToleranceColumn::UpTo4000Ratio40:
        return FillIn(PlaceUpTo4000Ratio40,
                      {Figure(kRatioConsultedUpToLength), Figure(kFirstRatioGroupUpTo)}, language);
    // This group is bounded on both sides in the ratio: the first group's upper limit is its lower
    // one, so three figures are needed.
    case skarvel::ToleranceColumn::UpTo4000Ratio60:
        return FillIn(PlaceUpTo4000Ratio60,
                      {Figure(kRatioConsultedUpToLength), Figure(kFirstRatioGroupUpTo),
                       Figure(kTableUpToRatio)},
                      language);
    // Leaves the switch for the return below, so that each path returns a text; with no default,
    // compilers can warn about a column added later.
    case skarvel::ToleranceColumn::Over4000To10000:
        break;
    }
    // The length up to which the ratio counts is also where this column begins, and the pattern
    // therefore names no ratio.
    return FillIn(PlaceOver4000To10000,
                  {Figure(kRatioConsultedUpToLength), Figure(kTableUpToLength)}, language);
}

// Asks OfferedPrecisionClasses, as FillPrecisionClasses does for the list, so the sentence and a
// refilled list name the same grades.
std::string GradesPart(const skarvel::TablePlace& place, Language language) {
    const std::vector<skarvel::PrecisionClass> offered = skarvel::OfferedPrecisionClasses(place);
    // Has to come first: front() and back() below are undefined on an empty vector.
    if (offered.empty()) {
        return std::string(WindowText(PlaceNoGradeOffered, language));
    }
    // Without this case a lone C3 would read "grades C3 to C3 offered".
    if (offered.size() == 1) {
        return FillIn(PlaceGradeOffered, {offered.front()}, language);
    }
    // A row's offered cells are side by side in every column group, so the
    // first and the last name them all.
    return FillIn(PlaceGradesOffered, {offered.front(), offered.back()}, language);
}

} // namespace

// Joins the torque row, the column, the grades and, unless picked is null, the picked class. The
// result has no full stop: the caller either adds one with PlaceWithReason or ends the line.
std::string TablePlaceSentence(const skarvel::TablePlace& place, const PickedClass* picked,
                               Language language) {
    const std::string_view separator = WindowText(TableGroupSeparator, language);
    const std::string torque = TorqueFigure(place.torque);
    // The row's limits are read only when there is a row. A torque shown as 300 in a row from 200
    // to 400 would give "Standard torque 300 N·mm: row 200–400".
    std::string text = place.row ? FillIn(PlaceTorqueRow,
                                          {torque, Figure(skarvel::TableRow(*place.row).lower),
                                           Figure(skarvel::TableRow(*place.row).upper)},
                                          language)
                                 : FillIn(PlaceTorqueNoRow, {torque}, language);
    text += separator;
    text += ColumnPart(place, language);
    text += separator;
    text += GradesPart(place, language);
    if (picked != nullptr) {
        text += separator;
        // The rate is a fraction and the text wants a percentage: 0.30 for C3 gives "C3 picked:
        // ±30 %".
        text += FillIn(PlaceClassPicked, {picked->name, Figure(skarvel::RatePercent(picked->rate))},
                       language);
    }
    return text;
}

// An empty result means that there is nothing to explain; ShowTablePlace tests for it before it
// adds a note to the picture.
std::string NoGradeSentence(const skarvel::TablePlace& place, Language language) {
    using skarvel::NoGradeReason;
    std::string reason;
    switch (place.reason) {
    case NoGradeReason::None:
        return {};
    case NoGradeReason::ThreadLengthAboveTable:
        reason = FillIn(NoGradeLengthAboveTable,
                        {Figure(place.l), Figure(skarvel::kTableUpToLength)}, language);
        break;
    case NoGradeReason::RatioAboveTable:
        // The values go by number, not by their order in the sentence: the Chinese pattern opens
        // with {2}, the English one ends with it. A change of order here must suit both.
        reason = FillIn(NoGradeRatioAboveTable,
                        {Figure(place.r), Figure(skarvel::kTableUpToRatio),
                         Figure(skarvel::kRatioConsultedUpToLength)},
                        language);
        break;
    case NoGradeReason::TorqueAtOrBelowFirstRow: {
        // Without a group the place names a length or ratio reason instead.
        const int first = place.column ? skarvel::FirstRowWithEntries(*place.column) : 0;
        // The limit quoted is that of the first row with entries in this column, which need not be
        // the table's row 0.
        reason =
            FillIn(NoGradeTorqueAtOrBelowFirstRow,
                   {TorqueFigure(place.torque), Figure(skarvel::TableRow(first).lower)}, language);
        break;
    }
    case NoGradeReason::TorqueAboveTable:
        reason = FillIn(
            NoGradeTorqueAboveTable,
            {TorqueFigure(place.torque), Figure(skarvel::TableRow(skarvel::kRowCount - 1).upper)},
            language);
        break;
    }
    // NoGrade adds the opening words and the full stop, which is why the reason patterns have
    // neither.
    return FillIn(NoGrade, {reason}, language);
}

// The view points into constant text and stays valid for the whole run. TextId::Count used as an
// id equals the table's size and is refused.
std::string_view WindowText(TextId id, Language language) {
    const auto row = static_cast<std::size_t>(id);
    if (row >= kTexts.size()) {
        throw std::out_of_range("no window text with this id");
    }
    return kTexts[row].byLanguage[Column(language)];
}

// Copies the pattern piece by piece: "grades {0} to {1} offered" with C1 and C3 gives "grades ",
// "C1", " to ", "C3", and then the rest, " offered". Inserted values are not searched again, so a
// brace in a field's text stays as it is. A place is a single digit, which allows ten values at
// most; a value that no place uses is ignored.
std::string FillIn(TextId id, std::initializer_list<std::string_view> values, Language language) {
    const std::string_view pattern = WindowText(id, language);
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t open = pattern.find('{', at);
        // With no opening brace the second search must be skipped: npos + 1 wraps to 0, and the
        // search would find a closing brace already passed.
        const std::size_t close =
            open == std::string_view::npos ? open : pattern.find('}', open + 1);
        // Covers both a pattern with no place left and a brace that is never closed; the rest is
        // copied unchanged.
        if (close == std::string_view::npos) {
            text += pattern.substr(at);
            break;
        }
        text += pattern.substr(at, open - at);
        const std::string_view place = pattern.substr(open + 1, close - open - 1);
        const bool digit = place.size() == 1 && place[0] >= '0' && place[0] <= '9';
        // Anything but a single digit gets an index just past the values, so "{}" or "{12}" fails
        // the same check as a number without a value.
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

// The reference is to a constant table and stays valid for the whole run; an unknown language
// throws in Column.
const ToolkitLanguage& ToolkitLanguageOf(Language language) {
    return kToolkitLanguages[Column(language)];
}
