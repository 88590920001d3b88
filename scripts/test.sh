#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
#   SKARVEL_WERROR=ON|OFF   treat warnings as errors (default ON)
#   SKARVEL_BUILD_DIR       build directory (default build-test)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${SKARVEL_BUILD_DIR:-build-test}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
