#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README screenshots: builds the screenshot tool and renders the real
# calculator window as it opens, under Qt's offscreen platform (no display
# needed), at 100 % (docs/screenshot.png) and at 200 % (docs/screenshot-200.png,
# two device pixels per logical pixel, as on a high-resolution screen), and the
# English window the same way (docs/screenshot-en.png, docs/screenshot-en@2x.png),
# each with the place of the screw it opens with marked on the table; and the
# window after a preload of 1000 N with C5 picked (docs/screenshot-c5.png).
# The window frame belongs to the desktop and is not part of the pictures.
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
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$build_dir/skarvel_screenshot" docs/screenshot-200.png
echo "wrote docs/screenshot-200.png"
QT_QPA_PLATFORM=offscreen "$build_dir/skarvel_screenshot" --lang en docs/screenshot-en.png
echo "wrote docs/screenshot-en.png"
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$build_dir/skarvel_screenshot" --lang en \
    docs/screenshot-en@2x.png
echo "wrote docs/screenshot-en@2x.png"
QT_QPA_PLATFORM=offscreen "$build_dir/skarvel_screenshot" --preload 1000 --pick C5 \
    docs/screenshot-c5.png
echo "wrote docs/screenshot-c5.png"
