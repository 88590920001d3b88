// SPDX-License-Identifier: MIT
// Calculation core of Skarvel: number text conversion, the ball-screw torque
// formulas and the torque-variation tolerance table.
//
// Everything here is plain functions over numbers and texts; no GUI code and no
// dependency beyond the C++ standard library (and MPFR where the extended
// format is computed in software). Intermediate results are kept in the x87
// 80-bit extended format (`long double` with GCC on x86-64, see extended.h), stored
// values are IEEE doubles, exactly at the points documented below, because the
// digits the user sees depend on it.
//
// Every function here that computes runs with the x87 unit at 64-bit precision,
// rounding to nearest and with its exceptions masked (and SSE likewise),
// whatever mode the caller's process is in, and gives the caller its own mode
// back on return, so a foreign library that changed the mode changes no digit.
#pragma once

#include "calc/extended.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skarvel {

// ---------------------------------------------------------------------------
// Failures. Each carries exactly the message the user sees (without the final
// "." that the error box adds, see ErrorBoxText).

class CalcError : public std::runtime_error {
public:
    explicit CalcError(std::string message)
        : std::runtime_error(message), message_(std::move(message)) {}
    // The whole message; what() stops at the first NUL byte, which a pasted
    // field text may contain.
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// A field text that is not a number: "'<text>' is not a valid floating point value".
class ConversionError : public CalcError {
public:
    explicit ConversionError(std::string_view text);
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

// "Invalid floating point operation": logarithm of a negative number, integer
// rounding out of the signed 64-bit range.
class InvalidOperationError : public CalcError {
public:
    InvalidOperationError();
};

// "Floating point overflow": a result beyond the extended range, or beyond the
// double range when it is stored as a double.
class OverflowError : public CalcError {
public:
    OverflowError();
};

// "Floating point division by zero". The usability tests keep zero divisors
// away from the formulas; this only guards direct callers of the core.
class DivisionByZeroError : public CalcError {
public:
    DivisionByZeroError();
};

// The text the error box shows for a failure message: the message, with "."
// appended when its last character sorts after "." in character-code order.
std::string ErrorBoxText(std::string_view message);

// ---------------------------------------------------------------------------
// Number text conversion.

// The text shown wherever a value cannot be computed.
inline constexpr std::string_view kPlaceholder = "----";

// Reads a field text: leading spaces, optional sign, digits, optional "." and
// digits (at least one digit or the "." must be there), optional exponent,
// trailing spaces. Only the space character (code 32) counts as a blank.
// Throws ConversionError with the whole text, also for a value too large for
// the extended format. Never depends on the process locale.
Extended ParseNumber(std::string_view text);

// The general display format: at most 15 significant digits, fixed notation for
// decimal exponents -3..15, otherwise scientific ("1E-5", "2.5E398").
std::string FormatNumber(Extended value);

// Nearest integer, ties to even. Throws InvalidOperationError outside the
// signed 64-bit range (and for NaN).
std::int64_t RoundHalfEven(Extended value);

// Rounds to two decimals: RoundHalfEven(value / 0.01) * 0.01, with the factor
// held as a double and the arithmetic in extended precision.
double RoundToHundredths(double value);

// Rounds an extended result to the double it is stored as. Throws
// OverflowError when it lies beyond the double range; underflow gives 0 or a
// denormal silently.
double StoreDouble(Extended value);

// ---------------------------------------------------------------------------
// The screw as the window takes it.

// The five input texts, exactly as they stand in the window's fields.
struct ScrewTexts {
    std::string_view l;
    std::string_view d;
    std::string_view dp;
    std::string_view ph;
    std::string_view fa0;
};
inline constexpr std::size_t kInputCount = 5;

// The inputs in the order of the window's fields: L, D, dp, Ph, Fa0.
constexpr std::array<std::string_view, kInputCount> InputTexts(const ScrewTexts& screw) {
    return {screw.l, screw.d, screw.dp, screw.ph, screw.fa0};
}

// The screw a freshly opened window shows.
inline constexpr ScrewTexts kDefaultScrew{"1300", "40", "41.75", "10", "3000"};

// The torque-variation rate (a fraction) a freshly opened window shows, that
// of its preselected class C3 for the default screw; it stays in use until a
// lookup finds an entry.
inline constexpr double kStartupVariationRate = 0.30;

// ---------------------------------------------------------------------------
// Standard torque and derived quantities.

// Usability of the two input groups, tested in order and stopping at the
// first failing test: an input is usable when its text is not empty and reads
// as a value other than 0. A text ParseNumber rejects is a ConversionError, not
// an unusable input.
//   ratio group:  L, D
//   torque group: dp, Ph, Fa0
bool IsRatioGroupUsable(std::string_view lText, std::string_view dText);
bool IsTorqueGroupUsable(std::string_view dpText, std::string_view phText,
                         std::string_view fa0Text);

// L / D in extended precision (throws OverflowError if it leaves the range).
Extended ComputeLDRatio(Extended l, Extended d);
// FormatNumber(L / D), no unit.
std::string LDRatioText(Extended l, Extended d);

// Standard torque in N·mm of a preloaded ball screw, stored as a double:
//   t = Ph / (dp * pi); k = exp(-0.5 * ln t) * 0.05; T = k * Fa0 * Ph / (2 pi)
// Throws InvalidOperationError for a negative t, OverflowError when a step
// leaves the extended range or T the double range.
double ComputeStandardTorque(Extended dp, Extended ph, Extended fa0);

// The results below come as the values shown together with their texts, the
// texts made from exactly those values, and as the values alone, for whoever
// writes the numbers rather than the texts (skarvel-calc --numbers):
// FormatNumber of a value gives the digits its text shows.

// The standard torque as shown: RoundHalfEven(T) and
// FormatNumber(rounded) + " N.mm". Throws InvalidOperationError when T cannot
// be rounded to a 64-bit integer.
struct StandardTorqueShown {
    std::int64_t rounded = 0;
    std::string text;
};
StandardTorqueShown ShowStandardTorque(double torque);
// ShowStandardTorque(torque).text.
std::string StandardTorqueText(double torque);

// A variation rate in per cent: rate * 100 in extended precision, not always
// a whole number (0.35 gives 34.999999999999997780 to 20 digits, which
// FormatNumber shows as "35").
Extended RatePercent(double rate);
// The rate as shown: RatePercent(rate) and "±" + FormatNumber(percent) + "%",
// UTF-8.
struct RateShown {
    Extended percent = 0;
    std::string text;
};
RateShown ShowRate(double rate);
// ShowRate(rate).text.
std::string RateText(double rate);

// A torque band from the unrounded torque (N·mm) and the rate: its ends
// (1 - rate) * T and (1 + rate) * T in the band's unit, each stored as a
// double and rounded with RoundToHundredths (so not always the double nearest
// the hundredths they show). Throws InvalidOperationError when an end cannot
// be rounded.
struct TorqueBand {
    double low = 0;
    double high = 0;
};
TorqueBand TorqueRangeNm(double torque, double rate);
TorqueBand TorqueRangeKgfcm(double torque, double rate);
// The band as shown: its ends and FormatNumber(low) + "~" + FormatNumber(high)
// + the unit (" N.m", " Kgf.cm").
struct TorqueBandShown {
    TorqueBand band;
    std::string text;
};
TorqueBandShown ShowTorqueRangeNm(double torque, double rate);
TorqueBandShown ShowTorqueRangeKgfcm(double torque, double rate);
// Their texts alone: "<low>~<high> N.m" and "<low>~<high> Kgf.cm".
std::string TorqueRangeNmText(double torque, double rate);
std::string TorqueRangeKgfcmText(double torque, double rate);

// ---------------------------------------------------------------------------
// Torque variation tolerance table.

// The accuracy grades, as their texts (see kClassNames).
using PrecisionClass = std::string;

// The grade number of a class text: its last character read as a decimal
// digit (0, 1, 3, 5, 7). Returns nullopt for a text that does not end in a digit.
std::optional<int> GradeNumber(std::string_view precisionClass);

// The column group of the table.
enum class ToleranceColumn { UpTo4000Ratio40, UpTo4000Ratio60, Over4000To10000 };

// The limits of the column groups: thread lengths in mm, L/D ratios.
inline constexpr int kRatioConsultedUpToLength = 4000;
inline constexpr int kTableUpToLength = 10000;
inline constexpr int kFirstRatioGroupUpTo = 40;
inline constexpr int kTableUpToRatio = 60;

// The ratio is consulted only for thread lengths up to 4000 mm.
bool RatioConsulted(Extended l);

// Column for a thread length L and a ratio R (R ignored when L > 4000);
// nullopt when L > 10000 or (L <= 4000 and R > 60).
std::optional<ToleranceColumn> ColumnFor(Extended l, Extended r);

// Why the table offers no grade for a screw; None when it offers some. When
// several hold, the first in this order is given: the thread length and the
// ratio pick the column group before the torque picks a row.
enum class NoGradeReason {
    None,
    ThreadLengthAboveTable,  // L > 10000
    RatioAboveTable,         // L <= 4000 and R > 60
    TorqueAtOrBelowFirstRow, // T at or below the lower bound of the group's first row with entries
    TorqueAboveTable,        // T > 10000 (or not a number)
};

inline constexpr int kGradeCount = 5;

// Where a screw stands in the table: its column group, the torque row that
// holds T (above the row's lower bound, up to and including its upper one),
// and which cells of that row offer a grade. The row is looked for among the
// rows the group has entries in (all rows when there is no group), so there is
// none at or below the first of them or above 10000. offered[g] is for
// kGrades[g]. The classes offered and the rates looked up are read from here.
// The screw's own figures are kept for whoever says where it stands.
struct TablePlace {
    Extended l = 0;
    Extended r = 0;    // 0 when not consulted (L > 4000)
    double torque = 0; // unrounded, N·mm
    std::optional<ToleranceColumn> column;
    std::optional<int> row;
    std::array<bool, kGradeCount> offered{};
    NoGradeReason reason = NoGradeReason::None;
};
TablePlace PlaceInTable(Extended l, Extended r, double torque);
// The same from field texts, read as OfferedPrecisionClassesFromTexts reads them.
TablePlace PlaceInTableFromTexts(std::string_view lText, std::string_view ratioText, double torque);

// The first row a column group has entries in: T at or below its lower bound
// is below the table for that group (200 N·mm, or 600 N·mm over 4000 mm).
int FirstRowWithEntries(ToleranceColumn column);

// Classes the table offers for L, R and the unrounded standard torque T, in
// ascending grade order; possibly empty.
std::vector<PrecisionClass> OfferedPrecisionClasses(Extended l, Extended r, double torque);
// The classes of a place's offered cells, the same list.
std::vector<PrecisionClass> OfferedPrecisionClasses(const TablePlace& place);

// The variation rate (a fraction, the double nearest e.g. 0.15) for a grade
// number, or nullopt where the table has no entry.
std::optional<double> LookupVariationRate(Extended l, Extended r, double torque, int grade);

// The same two questions asked the way the window asks them, from field texts:
// L is read from lText, and R from ratioText only when L <= 4000. Conversion
// failures propagate as ConversionError.
std::vector<PrecisionClass>
OfferedPrecisionClassesFromTexts(std::string_view lText, std::string_view ratioText, double torque);
std::optional<double> LookupVariationRateFromTexts(std::string_view precisionClass,
                                                   std::string_view lText,
                                                   std::string_view ratioText, double torque);

// Read-only view of the table, for whoever draws it (the picture generator).
struct ToleranceRow {
    double lower; // exclusive, N·mm
    double upper; // inclusive, N·mm
};
inline constexpr int kGrades[kGradeCount] = {0, 1, 3, 5, 7};
// The class of each grade, in the same order: the texts the class list, the
// table picture and the command line's columns show.
inline constexpr std::array<std::string_view, kGradeCount> kClassNames = {"C0", "C1", "C3", "C5",
                                                                          "C7"};
static_assert(
    [] {
        for (int g = 0; g < kGradeCount; ++g) {
            const std::string_view name = kClassNames[static_cast<std::size_t>(g)];
            if (name.size() != 2 || name[0] != 'C' || name[1] - '0' != kGrades[g]) {
                return false;
            }
        }
        return true;
    }(),
    "a class is named by its grade");
// The index into kClassNames (and kGrades) of a class text written exactly as
// there; nullopt for any other text.
std::optional<int> ClassIndex(std::string_view precisionClass);
inline constexpr int kRowCount = 6;
inline constexpr int kColumnCount = 3;
const ToleranceRow& TableRow(int row);
// Rate in whole per cent of (column, row, grade index into kGrades); 0 means no entry.
int TableRatePercent(ToleranceColumn column, int row, int gradeIndex);

} // namespace skarvel
