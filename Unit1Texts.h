// SPDX-License-Identifier: MIT
// The texts of the calculator window, one table keyed by id: the captions and
// group titles, the source line, what a screen reader announces, and the table
// picture's own texts. Each language is one column of that table, so a
// translation adds a column and touches no code that shows a text.
//
// The window's title, the units, the computed results, the class names and the
// error messages are the system's own texts, the same in every language; they
// stay with the code that makes them.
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
    Count
};

// The text of an id in a language.
std::string_view WindowText(TextId id, Language language = kWindowLanguage);

// The text of an id with each "{n}" replaced by the n-th value.
std::string FillIn(TextId id, std::initializer_list<std::string_view> values,
                   Language language = kWindowLanguage);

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
