// Evaluation of one screw the way a freshly opened window would show it, and
// its CSV form, shared by both modes of skarvel-calc.
#pragma once

#include "calc/calc.h"
#include "cli/csv.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::cli {

// The five input texts, exactly as they would stand in the window's fields.
struct ScrewTexts {
    std::string_view l;
    std::string_view d;
    std::string_view dp;
    std::string_view ph;
    std::string_view fa0;
};

// The classes in the order of their output columns.
inline constexpr std::array<std::string_view, kGradeCount> kClassNames = {"C0", "C1", "C3", "C5",
                                                                          "C7"};

// What the window would show for one class after the user picks it.
struct ClassTexts {
    bool offered = false;
    std::string rate;  // txtTVrate
    std::string nm;    // edtTV
    std::string kgfcm; // edtTVK
};

// The texts of one evaluated screw. A text that the evaluation did not reach
// (because an earlier step failed) is empty; no computed text is ever empty.
struct RowResult {
    std::string ldRatio;        // txtLDrate, or "----"
    std::string standardTorque; // edtST, or "----"
    bool classesListed = false; // both groups usable and the class list computed
    std::vector<PrecisionClass> classes;
    std::array<ClassTexts, kGradeCount> byClass; // indexed like kClassNames
    std::string error; // the error box text, empty when every step succeeded

    bool failed() const noexcept { return !error.empty(); }
};

// Evaluates a screw: the ratio group, then the torque group, then the offered
// classes and, for each of them, its rate and torque bands. Stops at the first
// calculation failure, whose error box text goes into `error`. `out` is
// overwritten entirely; passing the same object again reuses its storage.
void EvaluateRow(const ScrewTexts& screw, RowResult& out);

// The output columns of the batch mode, in order.
inline constexpr std::array<std::string_view, 24> kOutputColumns = {
    "L",       "D",        "dp",       "Ph",       "Fa0",     "ld_ratio", "standard_torque",
    "classes", "C0_rate",  "C0_nm",    "C0_kgfcm", "C1_rate", "C1_nm",    "C1_kgfcm",
    "C3_rate", "C3_nm",    "C3_kgfcm", "C5_rate",  "C5_nm",   "C5_kgfcm", "C7_rate",
    "C7_nm",   "C7_kgfcm", "error"};

void WriteHeader(CsvWriter& writer);
void WriteRow(CsvWriter& writer, const ScrewTexts& screw, const RowResult& row);

} // namespace skarvel::cli
