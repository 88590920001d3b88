// SPDX-License-Identifier: MIT
// The torque-variation tolerance table and the two questions asked of it.
// The table is held once; both the offered classes and the rate lookup read it,
// so a class is offered exactly where the table has a rate for it.

#include "calc/calc.h"
#include "calc/fpu_mode.h"
#include "calc/internal.h"

namespace skarvel {

namespace {

constexpr ToleranceRow kRows[kRowCount] = {
    {200, 400}, {400, 600}, {600, 1000}, {1000, 2500}, {2500, 6300}, {6300, 10000},
};

// Rates in per cent by column, row and grade (C0, C1, C3, C5, C7); 0 = no entry.
constexpr int kRates[kColumnCount][kRowCount][kGradeCount] = {
    // UpTo4000Ratio40
    {{30, 35, 40, 50, 0},
     {25, 30, 35, 40, 0},
     {20, 25, 30, 35, 40},
     {15, 20, 25, 30, 35},
     {10, 15, 20, 25, 30},
     {0, 15, 15, 20, 30}},
    // UpTo4000Ratio60
    {{40, 40, 50, 60, 0},
     {35, 35, 40, 45, 0},
     {30, 30, 35, 40, 45},
     {25, 25, 30, 35, 40},
     {20, 20, 25, 30, 35},
     {0, 0, 20, 25, 35}},
    // Over4000To10000
    {{0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0},
     {0, 0, 40, 45, 50},
     {0, 0, 35, 40, 45},
     {0, 0, 30, 35, 40},
     {0, 0, 25, 30, 35}},
};

constexpr int ColumnIndex(ToleranceColumn column) {
    return static_cast<int>(column);
}

bool RowHasEntries(int column, int row) {
    for (const int rate : kRates[column][row])
        if (rate != 0)
            return true;
    return false;
}

int GradeIndex(int grade) {
    for (int g = 0; g < kGradeCount; ++g)
        if (kGrades[g] == grade)
            return g;
    return -1;
}

// The one walk over the table both questions share. Rows are tried upward by
// their upper bound alone, starting at the column's first band with entries
// (every band without a column); the row found holds T only when T is also
// above its lower bound. The rate lookup takes the row found either way: it
// has never tested lower bounds, so below a column's first band it answers
// from that band, while no class is offered there.
struct Walk {
    std::optional<ToleranceColumn> column;
    int row = -1; // -1: T above every band (or not a number)
    bool holdsTorque = false;
};

Walk WalkTable(Extended l, Extended r, double torque) {
    Walk walk;
    walk.column = ColumnFor(l, r);
    for (int row = 0; row < kRowCount; ++row) {
        if (walk.column && !RowHasEntries(ColumnIndex(*walk.column), row))
            continue;
        if (torque <= kRows[row].upper) {
            walk.row = row;
            walk.holdsTorque = torque > kRows[row].lower;
            break;
        }
    }
    return walk;
}

std::optional<double> RateFor(Extended l, Extended r, double torque, int grade) {
    const Walk walk = WalkTable(l, r, torque);
    const int g = GradeIndex(grade);
    if (!walk.column || walk.row < 0 || g < 0)
        return std::nullopt;
    const int percent = kRates[ColumnIndex(*walk.column)][walk.row][g];
    if (percent == 0)
        return std::nullopt;
    return percent / 100.0; // the double nearest the fraction
}

Extended RatioFromText(Extended l, std::string_view ratioText) {
    return RatioConsulted(l) ? internal::ParseNumber(ratioText) : 0;
}

} // namespace

const ToleranceRow& TableRow(int row) {
    return kRows[row];
}

int TableRatePercent(ToleranceColumn column, int row, int gradeIndex) {
    return kRates[ColumnIndex(column)][row][gradeIndex];
}

std::optional<int> ClassIndex(std::string_view precisionClass) {
    for (int g = 0; g < kGradeCount; ++g)
        if (kClassNames[static_cast<std::size_t>(g)] == precisionClass)
            return g;
    return std::nullopt;
}

std::optional<int> GradeNumber(std::string_view precisionClass) {
    if (precisionClass.empty())
        return std::nullopt;
    const char last = precisionClass.back();
    if (last < '0' || last > '9')
        return std::nullopt;
    return last - '0';
}

bool RatioConsulted(Extended l) {
    return l <= kRatioConsultedUpToLength;
}

std::optional<ToleranceColumn> ColumnFor(Extended l, Extended r) {
    if (l > kRatioConsultedUpToLength) {
        if (l > kTableUpToLength)
            return std::nullopt;
        return ToleranceColumn::Over4000To10000;
    }
    if (r > kFirstRatioGroupUpTo) {
        if (r > kTableUpToRatio)
            return std::nullopt;
        return ToleranceColumn::UpTo4000Ratio60;
    }
    return ToleranceColumn::UpTo4000Ratio40;
}

int FirstRowWithEntries(ToleranceColumn column) {
    int row = 0;
    while (row + 1 < kRowCount && !RowHasEntries(ColumnIndex(column), row))
        ++row;
    return row;
}

TablePlace PlaceInTable(Extended l, Extended r, double torque) {
    const Walk walk = WalkTable(l, r, torque);
    TablePlace place;
    place.l = l;
    place.r = RatioConsulted(l) ? r : 0;
    place.torque = torque;
    place.column = walk.column;
    if (walk.row >= 0 && walk.holdsTorque)
        place.row = walk.row;
    bool anyOffered = false;
    if (place.column && place.row) {
        for (int g = 0; g < kGradeCount; ++g) {
            place.offered[static_cast<std::size_t>(g)] =
                kRates[ColumnIndex(*place.column)][*place.row][g] != 0;
            anyOffered = anyOffered || place.offered[static_cast<std::size_t>(g)];
        }
    }
    if (anyOffered)
        place.reason = NoGradeReason::None;
    else if (!place.column)
        place.reason = l > kTableUpToLength ? NoGradeReason::ThreadLengthAboveTable
                                            : NoGradeReason::RatioAboveTable;
    else if (walk.row >= 0)
        place.reason = NoGradeReason::TorqueAtOrBelowFirstRow;
    else
        place.reason = NoGradeReason::TorqueAboveTable;
    return place;
}

TablePlace PlaceInTableFromTexts(std::string_view lText, std::string_view ratioText,
                                 double torque) {
    const detail::CoreFpuMode fpuMode;
    const Extended l = internal::ParseNumber(lText);
    return PlaceInTable(l, RatioFromText(l, ratioText), torque);
}

std::vector<PrecisionClass> OfferedPrecisionClasses(const TablePlace& place) {
    std::vector<PrecisionClass> classes;
    for (std::size_t g = 0; g < place.offered.size(); ++g)
        if (place.offered[g])
            classes.emplace_back(kClassNames[g]);
    return classes;
}

std::vector<PrecisionClass> OfferedPrecisionClasses(Extended l, Extended r, double torque) {
    return OfferedPrecisionClasses(PlaceInTable(l, r, torque));
}

std::optional<double> LookupVariationRate(Extended l, Extended r, double torque, int grade) {
    const detail::CoreFpuMode fpuMode;
    return RateFor(l, r, torque, grade);
}

std::vector<PrecisionClass> OfferedPrecisionClassesFromTexts(std::string_view lText,
                                                             std::string_view ratioText,
                                                             double torque) {
    const detail::CoreFpuMode fpuMode;
    const Extended l = internal::ParseNumber(lText);
    return OfferedPrecisionClasses(l, RatioFromText(l, ratioText), torque);
}

std::optional<double> LookupVariationRateFromTexts(std::string_view precisionClass,
                                                   std::string_view lText,
                                                   std::string_view ratioText, double torque) {
    const detail::CoreFpuMode fpuMode;
    const auto grade = GradeNumber(precisionClass);
    if (!grade)
        return std::nullopt;
    const Extended l = internal::ParseNumber(lText);
    return RateFor(l, RatioFromText(l, ratioText), torque, *grade);
}

} // namespace skarvel
