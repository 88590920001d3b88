#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A longer fuzzing session: every target for SKARVEL_FUZZ_SECONDS (default
# 1800, half an hour) each. New interesting inputs collect in
# build-fuzz/corpus/<target>; copy the ones worth keeping into
# fuzz/corpus/<target> (after `fuzz_<target> -merge=1`).
set -euo pipefail
cd "$(dirname "$0")/.."
SKARVEL_FUZZ_SECONDS="${SKARVEL_FUZZ_SECONDS:-1800}" exec bash scripts/ci-fuzz.sh
