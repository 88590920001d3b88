#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reproducible packages: copies the checkout into two folders whose paths
# differ (in name and length), makes every package in each of them, the
# Windows zip and setup program (scripts/build-windows.sh), the page's zip
# (scripts/build-web.sh) and the .deb (scripts/build-deb.sh), and checks
# that the two builds gave the same bytes, and that no file in any package
# names either copy, the checkout or the folders of the libraries built for
# other machines. When two packages differ, diffoscope (installed then) shows
# where.
#
# The copies compile through the same compiler cache as the rest of the run,
# each with itself as CCACHE_BASEDIR, so they find what the checkout's builds
# compiled; the library prefixes are the shared ones (SKARVEL_MINGW_DEPS_DIR,
# SKARVEL_WASM_DEPS_DIR). The closure compiler the page's build installs is
# taken from the checkout's page build when that has it.
#
#   SKARVEL_REPRO_DIR      where the copies go (default build-repro; emptied)
#   SKARVEL_WEB_BUILD_DIR  the checkout's page build (default build-web)
#   SKARVEL_REPRO_JOBS     compile jobs of each copy's Linux build (default:
#                          half the processors)
#   SOURCE_DATE_EPOCH      the time written into the packages (default: the
#                          last commit's)
set -euo pipefail
cd "$(dirname "$0")/.."
checkout="$PWD"

. scripts/lib/packages.sh
. scripts/lib/steps.sh
. scripts/lib/source-date.sh
ensure_packages git tar p7zip-full unzip binutils
# The copies hold no git history: the time comes from the checkout's.
source_date_epoch

root="${SKARVEL_REPRO_DIR:-build-repro}"
rm -rf "$root"
mkdir -p "$root"
root="$(cd "$root" && pwd)"
# Different names and depths, so a path that slips into a package shows.
copies=("$root/a/skarvel" "$root/second-build/checkout-of-skarvel")
jobs="${SKARVEL_REPRO_JOBS:-$((($(nproc) + 1) / 2))}"
web_tools="$checkout/${SKARVEL_WEB_BUILD_DIR:-build-web}/web-tools"

step "Two copies of the checkout"
for copy in "${copies[@]}"; do
    mkdir -p "$copy"
    # The files git tracks, as they are in the working tree.
    git ls-files -z | tar --null -T - -cf - | tar -C "$copy" -xf -
    if [ -d "$web_tools" ]; then
        mkdir -p "$copy/build-web"
        ln -s "$web_tools" "$copy/build-web/web-tools"
    fi
    echo "$copy"
done

# Makes the four packages in the copy <copy>: its own build folders, the
# checkout's settings otherwise; the Windows build is its own, not the
# checkout's window build. The .deb's build leaves out the tests and the
# benchmarks, which do not ship.
build_copy() {
    local copy=$1
    cd "$copy"
    export CCACHE_BASEDIR="$copy"
    unset SKARVEL_WIN32_BUILD_DIR SKARVEL_WIN64_BUILD_DIR SKARVEL_BUILD_DIR SKARVEL_WEB_BUILD_DIR
    unset SKARVEL_WEB_TESTS
    bash scripts/build-windows.sh
    bash scripts/build-web.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_BUILD_TESTS=OFF \
        -DSKARVEL_BUILD_BENCHMARKS=OFF -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}" >/dev/null
    cmake --build build -j"$jobs"
    bash scripts/build-deb.sh
}

# One after the other: the second build runs later as well as elsewhere, so a
# clock that slips into a package shows too.
for i in "${!copies[@]}"; do
    step "Building the packages in ${copies[i]}"
    started=$(date +%s)
    if ! (build_copy "${copies[i]}") >"$root/build-$i.log" 2>&1; then
        tail -n 60 "$root/build-$i.log"
        fail "the packages could not be built in ${copies[i]} (log above, whole in $root/build-$i.log)"
    fi
    echo "built in $(($(date +%s) - started)) s (log: $root/build-$i.log)"
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${copies[0]}/build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in ${copies[0]}/build/CMakeCache.txt"
packages=(
    "skarvel-$version-win64.zip"
    "skarvel-$version-win64-setup.exe"
    "skarvel-$version-web.zip"
    "skarvel_${version}_$(dpkg --print-architecture).deb"
)

step "The same bytes from both copies"
printf '%-36s %10s  %s\n' package bytes sha256
different=()
for p in "${packages[@]}"; do
    first="${copies[0]}/dist/$p" second="${copies[1]}/dist/$p"
    for f in "$first" "$second"; do
        [ -f "$f" ] || fail "the build in ${f%/dist/*} wrote no dist/$p"
    done
    if cmp -s "$first" "$second"; then
        printf '%-36s %10d  %s\n' "$p" "$(stat -c %s "$first")" "$(sha256sum "$first" | cut -d' ' -f1)"
    else
        printf '%-36s %10s\n' "$p" differs
        different+=("$p")
    fi
done
if [ ${#different[@]} -gt 0 ]; then
    ensure_packages diffoscope-minimal
    for p in "${different[@]}"; do
        echo
        echo "== What differs in $p"
        diffoscope --no-progress \
            "${copies[0]}/dist/$p" "${copies[1]}/dist/$p" | head -n 200 || true
    done
    fail "${#different[@]} package(s) differ between two builds of one commit: ${different[*]}"
fi

step "No build machine's path in the packages"
# Every file of every package, unpacked, searched for the folders of this
# machine that the build saw.
paths=("${copies[@]}" "$checkout")
for dir in "${SKARVEL_MINGW_DEPS_DIR:-}" "${SKARVEL_WASM_DEPS_DIR:-}"; do
    [ -n "$dir" ] && paths+=("$dir")
done
unpacked="$root/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
dist="${copies[0]}/dist"
unzip -q "$dist/${packages[0]}" -d "$unpacked/win64-zip"
7z x -y -o"$unpacked/win64-setup" "$dist/${packages[1]}" >/dev/null
unzip -q "$dist/${packages[2]}" -d "$unpacked/web-zip"
dpkg-deb --raw-extract "$dist/${packages[3]}" "$unpacked/deb"
grep_args=()
for path in "${paths[@]}"; do
    grep_args+=(-e "$path")
done
mapfile -t found < <(grep -rlaF "${grep_args[@]}" "$unpacked" || true)
if [ ${#found[@]} -gt 0 ]; then
    for file in "${found[@]}"; do
        echo "== ${file#"$unpacked"/}"
        strings -a "$file" | grep -F "${grep_args[@]}" | head -n 10
    done
    fail "the packages name folders of the build machine (above)"
fi
printf '  none of %s\n' "${paths[@]}"
echo
echo "The four packages are the same bytes from both copies and name no build folder."
