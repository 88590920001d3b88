// SPDX-License-Identifier: MIT
// The readable one-screw report of skarvel-calc.
#pragma once

#include "cli/row.h"

#include <cstddef>
#include <optional>
#include <string>

namespace skarvel::cli {

// The report for an evaluated screw: the L/D and standard torque texts, then
// one line per offered class with its rate and both torque bands. Texts the
// evaluation did not reach are left out; the error itself is not included.
// With `onlyClass`, the class lines are limited to that class.
std::string FormatScrewTable(const RowResult& row,
                             std::optional<std::size_t> onlyClass = std::nullopt);

} // namespace skarvel::cli
