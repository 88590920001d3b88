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

std::optional<double> RateFor(Extended l, Extended r, double torque, int grade) {
    const auto column = ColumnFor(l, r);
    const int g = GradeIndex(grade);
    if (!column || g < 0)
        return std::nullopt;
    const int c = ColumnIndex(*column);
    // Rows are tried upward by their upper bound alone, starting at the
    // column's first band with entries; no class is offered below it.
    for (int row = 0; row < kRowCount; ++row) {
        if (!RowHasEntries(c, row))
            continue;
        if (torque <= kRows[row].upper) {
            const int percent = kRates[c][row][g];
            if (percent == 0)
                return std::nullopt;
            return percent / 100.0; // the double nearest the fraction
        }
    }
    return std::nullopt;
}

} // namespace

const ToleranceRow& TableRow(int row) {
    return kRows[row];
}

int TableRatePercent(ToleranceColumn column, int row, int gradeIndex) {
    return kRates[ColumnIndex(column)][row][gradeIndex];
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
    return l <= 4000;
}

std::optional<ToleranceColumn> ColumnFor(Extended l, Extended r) {
    if (l > 4000) {
        if (l > 10000)
            return std::nullopt;
        return ToleranceColumn::Over4000To10000;
    }
    if (r > 40) {
        if (r > 60)
            return std::nullopt;
        return ToleranceColumn::UpTo4000Ratio60;
    }
    return ToleranceColumn::UpTo4000Ratio40;
}

std::vector<PrecisionClass> OfferedPrecisionClasses(Extended l, Extended r, double torque) {
    std::vector<PrecisionClass> classes;
    const auto column = ColumnFor(l, r);
    if (!column)
        return classes;
    // The band that holds T: above its lower bound, up to and including its upper.
    for (int row = 0; row < kRowCount; ++row) {
        if (torque > kRows[row].lower && torque <= kRows[row].upper) {
            for (int g = 0; g < kGradeCount; ++g)
                if (kRates[ColumnIndex(*column)][row][g] != 0)
                    classes.emplace_back(kClassNames[static_cast<std::size_t>(g)]);
            break;
        }
    }
    return classes;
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
    const Extended r = RatioConsulted(l) ? internal::ParseNumber(ratioText) : 0;
    return OfferedPrecisionClasses(l, r, torque);
}

std::optional<double> LookupVariationRateFromTexts(std::string_view precisionClass,
                                                   std::string_view lText,
                                                   std::string_view ratioText, double torque) {
    const detail::CoreFpuMode fpuMode;
    const auto grade = GradeNumber(precisionClass);
    if (!grade)
        return std::nullopt;
    const Extended l = internal::ParseNumber(lText);
    const Extended r = RatioConsulted(l) ? internal::ParseNumber(ratioText) : 0;
    return RateFor(l, r, torque, *grade);
}

} // namespace skarvel
