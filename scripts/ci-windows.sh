#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows build check: cross-compiles the calculation core, skarvel-calc and the
# core tests with Debian's MinGW-w64 GCC, runs them under wine, and checks that
# skarvel-calc prints byte for byte what the Linux build prints (line ends
# aside) for the default screw and for a batch of screws that exercise the
# number reading, rounding and failure paths, and reads skarvel-calc.exe's
# icon and version information back. The Windows program runs with a Western
# ANSI code page (1252, checked) and must still open files named in Chinese,
# read text in the system's code page when it is not UTF-8, read and write
# workbooks, and write redirected output as the same UTF-8 bytes as the Linux
# one. The Windows packages (the window included) come from
# scripts/build-windows.sh; scripts/ci-windows-install.sh tests them.
#
#   SKARVEL_WERROR=ON|OFF          treat warnings as errors (default ON)
#   SKARVEL_WIN32_BUILD_DIR        build directory, shared with the window's
#                                  check and the packages (default build-win32)
#   SKARVEL_MINGW_DEPS_DIR         the libraries built for MinGW-w64, shared
#                                  with the other Windows builds (default
#                                  build-deps-mingw)
#   SKARVEL_HOST_CALC              the Linux skarvel-calc to compare with (CI
#                                  passes its test build's); built in
#                                  <build directory>/host when not given
set -euo pipefail
cd "$(dirname "$0")/.."
src_dir="$PWD"

packages=(
    cmake make dpkg-dev pkg-config
    g++ libcli11-dev libminizip-dev zlib1g-dev libexpat1-dev libxlsxwriter-dev
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    googletest python3-debian
    wine wine64 fonts-wqy-microhei
)

. scripts/lib/packages.sh
. scripts/lib/steps.sh
. scripts/lib/windows.sh
. scripts/lib/mingw-deps.sh
. scripts/lib/wine-window.sh
ensure_packages "${packages[@]}"

# The build that ships: the window's build (scripts/ci-win32-window.sh tests
# the window in it, scripts/build-windows.sh packs it), so the programs tested
# here are the ones in the packages.
build_dir="${SKARVEL_WIN32_BUILD_DIR:-build-win32}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"
toolchain="$src_dir/cmake/mingw-w64-x86_64.cmake"
jobs=2

# Headless: these programs open no window.
unset DISPLAY WAYLAND_DISPLAY
export SKARVEL_WINE_TEMPLATE="${SKARVEL_WINE_TEMPLATE:-$build_dir/wineprefix-template}"
wine_window_prefix "$build_dir/wineprefix-headless"
wine=$WINE

# Debian's libgtest-dev is built for Linux; GoogleTest for Windows is built
# from the sources the googletest package ships.
step "Dependencies for MinGW-w64"
mingw_deps "$toolchain" libjpeg-turbo googletest cli11 zlib minizip expat libxlsxwriter

step "Cross build"
windows_configure "$build_dir" "$mingw_prefix" -DSKARVEL_BUILD_TESTS=ON
# With the two small programs that look at what Windows sees
# (tests/install/win32): the code page and the version information.
cmake --build "$build_dir" -j"$jobs" --target skarvel-calc calc_tests cli_text_tests xlsx_tests \
    cli_output_tests win32_code_page win32_version_info win32_ctrl_event

calc_exe="$build_dir/cli/skarvel-calc.exe"
tests_exe="$build_dir/tests/calc/calc_tests.exe"
text_tests_exe="$build_dir/tests/cli/cli_text_tests.exe"
xlsx_tests_exe="$build_dir/tests/cli/xlsx_tests.exe"
output_tests_exe="$build_dir/tests/cli/cli_output_tests.exe"
ctrl_event_exe="$build_dir/tests/install/win32/win32_ctrl_event.exe"
code_page_exe="$build_dir/tests/install/win32/win32_code_page.exe"
version_info_exe="$build_dir/tests/install/win32/win32_version_info.exe"
for f in "$calc_exe" "$tests_exe" "$text_tests_exe" "$xlsx_tests_exe" "$output_tests_exe"; do
    # Statically linked: the programs must not need MinGW's DLLs at run time.
    if x86_64-w64-mingw32-objdump -p "$f" | grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
        echo "error: $f depends on a MinGW runtime DLL" >&2
        exit 1
    fi
done

