#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# arm64 build check: cross-compiles the calculation core, skarvel-calc and
# their tests for 64-bit ARM Linux with Debian's aarch64 GCC (the extended
# format in software, as arm64 has no x87 unit), runs the tests under
# qemu-user, and holds skarvel-calc's output against the x86 build's byte for
# byte: every golden input file, and random realistic screws
# (scripts/lib/random_screws.py) in the display format and as plain numbers.
# Then makes the arm64 Debian package of skarvel-calc, checks its control data
# and contents (and lintian's verdict), unpacks it and runs the packed program
# under qemu.
#
#   SKARVEL_WERROR=ON|OFF        treat warnings as errors (default ON)
#   SKARVEL_ARM64_BUILD_DIR      build directory (default build-arm64)
#   SKARVEL_AARCH64_DEPS_DIR     the libraries built for arm64, shared by every
#                                arm64 build (default build-deps-aarch64)
#   SKARVEL_HOST_CALC            the x86 skarvel-calc to compare with (CI passes
#                                its test build's); built in <build
#                                directory>/host when not given
#   SKARVEL_SCREW_SEED           seed of the random screws (default 1)
#   SKARVEL_SCREW_COUNT          number of random screws (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make dpkg-dev pkg-config python3
    g++ libcli11-dev googletest zlib1g-dev libminizip-dev libexpat1-dev libxlsxwriter-dev
    libgmp-dev libmpfr-dev
    g++-aarch64-linux-gnu qemu-user
    lintian file python3-debian
)

. scripts/lib/packages.sh
. scripts/lib/steps.sh
. scripts/lib/windows.sh
. scripts/lib/cross-deps.sh
. scripts/lib/compare-calc.sh
ensure_packages "${packages[@]}"

build_dir="${SKARVEL_ARM64_BUILD_DIR:-build-arm64}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"
seed="${SKARVEL_SCREW_SEED:-1}"
count="${SKARVEL_SCREW_COUNT:-100000}"
sysroot=/usr/aarch64-linux-gnu

step "Dependencies for arm64"
cross_deps aarch64 "${cross_calc_libraries[@]}" gconv

step "Cross build"
cmake -S . -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
    -DSKARVEL_CROSS_PREFIX="$cross_prefix" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSKARVEL_BUILD_GUI=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF -DSKARVEL_BUILD_TESTS=ON \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
