#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The extended format in software (MPFR), as arm64 and WebAssembly builds
# compute it, held against the x87 build on this machine. Those builds link
# MPFR built on GMP's mini-gmp, and so do the builds here: the same MPFR
# release and mini-gmp, built for this machine into a prefix of their own
# (scripts/lib/cross-deps.sh, target host), not Debian's MPFR on the full GMP.
#   1. the core and skarvel-calc built a second time with
#      SKARVEL_EXTENDED=software, and their tests run there;
#   2. the bit-for-bit test of the single operations (extended_compare_tests:
#      the x87 core beside the software format, SKARVEL_EXTENDED_COUNT
#      operands for each operation, 10^6 by default) built a third time;
#   3. skarvel-calc of the software and x87 builds on the same random
#      realistic screws (scripts/lib/random_screws.py), whole output rows
#      compared byte for byte, in the display format and as plain numbers.
# The x87 build's own tests run extended_compare_tests too, on Debian's MPFR.
#   SKARVEL_WERROR=ON|OFF       treat warnings as errors (default ON)
#   SKARVEL_BUILD_DIR           the x87 build (default build; built if needed)
#   SKARVEL_SOFT_DIR            the software build (default build-soft)
#   SKARVEL_SOFT_COMPARE_DIR    the build of extended_compare_tests (default
#                               build-soft-compare)
#   SKARVEL_HOST_DEPS_DIR       MPFR on mini-gmp for this machine, built once
#                               and shared (default build-deps-host)
#   SKARVEL_SCREW_SEED          seed of the screws (default 1)
#   SKARVEL_SCREW_COUNT         number of screws (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."

hardware_dir="${SKARVEL_BUILD_DIR:-build}"
software_dir="${SKARVEL_SOFT_DIR:-build-soft}"
compare_dir="${SKARVEL_SOFT_COMPARE_DIR:-build-soft-compare}"
seed="${SKARVEL_SCREW_SEED:-1}"
count="${SKARVEL_SCREW_COUNT:-1000000}"
jobs="$(nproc)"

bash scripts/install-deps.sh
. scripts/lib/steps.sh
. scripts/lib/cross-deps.sh
cross_deps host mpfr

# pkg-config finds the prefix's mpfr.pc before Debian's (CMAKE_PREFIX_PATH);
# its answer is asked anew at every configure (-U), since CMake would keep
# the one an earlier configure of the folder got.
mini_gmp=(-DCMAKE_PREFIX_PATH="$cross_prefix" -U '*SKARVEL_MPFR*')
# Fails unless <link.txt> links the prefix's MPFR and no GMP library.
links_mini_gmp() {
    grep -qF "$cross_prefix/lib/libmpfr.a" "$1" || fail "$1 links no MPFR of $cross_prefix"
    ! grep -Eq -- '-lgmp|libgmp' "$1" || fail "$1 links a GMP library"
}

cmake -S . -B "$software_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSKARVEL_EXTENDED=software "${mini_gmp[@]}" \
    -DSKARVEL_BUILD_GUI=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
cmake --build "$software_dir" -j"$jobs" \
    --target calc_tests cli_tests cli_text_tests xlsx_tests xlsx_copy cli_output_tests skarvel-calc
links_mini_gmp "$software_dir/cli/CMakeFiles/skarvel-calc.dir/link.txt"
for tests in calc cli; do
    ctest --test-dir "$software_dir/tests/$tests" --output-on-failure -j"$jobs"
done

# The x87 core and the software format side by side, the latter on mini-gmp.
cmake -S . -B "$compare_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSKARVEL_EXTENDED=hardware "${mini_gmp[@]}" \
    -DSKARVEL_BUILD_GUI=OFF -DSKARVEL_BUILD_CLI=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}" >/dev/null
cmake --build "$compare_dir" -j"$jobs" --target extended_compare_tests
links_mini_gmp "$compare_dir/tests/calc/CMakeFiles/extended_compare_tests.dir/link.txt"
"$compare_dir/tests/calc/extended_compare_tests" --gtest_brief=1

if [ ! -x "$hardware_dir/cli/skarvel-calc" ]; then
    cmake -S . -B "$hardware_dir" -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
    cmake --build "$hardware_dir" -j"$jobs" --target skarvel-calc
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 scripts/lib/random_screws.py "$seed" "$count" >"$work/screws.csv"
status=0
for options in "" "--numbers"; do
    for build in hardware software; do
        dir="$hardware_dir"
        [ "$build" = software ] && dir="$software_dir"
        # Exit status 1 only says that some rows carry an error.
        # shellcheck disable=SC2086
        "$dir/cli/skarvel-calc" --csv "$work/screws.csv" $options \
            >"$work/$build.csv" 2>"$work/$build.err" || [ $? -eq 1 ]
    done
    if cmp -s "$work/hardware.csv" "$work/software.csv" &&
        cmp -s "$work/hardware.err" "$work/software.err"; then
        echo "skarvel-calc --csv ${options:-(display format)}: $count screws (seed $seed)," \
            "x87 and software rows identical"
    else
        status=1
        echo "skarvel-calc --csv ${options:-(display format)}: rows differ (seed $seed);" \
            "x87 (<) against software (>):"
        diff "$work/hardware.csv" "$work/software.csv" | head -n 40 || true
        diff "$work/hardware.err" "$work/software.err" | head -n 10 || true
    fi
done
exit "$status"
