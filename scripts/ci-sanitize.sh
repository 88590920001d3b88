#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its
# own directory and runs the whole test suite there. Any sanitizer report
# aborts the test that triggered it, so it fails this script. Each test program
# runs once with all its cases (an instrumented program takes long to start):
# a report names the case that was running, and GoogleTest names the cases
# that failed.
#   SKARVEL_WERROR=ON|OFF   treat warnings as errors (default ON)
#   SKARVEL_ASAN_DIR        build directory (default build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${SKARVEL_ASAN_DIR:-build-asan}"
jobs="$(nproc)"

# Benchmarks measure nothing useful when instrumented; leave them out.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug \
    -DSKARVEL_SANITIZE=ON \
    -DSKARVEL_BUILD_BENCHMARKS=OFF \
    -DSKARVEL_TEST_WHOLE_PROGRAMS=ON \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
cmake --build "$build_dir" -j"$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"