# Wine takes its ANSI code page from the locale named in the environment: the
# C locale gives Western Europe's 1252, where a Chinese file name has no
# bytes, and its UTF-8 form hands the arguments over from Linux unchanged.
western() { LANG=C.UTF-8 LC_ALL=C.UTF-8 "$wine" "$@"; }

step "Core tests under wine"
"$wine" "$tests_exe" --gtest_brief=1

step "skarvel-calc text decoding tests under wine"
western "$text_tests_exe" --gtest_brief=1

step "The ANSI code page the comparisons run with"
acp=$(western "$code_page_exe" | tr -d '\r')
echo "$acp"
if [ "${acp%%,*}" != "ANSI code page 1252" ]; then
    echo "error: the Windows program does not run with the Western ANSI code page 1252" >&2
    exit 1
fi

step "Workbook tests under wine"
"$wine" "$xlsx_tests_exe" --gtest_brief=1

step "skarvel-calc's --output file under wine"
"$wine" "$output_tests_exe" --gtest_brief=1
output_dir="$build_dir/output-check"
rm -rf "$output_dir"
mkdir -p "$output_dir/sub"
cp "$calc_exe" tests/cli/xlsx/openpyxl.xlsx "$output_dir/"
mv "$output_dir/openpyxl.xlsx" "$output_dir/Bom.xlsx"
output_failures=0
# The input under other spellings: refused with exit status 2, the input kept.
absolute=$(winepath -w "$output_dir/Bom.xlsx" | tr -d '\r')
for spelling in 'BOM.XLSX' '.\Bom.xlsx' 'sub\..\bom.xlsx' "${absolute//\\//}"; do
    status=0
    (cd "$output_dir" && western ./skarvel-calc.exe check Bom.xlsx -o "$spelling") \
        >/dev/null 2>"$output_dir/same.err" || status=$?
    if [ "$status" -ne 2 ] || ! grep -q "is the same file as the input 'Bom.xlsx'" "$output_dir/same.err" ||
        ! cmp -s tests/cli/xlsx/openpyxl.xlsx "$output_dir/Bom.xlsx"; then
        echo "FAIL -o $spelling: exit status $status, $(tr -d '\r' <"$output_dir/same.err")"
        output_failures=$((output_failures + 1))
    else
        echo "ok   -o $spelling is the input: refused"
    fi
done
# A CSV --output file starts with a byte order mark whatever the input, so
# that Excel reads it as UTF-8; --no-bom leaves it out. A folder that is not
# there is the program's own line, never the workbook library's.
printf 'L,D,dp,Ph,Fa0\n1300,40,41.75,10,3000\n' >"$output_dir/plain.csv"
for run in 'mark:' 'none:--no-bom'; do
    want=${run%%:*}
    flags=()
    [ -z "${run#*:}" ] || flags=("${run#*:}")
    status=0
    (cd "$output_dir" && western ./skarvel-calc.exe check plain.csv -o marked.csv "${flags[@]}") \
        >/dev/null 2>"$output_dir/bom.err" || status=$?
    got=none
    [ "$(head -c 3 "$output_dir/marked.csv" | od -An -tx1 | tr -d ' ')" != efbbbf ] || got=mark
    if [ "$status" -ne 0 ] || [ "$got" != "$want" ]; then
        echo "FAIL -o marked.csv ${flags[*]}: exit status $status, byte order mark: $got"
        output_failures=$((output_failures + 1))
    else
        echo "ok   -o marked.csv ${flags[*]}: byte order mark: $got"
    fi
done
for target in 'nowhere\results.csv' 'nowhere/results.xlsx'; do
    status=0
    (cd "$output_dir" && western ./skarvel-calc.exe check plain.csv -o "$target") \
        >/dev/null 2>"$output_dir/folder.err" || status=$?
    said=$(tr -d '\r' <"$output_dir/folder.err")
    if [ "$status" -ne 2 ] ||
        [ "$said" != "skarvel-calc: cannot write '$target': the folder 'nowhere' does not exist" ]; then
        echo "FAIL -o $target: exit status $status, $said"
        output_failures=$((output_failures + 1))
    else
        echo "ok   -o $target in a missing folder: $said"
    fi
done

