#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the calculator as a page and packs it: dist/skarvel-<version>-web.zip
# holds the folder skarvel-<version>-web/ with index.html (the script and the
# WebAssembly inlined, so it works opened from disk and from any static
# server), what a served page is installed and kept offline with (its web app
# manifest, icon and service worker), the licence and the notices of the
# libraries it compiles in. Needs npm (the machine's, or Debian's package) for
# the closure compiler of platform/web/package-lock.json, which minifies the
# page's script.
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
# npm comes with the machine's Node.js, or else from Debian's package.
if ! command -v npm >/dev/null; then
    . scripts/lib/packages.sh
    ensure_packages npm
fi
. scripts/lib/cross-deps.sh
libraries=(mpfr)
if [ "$tests" = ON ]; then
    libraries+=(googletest)
fi
cross_deps wasm "${libraries[@]}"

# The closure compiler that minifies the page's script, at the versions
# platform/web/package-lock.json pins, installed into the build (again only
# when the pinned versions changed).
tools="$build/web-tools"
mkdir -p "$tools"
tools="$(cd "$tools" && pwd)"
if ! cmp -s platform/web/package-lock.json "$tools/installed-package-lock.json" ||
    [ ! -x "$tools/node_modules/.bin/google-closure-compiler" ]; then
    cp platform/web/package.json platform/web/package-lock.json "$tools/"
    (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
    cp platform/web/package-lock.json "$tools/installed-package-lock.json"
fi

# pkg-config and CMake look for the libraries in the shared prefix only, never
# among the build machine's own.
PKG_CONFIG_LIBDIR="$cross_prefix/lib/pkgconfig" PKG_CONFIG_PATH='' emcmake cmake -S . -B "$build" \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_FIND_ROOT_PATH="$cross_prefix" \
    -DSKARVEL_WEB_CLOSURE_COMPILER="$tools/node_modules/.bin/google-closure-compiler" \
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
# Beside the page, the build's files of a served page
# (platform/web/offline_files.cmake).
for file in index.html skarvel.webmanifest skarvel.png service-worker.js; do
    cp "$build/$file" "$stage/$file"
done
cp LICENSE "$stage/LICENSE"
# The notices of what the page compiles in: MPFR and GMP's mini-gmp (LGPL,
# with their terms for relinking), from the prefix that built them, and
# emscripten's C library, musl (scripts/ci-web.sh checks them against the
# page's link command).
/usr/bin/python3 scripts/lib/notices.py write --format text --prefix "$cross_prefix" \
    --output "$stage/THIRD-PARTY-NOTICES.txt" mpfr mini-gmp musl
zip="$PWD/dist/$name.zip"
rm -f "$zip"
# The same commit gives the same zip wherever and whenever it is built: its
# entries in a fixed order, with fixed modes and the time of the last commit
# (as UTC: zip writes local times), and no owner or extra time fields (-X).
. scripts/lib/source-date.sh
source_date_epoch
find "$stage" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$build/package" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$zip")
echo "dist/$name.zip: $(gzip -9 -c "$stage/index.html" | wc -c) bytes of page gzipped"
