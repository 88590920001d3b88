# SPDX-License-Identifier: MIT
# Compiler requirements of the calculation core.
#
# Every digit Skarvel shows is computed in the x87 80-bit extended format. MSVC
# maps long double to a 64-bit double, and so do most non-x86 targets; there
# the long double would silently print other digits, so such a target computes
# the format in software (SKARVEL_EXTENDED) or the build stops.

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

# Which arithmetic computes the extended format: the x87 unit ("hardware", the
# reference digits) or MPFR ("software", the same digits on targets without an
# x87 unit; see calc/soft_extended.h).
if(SKARVEL_HAVE_X87_LONG_DOUBLE)
    set(_skarvel_extended_default hardware)
else()
    set(_skarvel_extended_default software)
endif()
set(SKARVEL_EXTENDED "${_skarvel_extended_default}" CACHE STRING
    "Arithmetic of the extended format: hardware (x87) or software (MPFR)")
set_property(CACHE SKARVEL_EXTENDED PROPERTY STRINGS hardware software)
if(NOT SKARVEL_EXTENDED MATCHES "^(hardware|software)$")
    message(FATAL_ERROR "SKARVEL_EXTENDED must be hardware or software, not '${SKARVEL_EXTENDED}'.")
endif()
if(SKARVEL_EXTENDED STREQUAL "hardware" AND NOT SKARVEL_HAVE_X87_LONG_DOUBLE)
    message(FATAL_ERROR
        "SKARVEL_EXTENDED=hardware needs the x87 80-bit extended format as long double "
        "(GCC on x86 or x86-64; on Windows MinGW-w64), which this target does not have. "
        "Configure with -DSKARVEL_EXTENDED=software to compute it with MPFR instead.")
endif()

# Warnings everywhere; errors in CI. No fast-math and no contraction: the
# evaluation order of the formulas is part of their result.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
if(SKARVEL_WERROR)
    add_compile_options(-Werror)
endif()

# Two builds of one commit give the same bytes wherever their folders are: the
# compilers write the checkout, the build folder and the prefixes of the
# libraries built for other machines under short fixed names into __FILE__,
# the debug information (and so the GNU build ID) and everything else they
# record. The build folder is mapped after the checkout, as the last map that
# matches wins and the build folder usually lies inside the checkout.
set(_skarvel_prefix_maps "${PROJECT_SOURCE_DIR}=." "${PROJECT_BINARY_DIR}=build")
foreach(_skarvel_prefix IN ITEMS ${SKARVEL_MINGW_PREFIX} ${SKARVEL_CROSS_PREFIX} ${CMAKE_FIND_ROOT_PATH})
    if(IS_ABSOLUTE "${_skarvel_prefix}" AND NOT _skarvel_prefix MATCHES "^/usr(/|$)")
        list(APPEND _skarvel_prefix_maps "${_skarvel_prefix}=deps")
    endif()
endforeach()
list(REMOVE_DUPLICATES _skarvel_prefix_maps)
foreach(_skarvel_map IN LISTS _skarvel_prefix_maps)
    add_compile_options("-ffile-prefix-map=${_skarvel_map}")
endforeach()
# MinGW's linker writes the time of the link into each program's PE header
# unless told not to; the field stays 0.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-Wl,--no-insert-timestamp)
endif()

# skarvel_node_program(<target>): a WebAssembly build's command-line program
# (skarvel-calc and the tests of the core and of skarvel-calc) is a script
# that node runs: it reads and writes the machine's own files and standard
# streams, and its exit status is the process's. Nothing in other builds.
# cli/node_stdin.js makes its standard input seekable exactly when it is a file.
# Defined with the toolchain, as every build that compiles cli/ includes this
# file (the fuzzing build among them, which has no backend).
get_filename_component(SKARVEL_NODE_STDIN_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../cli/node_stdin.js"
                       ABSOLUTE)
function(skarvel_node_program target)
    if(EMSCRIPTEN)
        set(stdin_script "${SKARVEL_NODE_STDIN_SCRIPT}")
        target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                                              -sALLOW_MEMORY_GROWTH=1 "SHELL:--pre-js ${stdin_script}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${stdin_script}")
    endif()
endfunction()
