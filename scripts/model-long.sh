#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A long run of the window against its model: many more seeds and actions than
# the test suite uses. A failing seed prints the shortest action sequence
# found that reproduces it.
#   SKARVEL_MODEL_SEEDS        seeds (default 100)
#   SKARVEL_MODEL_FIRST_SEED   first seed (default 1000, past the suite's seeds)
#   SKARVEL_MODEL_ACTIONS      actions per seed (default 20000)
#   SKARVEL_MODEL_DIR          build directory (default build-model)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${SKARVEL_MODEL_DIR:-build-model}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_BUILD_BENCHMARKS=OFF \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
cmake --build "$build_dir" -j"$(nproc)" --target window_model_test

export SKARVEL_MODEL_SEEDS="${SKARVEL_MODEL_SEEDS:-100}"
export SKARVEL_MODEL_FIRST_SEED="${SKARVEL_MODEL_FIRST_SEED:-1000}"
export SKARVEL_MODEL_ACTIONS="${SKARVEL_MODEL_ACTIONS:-20000}"
echo "window model: $SKARVEL_MODEL_SEEDS seeds from $SKARVEL_MODEL_FIRST_SEED," \
    "$SKARVEL_MODEL_ACTIONS actions each"
QT_QPA_PLATFORM=offscreen "$build_dir/tests/model/window_model_test" --gtest_filter='Seeds/RandomUse.*'