# Ctrl+C while the output is written: the program ends as Windows ends it on
# Ctrl+C, the temporary file is gone and the earlier output is as it was.
# wine delivers console events only to a console it made for a terminal, so
# the probe runs on a pseudo-terminal (script); wine 8 refuses Ctrl+Break
# from GenerateConsoleCtrlEvent (error 6), and the handler does the same for
# every event, so Ctrl+C stands for both here.
awk 'BEGIN { print "Pos,L,D,dp,Ph,Fa0"; for (i = 0; i < 100000; i++) print i "," 1000 + i % 3000 ",40,41.75,10,3000" }' \
    >"$output_dir/big.csv"
# keep.xlsx twice: while the rows are collected, and once libxlsxwriter has
# the workbook file open in the temporary folder (--inside).
for run in keep.csv keep.xlsx keep.xlsx:--inside; do
    output=${run%%:*}
    inside=()
    [ "$run" = "$output" ] || inside=("${run#*:}")
    echo "old output" >"$output_dir/$output"
    status=0
    command=$(printf '%q ' "$wine" "$ctrl_event_exe" c "${inside[@]}" . "$output" \
        "skarvel-calc.exe check big.csv -o $output")
    (cd "$output_dir" && script -qec "$command" /dev/null) </dev/null >"$output_dir/ctrl.log" 2>&1 ||
        status=$?
    left=$(find "$output_dir" -name "$output.*.tmp" | wc -l)
    if [ "$status" -ne 0 ] || [ "$left" -ne 0 ] || [ "$(cat "$output_dir/$output")" != "old output" ]; then
        echo "FAIL Ctrl+C while writing $run: probe status $status, $left temporary file(s) left"
        # The console's cursor moves stand for blanks on the terminal.
        sed -e 's/\x1b\[[0-9]*C/ /g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$output_dir/ctrl.log" |
            tr -d '\r' | tail -n 5
        output_failures=$((output_failures + 1))
    else
        echo "ok   Ctrl+C while writing $run: nothing left, the old output kept"
    fi
done
if [ "$output_failures" -ne 0 ]; then
    echo "error: $output_failures check(s) of skarvel-calc's --output file failed" >&2
    exit 1
fi

step "skarvel-calc: Windows against Linux"
host_exe=$(realpath "$(host_skarvel_calc "$build_dir/host")")
echo "Linux build: $host_exe"

compare_dir="$build_dir/compare"
rm -rf "$compare_dir"
mkdir -p "$compare_dir"

