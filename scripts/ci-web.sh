#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Everything of the page: MPFR on GMP's mini-gmp and GoogleTest for
# WebAssembly (built once into the shared prefix), the page and its zip
# (scripts/build-web.sh), the window's suites built for the browser and run
# in headless Chromium (ctest; the random sessions also on an emulated
# phone), the page from the zip used from outside (from disk and served on
# 127.0.0.1, in both languages, on an emulated phone and tablet, the screw in
# its address, and reloaded offline after one served visit), and its timings
# and size held against their budgets;
# then skarvel-calc built for WebAssembly and held against the x86 build
# (scripts/ci-wasm-calc.sh, a build of its own: the page stays as it is).
#   SKARVEL_WEB_BUILD_DIR    the build (default build-web)
#   SKARVEL_WASM_DEPS_DIR    the shared prefix of the WebAssembly libraries
set -euo pipefail
cd "$(dirname "$0")/.."

build="${SKARVEL_WEB_BUILD_DIR:-build-web}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

SKARVEL_WEB_TESTS=ON bash scripts/build-web.sh
cmake --build "$build" -j2

# The suites in the browser; the page test runs below, on the zip.
ctest --test-dir "$build" --output-on-failure -j2 -E '^window\.page$'

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
unpacked="$build/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "dist/skarvel-$version-web.zip" -d "$unpacked"
# The zip's notices name every library the page's link command compiles in.
/usr/bin/python3 scripts/lib/notices.py check "$unpacked/skarvel-$version-web/THIRD-PARTY-NOTICES.txt" \
    "$build/CMakeFiles/skarvel.dir/link.txt"
/usr/bin/python3 tests/web/page_test.py "$unpacked/skarvel-$version-web"

# The empty page the start-up time is held against: the same page around it.
mkdir -p "$build/empty"
em++ -Os -sSINGLE_FILE=1 -sENVIRONMENT=web -sMINIFY_HTML=0 --shell-file platform/web/shell.html \
    tests/web/empty_page.cpp -o "$build/empty/index.html"
/usr/bin/python3 tests/web/page_timings.py "$unpacked/skarvel-$version-web" "$build/empty"

bash scripts/ci-wasm-calc.sh
