// SPDX-License-Identifier: MIT
// The texts of the calculator window, one table keyed by id: the captions and
// group titles, the source line, what a screen reader announces, and the table
// picture's own texts. Each language is one column of that table, so a
// translation adds a column and touches no code that shows a text.
//
// The window's title, the units, the computed results, the class names and the
// error messages are the system's own texts, the same in every language; they
// stay with the code that makes them. The sentences about the screw's place in
// the table are built here, from this table and the core's figures.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

enum class Language {
    // The language the window was made in, and the one it speaks by default.
    SimplifiedChinese,
    English,
};
inline constexpr Language kWindowLanguage = Language::SimplifiedChinese;
// Every language, in the order of the enum.
inline constexpr std::array kLanguages = {Language::SimplifiedChinese, Language::English};

enum class TextId {
    // Group titles and the labels of the fields (with their colon).
    InputGroup,
    OutputGroup,
    ThreadLengthLabel,
    ShaftDiameterLabel,
    BallCentreDiameterLabel,
    LeadLabel,
    PreloadLabel,
    RatioLabel,
    PrecisionClassLabel,
    VariationRateLabel,
    StandardTorqueLabel,
    TorqueVariationLabel,
    // The source line under the table picture.
    Source,
    // Names a screen reader announces for controls no label names, and in
    // full for the captions that abbreviate.
    TableName,
    TorqueVariationKgfcmName,
    BallCentreDiameterName,
    VariationRateName,
    // The table picture's headers ("\n" breaks a line).
    TableTorqueHeader,
    TableLowerBoundHeader,
    TableUpperBoundHeader,
    TableLengthHeader,
    TableUpTo4000Header,
    TableOver4000Header,
    TableRatio40Header,
    TableRatio60Header,
    // The table read as text. {0}, {1} are filled in by FillIn.
    TableSummary,         // {0} the table's name, {1} the number of torque bands
    TableBand,            // {0} lower and {1} upper bound of a torque band
    TableUpTo4000Ratio40, // the column groups, said in words
    TableUpTo4000Ratio60,
    TableOver4000To10000,
    TableClassRate,    // {0} a class, {1} its rate in whole per cent
    TableClassNoEntry, // {0} a class without an entry
    TableGroupNoEntry, // a whole column group without an entry in a band
    TableListSeparator,
    TableGroupSeparator,
    TableSentenceEnd,
    // Where the screw stands in the table, said before the table; the parts
    // are joined by TableGroupSeparator.
    PlaceTorqueRow,       // {0} the standard torque, {1} lower and {2} upper bound of its row
    PlaceTorqueNoRow,     // {0} the standard torque
    PlaceUpTo4000Ratio40, // {0} 4000, {1} 40
    PlaceUpTo4000Ratio60, // {0} 4000, {1} 40, {2} 60
    PlaceOver4000To10000, // {0} 4000, {1} 10000
    PlaceLengthOverTable, // {0} 10000
    PlaceRatioOverTable,  // {0} 4000, {1} 60
    PlaceGradesOffered,   // {0} the first and {1} the last class offered
    PlaceGradeOffered,    // {0} the only class offered
    PlaceNoGradeOffered,
    PlaceClassPicked, // {0} the class, {1} its rate in per cent as the rate field shows it
    // Why no grade is offered: NoGrade with {0} one of the reasons after it.
    NoGrade,
    NoGradeTorqueAtOrBelowFirstRow, // {0} the standard torque, {1} the first row's lower bound
    NoGradeTorqueAboveTable,        // {0} the standard torque, {1} the last row's upper bound
    NoGradeLengthAboveTable,        // {0} the thread length, {1} 10000
    NoGradeRatioAboveTable,         // {0} the L/D ratio, {1} 60, {2} 4000
    // The place when no grade is offered, then the reason: {0} the place, {1} the reason.
    PlaceWithReason,
    // The command that copies the window's result, and the lines it copies.
    CopyResultCommand,
    SummaryItem,      // {0} what a line gives (a field's name), {1} its figure
    SummaryValueUnit, // {0} a figure, {1} its unit
    Count
};

// The text of an id in a language.
std::string_view WindowText(TextId id, Language language = kWindowLanguage);

// The text of an id with each "{n}" replaced by the n-th value.
std::string FillIn(TextId id, std::initializer_list<std::string_view> values,
                   Language language = kWindowLanguage);

// Sentences about where a screw stands in the tolerance table, made of the
// texts above and the figures as the window shows them: the standard torque
// as its field rounds it, the table's bounds, the thread length and the L/D
// ratio in the general display format, the rate as the rate field shows it.
namespace skarvel {
struct TablePlace;
} // namespace skarvel

// The class picked in the list and the rate the window shows for it.
struct PickedClass {
    std::string_view name;
    double rate = 0;
};

// Where the screw falls: its torque row, its column group, the grades offered
// and, when one is, the class picked, e.g. "Standard torque 865 N·mm: row
// 600–1000; thread length up to 4000 mm, L/D up to 40; grades C0 to C7
// offered; C3 picked: ±30 %". A torque too large for its field to round is
// written in the general format.
std::string TablePlaceSentence(const skarvel::TablePlace& place, const PickedClass* picked,
                               Language language = kWindowLanguage);

// Why the place offers no grade; empty when it offers some.
std::string NoGradeSentence(const skarvel::TablePlace& place, Language language = kWindowLanguage);

// What the toolkit needs to speak a language where the system does not do it
// by itself: the locale of its own translated texts (buttons of message
// boxes, the edit fields' context menu), and the families that stand in for
// the window's font where it lacks the language's script.
struct ToolkitLanguage {
    std::string_view locale;
    std::span<const std::string_view> fontSubstitutes;
    // Whether the captions need a face with Chinese glyphs.
    bool chineseGlyphs = false;
};
const ToolkitLanguage& ToolkitLanguageOf(Language language = kWindowLanguage);