# Runs both programs with the same arguments and standard input, in the
# comparison folder; their standard output (with Windows line ends turned into
# "\n"), standard error and exit status must agree. Arguments after "::" are
# the Linux program's own, in place of the shared ones (for what differs by
# design). When the Windows run disagrees, both differences are shown and the
# Windows program is run once more, to tell a fault of the program (it
# disagrees again) from a hiccup of wine on a busy machine (the second run
# agrees; reported as such, never hidden).
failures=0
wine_hiccups=0
compare() {
    local name=$1 input=$2
    shift 2
    local shared=() linux_args=()
    while [ $# -gt 0 ] && [ "$1" != "::" ]; do
        shared+=("$1")
        shift
    done
    if [ $# -gt 0 ]; then
        shift
        linux_args=("$@")
    else
        linux_args=("${shared[@]}")
    fi
    local linux_status=0
    (cd "$compare_dir" && "$host_exe" "${linux_args[@]}") <"$input" \
        >"$compare_dir/$name.linux.out" 2>"$compare_dir/$name.linux.err" || linux_status=$?
    local lines problem
    lines=$(wc -l <"$compare_dir/$name.linux.out")
    if [ "$lines" -eq 0 ] && [ ! -s "$compare_dir/$name.linux.err" ]; then
        echo "FAIL $name: no output at all"
        failures=$((failures + 1))
        return
    fi
    problem=$(compare_windows_run "$name" "$linux_status" "${shared[@]}")
    if [ -z "$problem" ]; then
        echo "ok   $name (exit status $linux_status, $lines lines)"
        return
    fi
    echo "DIFF $problem"
    show_differences "$name"
    local again
    again=$(compare_windows_run "$name" "$linux_status" "${shared[@]}")
    if [ -z "$again" ]; then
        echo "WARN $name: the first Windows run differed (above); run again, it agrees"
        wine_hiccups=$((wine_hiccups + 1))
    else
        echo "FAIL $again (twice)"
        show_differences "$name"
        failures=$((failures + 1))
    fi
}

# Runs the Windows program with the shared arguments; prints nothing when it
# agrees with the Linux run, else what differs.
compare_windows_run() {
    local name=$1 linux_status=$2 windows_status=0
    shift 2
    (cd "$compare_dir" && western "$calc_exe" "$@") <"$input" \
        >"$compare_dir/$name.windows.raw" 2>"$compare_dir/$name.windows.rawerr" ||
        windows_status=$?
    tr -d '\r' <"$compare_dir/$name.windows.raw" >"$compare_dir/$name.windows.out"
    tr -d '\r' <"$compare_dir/$name.windows.rawerr" >"$compare_dir/$name.windows.err"
    if [ "$linux_status" -ne "$windows_status" ]; then
        echo "$name: exit status $linux_status on Linux, $windows_status on Windows"
    elif ! cmp -s "$compare_dir/$name.linux.out" "$compare_dir/$name.windows.out" ||
        ! cmp -s "$compare_dir/$name.linux.err" "$compare_dir/$name.windows.err"; then
        echo "$name: output differs"
    fi
}

show_differences() {
    diff -u "$compare_dir/$1.linux.out" "$compare_dir/$1.windows.out" | head -n 40 || true
    diff -u "$compare_dir/$1.linux.err" "$compare_dir/$1.windows.err" | head -n 20 || true
}

# A batch of screws: realistic sizes crossed with texts that take the unusual
# paths of the number reading and display rules (exponents, spaces, signs,
# denormal and huge magnitudes, zero, non-numbers), picked by a fixed
# pseudo-random sequence so both programs see the same few thousand rows.
batch="$compare_dir/batch.csv"
awk 'BEGIN {
    nL = split("1300|4000|4001|12000|250|800.5|1e3|  1300 |0|-1300|1E4000|2.5e-300|abc|1..2|3999.999999999999999|1.5e-4000", L, "|")
    nD = split("40|16|20|25|32|36|45|50|63|80|0.5|1e-4950|-40|0|4e1", D, "|")
    nB = split("41.75|16.75|20.5|26|33.5|38|47|51.5|65|83|0.001|1e300|-41.75|0|.5", B, "|")
    nP = split("10|5|4|6|8|12|16|20|25|32|40|1e-9|-10|0|1.", P, "|")
    nF = split("3000|500|1000|1500|2000|2500|4500|6000|9000|12000|1|1e20|-3000|0|3e3|1.18e4932", F, "|")
    print "L,D,dp,Ph,Fa0"
    print "1300,40,41.75,10,3000"
    s = 12345
    for (i = 0; i < 3000; i++) {
        row = ""
        for (c = 0; c < 5; c++) {
            s = (s * 1103515245 + 12345) % 2147483648
            r = int(s / 65536)
            if (c == 0) v = L[1 + r % nL]
            else if (c == 1) v = D[1 + r % nD]
            else if (c == 2) v = B[1 + r % nB]
            else if (c == 3) v = P[1 + r % nP]
            else v = F[1 + r % nF]
            row = row (c ? "," : "") v
        }
        print row
    }
}' >"$batch"

# Realistic screws only, on a finer grid, for the digits of the bands.
grid="$compare_dir/grid.csv"
awk 'BEGIN {
    print "L,D,dp,Ph,Fa0"
    n = split("16 20 25 32 40 50 63 80 100", D, " ")
    for (i = 1; i <= n; i++)
        for (L = 100; L <= 6000; L += 350)
            for (ph = 4; ph <= 20; ph += 4)
                for (fa = 250; fa <= 12000; fa += 1375)
                    printf "%d,%s,%.2f,%d,%d\n", L, D[i], D[i] * 1.04 + 0.13, ph, fa
}' >"$grid"

: >"$compare_dir/empty"
compare default-screw "$compare_dir/empty" 1300 40 41.75 10 3000
compare small-screw "$compare_dir/empty" 250 16 16.75 5 500
compare not-a-number "$compare_dir/empty" 1300 40 4x 10 3000
compare too-few-values "$compare_dir/empty" 1300 40
compare version "$compare_dir/empty" --version
compare batch "$batch" --csv
compare grid "$grid" --csv

