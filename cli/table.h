// The readable one-screw report of skarvel-calc.
#pragma once

#include "cli/row.h"

#include <string>

namespace skarvel::cli {

// The report for an evaluated screw: the L/D and standard torque texts, then
// one line per offered class with its rate and both torque bands. Texts the
// evaluation did not reach are left out; the error itself is not included.
std::string FormatScrewTable(const RowResult& row);

} // namespace skarvel::cli
