#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README screenshot, docs/screenshot.png: builds the screenshot tool
# and renders the real calculator window as it opens, under Qt's offscreen
# platform (no display needed). The window frame belongs to the desktop and is
# not part of the picture.
#   SKARVEL_BUILD_DIR   build directory (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${SKARVEL_BUILD_DIR:-build}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --target skarvel_screenshot -j"$(nproc)"

mkdir -p docs
QT_QPA_PLATFORM=offscreen "$build_dir/skarvel_screenshot" docs/screenshot.png
echo "wrote docs/screenshot.png"