# Files named in Chinese, read and written on a Western Windows; the column
# names in the messages come out as the same UTF-8 bytes.
cp tests/cli/fixtures/zh-utf8.csv "$compare_dir/螺钉.csv"
compare chinese-file-name "$compare_dir/empty" check 螺钉.csv
compare chinese-output-name "$compare_dir/empty" check 螺钉.csv --numbers -o 结果.csv
mv "$compare_dir/结果.csv" "$compare_dir/chinese-output-name.windows.csv"
"$host_exe" check "$compare_dir/螺钉.csv" --numbers -o "$compare_dir/chinese-output-name.linux.csv" \
    2>/dev/null || true
# A CSV file written on Windows starts with a byte order mark, for Excel; the
# rest is the Linux program's bytes.
if [ "$(head -c 3 "$compare_dir/chinese-output-name.windows.csv" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
    ! cmp <(tail -c +4 "$compare_dir/chinese-output-name.windows.csv") \
        "$compare_dir/chinese-output-name.linux.csv"; then
    echo "FAIL chinese-output-name: the written files differ"
    failures=$((failures + 1))
fi
# Text that is not UTF-8 is read in the system's code page on Windows, as the
# Linux program reads it when told the encoding.
cp tests/cli/fixtures/de-1252.csv "$compare_dir/stueckliste.csv"
compare ansi-code-page "$compare_dir/empty" check stueckliste.csv --decimal-comma :: \
    check stueckliste.csv --decimal-comma --encoding windows-1252
# Workbooks: read by name and from a pipe, and written; the workbook written
# on Windows is read back by the Linux program, which must see what the
# Windows program saw.
cp tests/cli/xlsx/openpyxl.xlsx "$compare_dir/零件.xlsx"
compare workbook "$compare_dir/empty" check 零件.xlsx --class C3
compare workbook-pipe tests/cli/xlsx/libreoffice.xlsx --csv --numbers
compare workbook-written "$compare_dir/empty" check 零件.xlsx --numbers -o 结果.xlsx
"$host_exe" check "$compare_dir/结果.xlsx" >"$compare_dir/workbook-written.windows.csv" 2>&1 || true
"$host_exe" check "$compare_dir/零件.xlsx" --numbers -o "$compare_dir/结果-linux.xlsx" 2>/dev/null || true
"$host_exe" check "$compare_dir/结果-linux.xlsx" >"$compare_dir/workbook-written.linux.csv" 2>&1 || true
# The Windows build's libxlsxwriter prints each number in its shortest digits,
# Debian's in 16: the cells must hold the same values.
if ! /usr/bin/python3 scripts/lib/same_values.py "$compare_dir/workbook-written.linux.csv" \
    "$compare_dir/workbook-written.windows.csv"; then
    echo "FAIL workbook-written: the workbooks read back differ"
    failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
    echo "error: $failures comparison(s) of skarvel-calc failed" >&2
    exit 1
fi
if [ "$wine_hiccups" -ne 0 ]; then
    echo "note: $wine_hiccups comparison(s) agreed only when run a second time under wine"
fi

step "Windows resources of skarvel-calc.exe"
# The program carries resources/skarvel.rc.in configured for it: Windows reads
# its icon and version information back, under wine.
rc_dir="$build_dir/resources"
mkdir -p "$rc_dir"
"$wine" "$version_info_exe" "$calc_exe" file-version translation FileVersion ProductVersion \
    ProductName FileDescription OriginalFilename CompanyName LegalCopyright icon |
    tr -d '\r' >"$rc_dir/version-info.out"
# The version, as the build takes it from the project.
project_version=$(sed -n '/^project(Skarvel/,/)/s/^ *VERSION \([0-9.]*\).*/\1/p' "$src_dir/CMakeLists.txt")
cat >"$rc_dir/version-info.expected" <<EXPECTED
file version $project_version
translation 0804 936
FileVersion $project_version
ProductVersion $project_version
ProductName Skarvel
FileDescription Skarvel command-line calculator
OriginalFilename skarvel-calc.exe
CompanyName the Skarvel developers
LegalCopyright $(grep -m1 '^Copyright ' "$src_dir/LICENSE")
icon loaded
EXPECTED
if ! diff -u "$rc_dir/version-info.expected" "$rc_dir/version-info.out"; then
    echo "error: skarvel-calc.exe does not carry the expected icon and version information" >&2
    exit 1
fi
echo "ok   skarvel-calc.exe: icon and version information read back"

echo
echo "Windows build check passed."
