#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# WebAssembly build check of skarvel-calc: builds the calculation core,
# skarvel-calc and their tests with emscripten (the extended format in
# software; the workbook libraries and MPFR on mini-gmp from the shared
# WebAssembly prefix), runs the tests under node, and holds the WebAssembly skarvel-calc's
# output against the x86 build's byte for byte: a default screw, a number that
# is none, every golden input file, random realistic screws
# (scripts/lib/random_screws.py) in the display format and as plain numbers,
# the test workbooks, the workbook it writes, and CSV files in GBK and
# windows-1252. The program is a test build only: no package holds it, and the
# page (scripts/build-web.sh) is built without it.
#
#   SKARVEL_WERROR=ON|OFF        treat warnings as errors (default ON)
#   SKARVEL_WASM_CALC_BUILD_DIR  build directory (default build-wasm-calc)
#   SKARVEL_WASM_DEPS_DIR        the libraries built for WebAssembly, shared by
#                                every WebAssembly build (default build-deps-wasm)
#   SKARVEL_HOST_CALC            the x86 skarvel-calc to compare with (CI passes
#                                its test build's); built in <build
#                                directory>/host when not given
#   SKARVEL_SCREW_SEED           seed of the random screws (default 1)
#   SKARVEL_SCREW_COUNT          number of random screws (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make dpkg-dev pkg-config python3 python3-debian
    g++ libcli11-dev googletest zlib1g-dev libminizip-dev libexpat1-dev libxlsxwriter-dev
    libgmp-dev libmpfr-dev
    emscripten nodejs
)

. scripts/lib/packages.sh
. scripts/lib/steps.sh
. scripts/lib/windows.sh
. scripts/lib/cross-deps.sh
. scripts/lib/compare-calc.sh
ensure_packages "${packages[@]}"

build_dir="${SKARVEL_WASM_CALC_BUILD_DIR:-build-wasm-calc}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"
seed="${SKARVEL_SCREW_SEED:-1}"
count="${SKARVEL_SCREW_COUNT:-100000}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

step "Dependencies for WebAssembly"
cross_deps wasm "${cross_calc_libraries[@]}"

step "WebAssembly build"
# Configured as the page's build (scripts/build-web.sh), without the window:
# pkg-config and CMake look for the libraries in the shared prefix only, all
# static, so pkg-config names what each needs. node runs the programs, the
# tests' listing at build time too; its fetch would take the .wasm file's
# path for an address.
PKG_CONFIG_LIBDIR="$cross_prefix/lib/pkgconfig" PKG_CONFIG_PATH='' emcmake cmake -S . -B "$build_dir" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_FIND_ROOT_PATH="$cross_prefix" -DPKG_CONFIG_ARGN=--static \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -DSKARVEL_BACKEND=web -DSKARVEL_EXTENDED=software \
    -DSKARVEL_BUILD_GUI=OFF -DSKARVEL_BUILD_CLI=ON -DSKARVEL_BUILD_BENCHMARKS=OFF \
    -DSKARVEL_BUILD_TESTS=ON \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}" >/dev/null
cmake --build "$build_dir" -j2 --target skarvel-calc calc_tests cli_tests cli_text_tests xlsx_tests

# A program of the build run by node, as its .js file.
wasm() {
    local program=$1
    shift
    node --no-experimental-fetch "$program" "$@"
}
calc="$build_dir/cli/skarvel-calc.js"

step "Core and skarvel-calc tests under node"
# Each test program once, all its cases in one run (ctest would start node
# for every case).
for tests in calc/calc_tests cli/cli_tests cli/cli_text_tests cli/xlsx_tests; do
    echo "--- $tests"
    wasm "$build_dir/tests/$tests.js" --gtest_brief=1
done

step "skarvel-calc: WebAssembly against x86"
host_calc=$(realpath "$(host_skarvel_calc "$build_dir/host")")
echo "x86 build: $host_calc"
wasm_calc() {
    wasm "$calc" "$@"
}
compare_calc_begin "$build_dir/compare" x86 "$host_calc" wasm wasm_calc
compare_calc_screws "$seed" "$count"
empty="$compare_dir/empty"
# Workbooks, named and as standard input (then a file to seek in).
for input in tests/cli/xlsx/*.xlsx; do
    name=$(basename "$input" .xlsx)
    compare_calc "workbook-$name" "$empty" check "$input"
    compare_calc "workbook-$name-numbers" "$empty" check "$input" --numbers
done
compare_calc workbook-standard-input tests/cli/xlsx/libreoffice.xlsx check -
# Through a pipe the program keeps the input aside to read it twice.
compare_calc_piped workbook-pipe tests/cli/xlsx/libreoffice.xlsx check -
compare_calc_piped golden-failures-pipe tests/cli/golden/failures.in.csv --csv
compare_calc_piped random-screws-pipe "$compare_dir/screws.csv" --csv --numbers
# CSV in legacy encodings: refused with the encoding it likely is, and read
# with the encoding given.
fixtures=tests/cli/fixtures
compare_calc gbk-refused "$empty" check "$fixtures/zh-gbk.csv"
compare_calc gbk "$empty" check "$fixtures/zh-gbk.csv" --encoding GBK
compare_calc gb18030 "$empty" check "$fixtures/zh-gbk.csv" --encoding GB18030
compare_calc windows-1252-refused "$empty" check "$fixtures/de-1252.csv"
compare_calc windows-1252 "$empty" check "$fixtures/de-1252.csv" --encoding windows-1252 \
    --decimal-comma --numbers
compare_calc utf-16 "$empty" --csv "$fixtures/zh-utf16.csv" --class C3
# The workbook each writes, part by part, but for the time it was made
# (docProps/core.xml): its number cells are numbers the program read back
# from its own texts. A cell's value counts, not its digits: the WebAssembly
# build's libxlsxwriter prints a number's shortest digits, Debian's 16
# (0.69 against 0.6899999999999999, one double).
workbook_parts() {
    python3 -c '
import re, sys, zipfile
def value(match):
    return b"<v>" + repr(float(match.group(1))).encode() + b"</v>"
with zipfile.ZipFile(sys.argv[1]) as book:
    for name in sorted(book.namelist()):
        if name != "docProps/core.xml":
            part = re.sub(rb"<v>([-+0-9.eE]+)</v>", value, book.read(name))
            sys.stdout.buffer.write(b"== " + name.encode() + b"\n" + part + b"\n")
' "$1"
}
for i in 0 1; do
    label=${compare_labels[i]}
    rm -f "$compare_dir/written.$label.xlsx"
    "${compare_commands[i]}" check tests/cli/xlsx/libreoffice.xlsx --numbers \
        -o "$compare_dir/written.$label.xlsx" >/dev/null 2>&1 || true
    if [ -f "$compare_dir/written.$label.xlsx" ]; then
        workbook_parts "$compare_dir/written.$label.xlsx" >"$compare_dir/written.$label.parts"
    else
        : >"$compare_dir/written.$label.parts"
    fi
done
if [ -s "$compare_dir/written.x86.parts" ] &&
    cmp -s "$compare_dir/written.x86.parts" "$compare_dir/written.wasm.parts"; then
    echo "ok   written-workbook ($(grep -c '^== ' "$compare_dir/written.x86.parts") parts)"
else
    echo "FAIL written-workbook: the workbooks written differ, or one was not written"
    compare_failures=$((compare_failures + 1))
fi
compare_calc_end
