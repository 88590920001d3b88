// SPDX-License-Identifier: MIT
// The floor of the window's start-up benchmarks: what the calculator window
// cannot open faster than. It is the window's own widgets and picture, built
// through the same face from a copy of its layout, without its logic: no
// handlers, no FormCreate, no mark, no description and no commands, and the
// picture shown from the committed JPEG (the Chinese one in every language: a
// JPEG of the same size costs the same to decode), never painted from its
// drawing.
#pragma once

#include "platform/platform.h"

#include <vector>

extern "C" const unsigned char skarvel_tolerance_table_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_jpg_size;

namespace bench {

// The floor's layout, made from the calculator's; its rows live in `rows`,
// which must outlive the layout.
inline platform::Layout FloorLayout(const platform::Layout& calculator,
                                    std::vector<platform::ControlRow>& rows) {
    rows.assign(calculator.controls.begin(), calculator.controls.end());
    for (platform::ControlRow& row : rows) {
        if (row.kind == platform::ControlKind::Picture) {
            row.picture = {skarvel_tolerance_table_jpg, skarvel_tolerance_table_jpg_size};
            row.drawing = nullptr;
            row.accessibleDescription = {};
        }
    }
    return {calculator.window, rows, {}};
}

} // namespace bench
