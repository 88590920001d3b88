#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The extended format in software (MPFR), as arm64 and WebAssembly builds
# compute it, held against the x87 build on this machine:
#   1. the core and skarvel-calc built a second time with
#      SKARVEL_EXTENDED=software, and their tests run there;
#   2. skarvel-calc of both builds on the same random realistic screws
#      (scripts/lib/random_screws.py), whole output rows compared byte for byte,
#      in the display format and as plain numbers.
# The bit-for-bit test of the single operations (extended_compare_tests) runs
# with the x87 build's own tests.
#   SKARVEL_WERROR=ON|OFF       treat warnings as errors (default ON)
#   SKARVEL_BUILD_DIR           the x87 build (default build; built if needed)
#   SKARVEL_SOFT_DIR            the software build (default build-soft)
#   SKARVEL_SCREW_SEED          seed of the screws (default 1)
#   SKARVEL_SCREW_COUNT         number of screws (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."

hardware_dir="${SKARVEL_BUILD_DIR:-build}"
software_dir="${SKARVEL_SOFT_DIR:-build-soft}"
seed="${SKARVEL_SCREW_SEED:-1}"
count="${SKARVEL_SCREW_COUNT:-1000000}"
jobs="$(nproc)"

bash scripts/install-deps.sh

cmake -S . -B "$software_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSKARVEL_EXTENDED=software \
    -DSKARVEL_BUILD_GUI=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
cmake --build "$software_dir" -j"$jobs" \
    --target calc_tests cli_tests cli_text_tests xlsx_tests xlsx_copy skarvel-calc
for tests in calc cli; do
    ctest --test-dir "$software_dir/tests/$tests" --output-on-failure -j"$jobs"
done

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
