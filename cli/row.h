// SPDX-License-Identifier: MIT
// Evaluation of one screw the way a freshly opened window would show it, and
// its CSV form, shared by both modes of skarvel-calc.
#pragma once

#include "calc/calc.h"
#include "cli/csv.h"
#include "cli/sheet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::cli {

// The five input texts, as the core takes them.
using skarvel::ScrewTexts;

// The names of the inputs, in the order of ScrewTexts; also their column
// names in a batch file.
inline constexpr std::array<std::string_view, kInputCount> kInputNames = {"L", "D", "dp", "Ph",
                                                                          "Fa0"};

// The window's own labels of the inputs, in the order of ScrewTexts, and of
// its class list; a batch file may name its columns so.
inline constexpr std::array<std::string_view, kInputCount> kInputLabels = {
    "\u87BA\u7EB9\u90E8\u957F\u5EA6", "\u4E1D\u6760\u8F74\u5916\u5F84",
    "\u94A2\u7403\u4E2D\u5FC3\u76F4\u5F84", "\u5BFC\u7A0B", "\u9884\u538B\u8D1F\u8377"};
inline constexpr std::string_view kClassLabel = "\u7CBE\u5EA6\u7B49\u7EA7";

// `text` without the blanks around it: spaces, tabs, no-break spaces (U+00A0)
// and ideographic spaces (U+3000), as spreadsheet cells carry them.
std::string_view TrimBlanks(std::string_view text);

// The length of the blank (as TrimBlanks takes them) at `at` in `text`, or 0.
std::size_t BlankLength(std::string_view text, std::size_t at);

// The classes in the order of their output columns: the core's order.
using skarvel::kClassNames;

// The class named by `text` (surrounding blanks ignored, letter case too), as
// an index into kClassNames; nullopt when it names none.
std::optional<std::size_t> FindClass(std::string_view text);

// Whether a class text names nothing at all: empty or blanks only.
bool IsBlankClass(std::string_view text);

// The error for a text that names no class: "'C4' is not a precision class
// (C0, C1, C3, C5 or C7)".
std::string NotAClassMessage(std::string_view text);

// What the window would show for one class after the user picks it, and the
// values the core made those texts from (ShowRate, ShowTorqueRangeNm,
// ShowTorqueRangeKgfcm), which --numbers writes; each is there once computed.
struct ClassTexts {
    bool offered = false;
    std::string rate;  // txtTVrate
    std::string nm;    // edtTV
    std::string kgfcm; // edtTVK
    std::optional<Extended> ratePercent;
    std::optional<TorqueBand> nmBand;
    std::optional<TorqueBand> kgfcmBand;
};

// A set of classes, one bit per index into kClassNames.
using ClassSet = unsigned;
inline constexpr ClassSet kAllClasses = (1U << kGradeCount) - 1;

// The texts of one evaluated screw. A text that the evaluation did not reach
// (because an earlier step failed) is empty; no computed text is ever empty.
struct RowResult {
    std::string ldRatio;        // txtLDrate, or "----"
    std::string standardTorque; // edtST, or "----"
    // The rounded torque that standardTorque shows, when it shows one.
    std::optional<std::int64_t> standardTorqueRounded;
    bool classesListed = false; // both groups usable and the class list computed
    std::vector<PrecisionClass> classes;
    std::array<ClassTexts, kGradeCount> byClass; // indexed like kClassNames
    std::string error;   // the error box text, empty when every step succeeded
    int errorInput = -1; // the input (index into kInputNames) the error is about, or -1
    // The inputs behind the error, one bit per index into kInputNames: the one
    // text that is not a number, or the inputs of the step that failed.
    unsigned errorInputs = 0;

    bool failed() const noexcept { return !error.empty(); }
    // Empties every text, keeping the storage.
    void Clear();
};

// What EvaluateRow makes of each wanted class: its values and the window's
// texts of them, or its values alone, for output that writes only the numbers
// (--numbers), which then skips formatting texts it would not write.
enum class ClassResults { ValuesAndTexts, Values };

// Evaluates a screw: the ratio group, then the torque group, then the offered
// classes and, for each offered class in `wanted`, its rate and torque bands.
// Stops at the first calculation failure, whose error box text goes into
// `error`; a text that is not a number also names its input in `errorInput`.
// `out` is overwritten entirely; passing the same object again reuses its
// storage.
void EvaluateRow(const ScrewTexts& screw, RowResult& out, ClassSet wanted = kAllClasses,
                 ClassResults results = ClassResults::ValuesAndTexts);

