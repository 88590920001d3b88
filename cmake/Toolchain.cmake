# SPDX-License-Identifier: MIT
# Compiler requirements of the calculation core.
#
# Every digit Skarvel shows is computed in the x87 80-bit extended format. MSVC
# maps long double to a 64-bit double, and so do most non-x86 targets; on such
# a target the program would silently print other digits, so the build stops.

if(MSVC)
    message(FATAL_ERROR
        "Skarvel cannot be built with MSVC: its long double is the 64-bit double, "
        "but the calculations need the x87 80-bit extended format. "
        "Use GCC (MinGW-w64 on Windows).")
endif()

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_cxx_source_compiles([=[
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must have a 64-bit significand");
static_assert(std::numeric_limits<long double>::max_exponent == 16384,
              "long double must have the 15-bit x87 exponent");
int main() { return 0; }
]=] SKARVEL_HAVE_X87_LONG_DOUBLE)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT SKARVEL_HAVE_X87_LONG_DOUBLE)
    message(FATAL_ERROR
        "This target's long double is not the x87 80-bit extended format "
        "(64-bit significand). Skarvel's results depend on that format; build "
        "with GCC for x86 or x86-64 (on Windows: MinGW-w64).")
endif()

# Warnings everywhere; errors in CI. No fast-math and no contraction: the
# evaluation order of the formulas is part of their result.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
if(SKARVEL_WERROR)
    add_compile_options(-Werror)
endif()
