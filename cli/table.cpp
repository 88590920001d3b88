// SPDX-License-Identifier: MIT
#include "cli/table.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace skarvel::cli {

namespace {

// Width on a terminal, counting each UTF-8 encoded character (such as "±") as
// one column.
std::size_t DisplayWidth(std::string_view text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "±30%" is five bytes but
    // counts as four columns.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    // The min keeps the unsigned subtraction from wrapping when the text is wider than the column;
    // such a text simply gets no padding.
    out.append(width - std::min(width, DisplayWidth(text)), ' ');
}

void AppendLine(std::string& out, const std::vector<std::string_view>& cells,
                const std::vector<std::size_t>& widths) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The last cell is left unpadded so that lines don't end in spaces.
        if (i + 1 == cells.size()) {
            out += cells[i];
        } else {
            AppendPadded(out, cells[i], widths[i] + 2);
        }
    }
    out += '\n';
}

} // namespace

// Builds the text from top to bottom and returns early where the evaluation stopped. A failed row
// still shows the texts it reached, but its error message is not included here.
std::string FormatScrewTable(const RowResult& row, std::optional<std::size_t> onlyClass) {
    std::string out;
    if (!row.ldRatio.empty()) {
        out += "L/D ratio:        " + row.ldRatio + '\n';
    }
    if (!row.standardTorque.empty()) {
        out += "Standard torque:  " + row.standardTorque + '\n';
    }
    if (row.failed()) {
        return out;
    }
    // Without a failure, this means that at least one of the two texts above is the placeholder.
    // An empty list below is different: the classes were worked out and none fits.
    if (!row.classesListed) {
        out += "\nNo precision class can be offered while L/D or the standard torque is \"";
        out += kPlaceholder;
        out += "\".\n";
        return out;
    }
    if (row.classes.empty()) {
        out += "\nNo precision class is offered for this screw.\n";
        return out;
    }

    const std::vector<std::string_view> header = {"Class", "Rate", "Torque band (N.m)",
                                                  "Torque band (Kgf.cm)"};
    // The cells are views into `row` and kClassNames, so nothing is copied.
    std::vector<std::vector<std::string_view>> lines;
    for (std::size_t i = 0; i < kClassNames.size(); ++i) {
        const ClassTexts& texts = row.byClass[i];
        if (texts.offered && (!onlyClass || *onlyClass == i)) {
            lines.push_back({kClassNames[i], texts.rate, texts.nm, texts.kgfcm});
        }
    }
    // Each column is as wide as its widest cell, header included. "Class" makes the first one 5
    // wide, so with the gap of two "C3" is followed by five spaces.
    std::vector<std::size_t> widths(header.size());
    for (std::size_t c = 0; c < header.size(); ++c) {
        widths[c] = DisplayWidth(header[c]);
        for (const auto& line : lines) {
            widths[c] = std::max(widths[c], DisplayWidth(line[c]));
        }
    }
    out += '\n';
    AppendLine(out, header, widths);
    for (const auto& line : lines) {
        AppendLine(out, line, widths);
    }
    return out;
}

} // namespace skarvel::cli