// Says why an evaluation that did not fail left the L/D ratio or the standard
// torque at "----": for each such group the first of its usability tests that
// fails, in the order the window tests them (L empty, L zero, D empty, D zero;
// then dp, Ph and Fa0 likewise), as "L is empty, so there is no L/D ratio" or
// "Ph is '0.0', which reads as 0, so there is no standard torque"; both groups
// when both are unusable. `read` are the texts the row was evaluated with,
// `shown` the same inputs as they stand in the file (quoted in the message) and
// `names` what the message calls them. Sets the error and its inputs on `row`
// unless the row has already failed or both groups are usable.
void ExplainUnusableGroups(const ScrewTexts& read,
                           const std::array<std::string_view, kInputCount>& shown,
                           const std::array<std::string_view, kInputCount>& names, RowResult& row);

// How a number text of a batch cell is handed to the core, which reads only
// a decimal point and no grouping: "1,300.5" (or "1.300,5" with a decimal
// comma) with its thousands separators.
enum class GroupedReading {
    AsItIs,    // the core reads the text as it stands, or refuses it in its words
    Rewritten, // `out` holds the text in the core's notation ("1300.5")
    Ambiguous, // `out` holds the error: the text could be read two ways
};

// Reads `text` with the decimal separator "," when `decimalComma` is set, else
// ".", and the other one of the two as the thousands separator. Grouping is
// taken for what it is only where it cannot be anything else: groups of
// exactly three digits after a first group of one to three, before the
// decimal separator, and either the decimal separator present or the grouping
// character repeated ("1,300.0", "1,300,000"). A single grouping character
// before exactly three digits ("1,300"; "1.300" with a decimal comma) could
// be either, and is Ambiguous. Any other text that holds no grouping is
// AsItIs, except that its decimal comma is Rewritten to a point; a text that
// is no number at all is AsItIs, so that the core's refusal quotes it as it
// stands.
GroupedReading ReadGroupedNumber(std::string_view text, bool decimalComma, std::string& out);

// The error for a class the user asked for but that is not offered for the
// screw (no class is offered while L/D or the standard torque is "----").
// Sets it on `row` unless the row has already failed.
void RequireClass(RowResult& row, std::size_t classIndex);

// Which rate and band columns a batch writes.
struct OutputLayout {
    enum class Classes {
        All,    // every class: C0_rate, C0_nm, C0_kgfcm, C1_rate, ...
        One,    // only the class `only`
        PerRow, // one class a row, named in a "class" column: rate, nm, kgfcm
    };
    Classes classes = Classes::All;
    std::size_t only = 0;
    // The bands split into low and high plain numbers (C3_nm_low, ...), the
    // rate and the torque without their units.
    bool numbers = false;
};

// The result columns of the batch mode, in order (they follow the input's
// own columns).
std::vector<std::string> OutputColumns(const OutputLayout& layout);

// Adds the result cells of one row to `sink`. `rowClass` is the class of a
// PerRow row, if it names one. With `layout.numbers` the numbers are number
// cells, written from the values of the row with FormatNumber: the digits
// the texts show, without symbol or unit.
void AddResultCells(RowSink& sink, const OutputLayout& layout, std::optional<std::size_t> rowClass,
                    const RowResult& row);

// Adds a cell copied from the input, as the sink takes such cells.
void AddEchoCell(RowSink& sink, const Cell& cell);

// Adds a cell as it is, unless it is a text that a spreadsheet would take for
// a formula: then it gets a leading apostrophe. For sinks whose files a
// spreadsheet reads as typed text (CSV).
void AddFormulaGuarded(RowSink& sink, const Cell& cell);

// The row in the default layout, as a CSV record: the five inputs, then the
// results.
void WriteRow(CsvWriter& writer, const ScrewTexts& screw, const RowResult& row);

// Whether `text` would start a formula in a spreadsheet: it begins with "=",
// "+", "-", "@", a tab or a CR and is not a number the reading rules accept.
bool LooksLikeFormula(std::string_view text);

} // namespace skarvel::cli
