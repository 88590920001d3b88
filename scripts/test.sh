#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds everything and runs every test.
#   SKARVEL_WERROR=ON|OFF   treat warnings as errors (default ON)
#   SKARVEL_BUILD_DIR       build directory (default build, shared with run.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

. scripts/lib/build.sh
skarvel_build
ctest --test-dir "$(skarvel_build_dir)" --output-on-failure -j"$(nproc)"
