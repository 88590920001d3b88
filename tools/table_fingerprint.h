// SPDX-License-Identifier: MIT
// A text that names every bound and rate of the tolerance table. The picture
// tool writes it into the JPEG as a comment, and a test compares the committed
// picture's comment with the table the core holds now, so a changed table
// cannot go unnoticed behind an old picture.
#pragma once

#include "calc/calc.h"

#include <string>

namespace skarvel_tools {

inline constexpr char kFingerprintPrefix[] = "skarvel tolerance table: ";

inline std::string TableFingerprint() {
    using skarvel::ToleranceColumn;
    std::string text = kFingerprintPrefix;
    for (int row = 0; row < skarvel::kRowCount; ++row) {
        const skarvel::ToleranceRow& bounds = skarvel::TableRow(row);
        text += skarvel::FormatNumber(bounds.lower) + "<T<=" + skarvel::FormatNumber(bounds.upper);
        for (const ToleranceColumn column :
             {ToleranceColumn::UpTo4000Ratio40, ToleranceColumn::UpTo4000Ratio60,
              ToleranceColumn::Over4000To10000}) {
            text += " |";
            for (int grade = 0; grade < skarvel::kGradeCount; ++grade) {
                const int rate = skarvel::TableRatePercent(column, row, grade);
                text += ' ';
                text += rate == 0 ? std::string("-") : std::to_string(rate);
            }
        }
        text += row + 1 < skarvel::kRowCount ? "; " : "";
    }
    return text;
}

} // namespace skarvel_tools
