// SPDX-License-Identifier: MIT
// The number text conversions and roundings without the mode switch of their
// public forms in calc.h, for the core's own use: a caller inside the core
// already runs in the core's floating-point mode (see fpu_mode.h), and these
// run many times for each public call.
#pragma once

#include "calc/calc.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace skarvel::internal {

Extended ParseNumber(std::string_view text);
std::string FormatNumber(Extended value);
std::int64_t RoundHalfEven(Extended value);
double RoundToHundredths(double value);
double StoreDouble(Extended value);

} // namespace skarvel::internal
