#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the calculator as a page and packs it: dist/skarvel-<version>-web.zip
# holds the folder skarvel-<version>-web/ with index.html (the script and the
# WebAssembly inlined, so it works opened from disk and from any static
# server) and the licence.
#   SKARVEL_WEB_BUILD_DIR    the build (default build-web)
#   SKARVEL_WASM_DEPS_DIR    MPFR (on GMP's mini-gmp) and GoogleTest for
#                            WebAssembly, built once and shared (default
#                            build-deps-wasm)
#   SKARVEL_WEB_TESTS=ON     also build the window's suites for the browser
#   SKARVEL_WERROR=ON|OFF    treat warnings as errors (default ON)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${SKARVEL_WEB_BUILD_DIR:-build-web}"
tests="${SKARVEL_WEB_TESTS:-OFF}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

bash scripts/install-deps.sh
. scripts/lib/cross-deps.sh
libraries=(mpfr)
if [ "$tests" = ON ]; then
    libraries+=(googletest)
fi
cross_deps wasm "${libraries[@]}"

# pkg-config and CMake look for the libraries in the shared prefix only, never
# among the build machine's own.
PKG_CONFIG_LIBDIR="$cross_prefix/lib/pkgconfig" PKG_CONFIG_PATH='' emcmake cmake -S . -B "$build" \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_FIND_ROOT_PATH="$cross_prefix" \
    -DSKARVEL_BACKEND=web -DSKARVEL_EXTENDED=software \
    -DSKARVEL_BUILD_CLI=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF \
    -DSKARVEL_BUILD_TESTS="$tests" \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}" >/dev/null
cmake --build "$build" -j2 --target skarvel

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="skarvel-$version-web"
stage="$build/package/$name"
rm -rf "$build/package"
mkdir -p "$stage" dist
cp "$build/index.html" "$stage/index.html"
cp LICENSE "$stage/LICENSE"
# The page links MPFR and GMP's mini-gmp (LGPL): which, and where their
# source is.
cp resources/linked-libraries.txt "$stage/LINKED-LIBRARIES.txt"
zip="$PWD/dist/$name.zip"
rm -f "$zip"
(cd "$build/package" && zip -q -r -X "$zip" "$name")
echo "dist/$name.zip: $(gzip -9 -c "$stage/index.html" | wc -c) bytes of page gzipped"