# Software is what the build picks by itself where long double is no x87
# format; a cache that says otherwise would be a different build.
extended=$(sed -n 's/^SKARVEL_EXTENDED:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[ "$extended" = software ] || fail "the arm64 build computes the extended format in '$extended'"
cmake --build "$build_dir" -j2 --target skarvel-calc calc_tests cli_tests cli_text_tests xlsx_tests \
    cli_output_tests
# MPFR with mini-gmp inside it, and no GMP library: what the prefix holds
# (scripts/lib/cross-deps.sh), and so what the programs link.
for program in cli/CMakeFiles/skarvel-calc tests/calc/CMakeFiles/calc_tests; do
    link="$build_dir/$program.dir/link.txt"
    grep -qF "$cross_prefix/lib/libmpfr.a" "$link" || fail "$link links no MPFR of the prefix"
    ! grep -Eq -- '-lgmp|libgmp' "$link" || fail "$link links a GMP library"
done

calc="$build_dir/cli/skarvel-calc"
file "$calc" | grep -q 'ARM aarch64' || fail "$calc is no arm64 program"
# The emulator as the tests run it: the sysroot's loader and libraries, the
# prefix's iconv converters.
arm64() {
    qemu-aarch64 -L "$sysroot" -E GCONV_PATH="$cross_prefix/lib/gconv" "$@"
}

step "Core and skarvel-calc tests under qemu"
# One qemu process per test program, all its cases in it; GoogleTest's reports
# give the count of cases and name any that failed.
results="$build_dir/test-results"
rm -rf "$results"
mkdir -p "$results"
for tests in calc cli; do
    GTEST_OUTPUT="xml:$results/" ctest --test-dir "$build_dir/tests/$tests" --output-on-failure -j2
done
python3 scripts/lib/gtest_report.py "$results"

step "skarvel-calc: arm64 against x86"
host_calc=$(realpath "$(host_skarvel_calc "$build_dir/host")")
echo "x86 build: $host_calc"
arm64_calc() {
    arm64 "$calc" "$@"
}
compare_calc_begin "$build_dir/compare" x86 "$host_calc" arm64 arm64_calc
compare_calc_screws "$seed" "$count"
compare_calc_end

step "arm64 Debian package of skarvel-calc"
# What the package holds, not the tests and benchmarks that "all" would add.
cmake --build "$build_dir" -j2 --target skarvel-calc skarvel_install_data
rm -f "$build_dir"/skarvel-calc_*.deb
# The library dependencies, as dpkg-shlibdeps finds them in the cross
# compiler's sysroot: its packages name the arm64 ones either as
# "libc6:arm64" or as "libgcc-s1-arm64-cross", which an arm64 machine knows
# as libc6 and libgcc-s1.
shlibs_dir="$build_dir/shlibdeps"
rm -rf "$shlibs_dir"
mkdir -p "$shlibs_dir/debian"
printf 'Source: skarvel\n\nPackage: skarvel-calc\nArchitecture: arm64\n' \
    >"$shlibs_dir/debian/control"
depends=$(cd "$shlibs_dir" && DEB_HOST_ARCH=arm64 dpkg-shlibdeps -O -l"$sysroot/lib" "$calc" \
    2>/dev/null | sed -n 's/^shlibs:Depends=//p' | sed -e 's/:arm64//g' -e 's/-arm64-cross//g')
[ -n "$depends" ] || fail "dpkg-shlibdeps found no library dependencies of $calc"
(cd "$build_dir" && cpack -G DEB -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF \
    -D CPACK_DEBIAN_PACKAGE_DEPENDS="$depends")
shopt -s nullglob
debs=("$build_dir"/skarvel-calc_*_arm64.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one skarvel-calc_*_arm64.deb, found ${#debs[@]}"
deb=${debs[0]}
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = skarvel-calc ] || fail "package name is '$(field Package)'"
[ "$(field Architecture)" = arm64 ] || fail "package architecture is '$(field Architecture)'"
depends=$(field Depends)
for library in libc6 libstdc++6; do
    case ", $depends," in
    *", $library "* | *", $library,"*) ;;
    *) fail "Depends lacks $library: $depends" ;;
    esac
done
[[ "$depends" != *:* ]] || fail "Depends names an architecture: $depends"
# The program and its manual page, and Debian's documents, nothing else.
expected_files="./usr/bin/skarvel-calc
./usr/share/doc/skarvel-calc/changelog.gz
./usr/share/doc/skarvel-calc/copyright
./usr/share/man/man1/skarvel-calc.1.gz"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected_files" ] || fail "the package holds other files:"$'\n'"$files"
# The package links MPFR (with GMP's mini-gmp inside it) and the workbook
# libraries statically (built here from Debian's sources; Debian's own arm64
# libraries are not installed on an amd64 machine), which lintian reports as
# embedded libraries. Every other error fails the check.
lintian_log="$build_dir/lintian.log"
lintian --no-tag-display-limit "$deb" | tee "$lintian_log" || true
! grep '^E: ' "$lintian_log" | grep -v ': embedded-library ' || fail "lintian reports errors"

step "The packed skarvel-calc under qemu"
# An arm64 package does not install on this machine: its files are unpacked
# and the program run from there.
unpacked="$build_dir/unpacked"
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
file "$unpacked/usr/bin/skarvel-calc" | grep -q 'ARM aarch64, .*stripped' ||
    fail "the packed program is no stripped arm64 program"
# Its copyright file holds a paragraph for each library the program compiles
# in (the prefix's, statically), as its link command shows them.
/usr/bin/python3 scripts/lib/notices.py check "$unpacked/usr/share/doc/skarvel-calc/copyright" \
    "$build_dir/cli/CMakeFiles/skarvel-calc.dir/link.txt" ||
    fail "the package's copyright file lacks the notice of a library skarvel-calc links"
arm64 "$unpacked/usr/bin/skarvel-calc" 1300 40 41.75 10 3000 >"$compare_dir/packed.out"
"$host_calc" 1300 40 41.75 10 3000 >"$compare_dir/packed.x86.out"
cmp "$compare_dir/packed.x86.out" "$compare_dir/packed.out" ||
    fail "the packed program prints other text than the x86 build"
cat "$compare_dir/packed.out"

echo
echo "arm64 build check passed: $(basename "$deb")"
