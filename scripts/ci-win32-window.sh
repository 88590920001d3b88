#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows window: cross-builds skarvel.exe and the window tests with
# MinGW-w64 (the native Win32 backend, libjpeg-turbo built from Debian's source
# package), checks that the program needs no DLL beyond Windows' own and how
# large it is, and runs the window tests under wine on a virtual X display:
# the window in Chinese and in English, and skarvel.exe started on a system
# set to English and to Chinese (wine takes the user's language from LANG and
# LC_ALL).
# scripts/build-windows.sh makes the packages from this build when
# SKARVEL_WIN32_BUILD_DIR names it (as .ci/run does).
#
#   SKARVEL_WERROR=ON|OFF          treat warnings as errors (default ON)
#   SKARVEL_WIN32_BUILD_DIR        build directory (default build-win32)
#   SKARVEL_MINGW_DEPS_DIR         the libraries built for MinGW-w64, shared
#                                  with the other Windows builds (default
#                                  build-deps-mingw)
set -euo pipefail
cd "$(dirname "$0")/.."
src_dir="$PWD"

packages=(
    cmake make dpkg-dev pkg-config
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    googletest libcli11-dev python3-debian
    wine wine64 fonts-wine
    xvfb xauth fonts-wqy-microhei python3-fonttools locales
)
. scripts/lib/packages.sh
. scripts/lib/steps.sh
ensure_packages "${packages[@]}"
. scripts/lib/mingw-deps.sh
. scripts/lib/wine-window.sh
. scripts/lib/windows.sh

build_dir="${SKARVEL_WIN32_BUILD_DIR:-build-win32}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"

step "Dependencies for MinGW-w64"
mingw_deps "$src_dir/cmake/mingw-w64-x86_64.cmake" libjpeg-turbo googletest cli11 zlib minizip expat libxlsxwriter

step "Wine"
# The build lists no tests under wine (each test program is one ctest test)
# and needs no display; the tests get one of their own per pass.
unset DISPLAY WAYLAND_DISPLAY
# A system set to English unless a pass says otherwise.
ensure_locale en_US.UTF-8
ensure_locale zh_CN.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE SKARVEL_LANG
export LANG=en_US.UTF-8
export SKARVEL_WINE_TEMPLATE="${SKARVEL_WINE_TEMPLATE:-$build_dir/wineprefix-template}"
# Both templates now, before the passes that copy them run side by side.
wine_window_template "$SKARVEL_WINE_TEMPLATE"
wine_window_template "$SKARVEL_WINE_TEMPLATE-windows-fonts" windows-fonts

step "Cross build"
windows_configure "$build_dir" "$mingw_prefix" -DSKARVEL_BUILD_TESTS=ON >/dev/null
# The window's test programs (the core's tests run in scripts/ci-windows.sh),
# and the empty window that scripts/bench-win32-startup.sh times skarvel.exe
# against, so that it keeps building.
test_targets=(skarvel window_scenarios_test window_layout_test web_address_test
    window_error_handling_test window_model_test window_texts_test win32_backend_test
    win32_program_test win32_empty_window)
cmake --build "$build_dir" -j2 --target "${test_targets[@]}"

exe="$build_dir/skarvel.exe"
step "skarvel.exe: DLLs and size"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
echo "$dlls" | sed 's/^/  needs /'
# Windows' own DLLs only (msvcrt.dll is part of every Windows since 2000).
allowed='^(kernel32|user32|gdi32|comctl32|shell32|advapi32|msvcrt|ole32|oleaut32|version|uxtheme|shlwapi)\.dll$'
if echo "$dlls" | grep -vE "$allowed"; then
    echo "error: skarvel.exe needs a DLL that Windows does not ship (above)" >&2
    exit 1
fi
x86_64-w64-mingw32-strip -o "$build_dir/skarvel-stripped.exe" "$exe"
size=$(stat -c %s "$build_dir/skarvel-stripped.exe")
awk -v s="$size" 'BEGIN { printf "  stripped size: %d bytes (%.2f MB)\n", s, s / 1048576 }'
limit=$((3 * 1024 * 1024 / 2))
if [ "$size" -gt "$limit" ]; then
    echo "error: stripped skarvel.exe is larger than 1.5 MB" >&2
    exit 1
fi

# Runs one pass of the window tests: its own wine prefix, X display and wine
# server, so that passes run side by side without taking each other's focus;
# the tests of a pass run one after another on its display. Arguments: the
# pass's name, the prefix (and windows-fonts for a prefix without this
# machine's fonts), the resolution, then ctest runs, each "<ctest arguments
# that pick the programs>[ | <GTEST_FILTER>]"; the environment of the pass is
# the caller's. Its output goes to <build>/test-results/<name>.log, the count
# of its cases (from GoogleTest's reports) to <name>.cases.
window_pass() {
    local name=$1 prefix=$2 fonts=$3 dpi=$4
    shift 4
    local xml="$logs/$name" status=0 run selection filter
    trap wine_window_stop EXIT
    rm -rf "$xml"
    mkdir -p "$xml"
    {
        wine_window_prefix "$prefix" "$fonts" &&
            wine_window_dpi "$dpi" &&
            wine_window_display &&
            wine_window_server || return 1
        # GoogleTest writes a report per program into the folder (one name
        # per run of a program), which wine sees as a Windows path.
        GTEST_OUTPUT="xml:$(winepath -w "$xml")\\" || return 1
        export GTEST_OUTPUT
        for run in "$@"; do
            selection=${run%% | *}
            filter='*'
            [ "$selection" = "$run" ] || filter=${run#* | }
            # shellcheck disable=SC2086 # the selection is ctest's words
            GTEST_FILTER="$filter" ctest --test-dir "$build_dir" $selection \
                --output-on-failure --timeout 1200 || status=1
        done
        wine_window_stop
        python3 scripts/lib/gtest_report.py "$xml" >"$logs/$name.cases" || status=1
        return "$status"
    } >"$logs/$name.log" 2>&1
}

step "Window tests under wine: the passes side by side"
# The random sessions drive the real window through SendInput, which under
# wine takes some tens of milliseconds an action; the seeds keep their number,
# the sessions are shorter than on Linux (SKARVEL_MODEL_ACTIONS overrides).
# Most of that time is spent waiting for the window, so their seeds are shared
# out among passes of their own (GoogleTest's shards), side by side.
export SKARVEL_MODEL_ACTIONS="${SKARVEL_MODEL_ACTIONS:-400}"
model_shards="${SKARVEL_MODEL_SHARDS:-4}"
logs="$build_dir/test-results"
mkdir -p "$logs"
pass_names=()
pass_titles=()
pids=()
start_pass() {
    pass_names+=("$1")
    pass_titles+=("$2")
    shift 2
    (window_pass "$@") &
    pids+=($!)
}
# The whole window on a system set to English, at 96 dpi.
SKARVEL_TEST_SYSTEM_LANGUAGE=en start_pass english "all window tests but the random sessions, a system set to English" \
    english "$build_dir/wineprefix" "" 96 '-R ^window\. -E _model_test$'
for ((shard = 0; shard < model_shards; shard++)); do
    SKARVEL_TEST_SYSTEM_LANGUAGE=en GTEST_TOTAL_SHARDS=$model_shards GTEST_SHARD_INDEX=$shard \
        start_pass "model-$shard" \
        "the random sessions, part $((shard + 1)) of $model_shards, a system set to English" \
        "model-$shard" "$build_dir/wineprefix-model-$shard" "" 96 \
        '-R ^window\.(en\.)?window_model_test$'
done
# The running program on a system set to Simplified Chinese.
LC_ALL=zh_CN.UTF-8 SKARVEL_TEST_SYSTEM_LANGUAGE=zh start_pass chinese-system \
    "skarvel.exe on a system set to Simplified Chinese" \
    chinese-system "$build_dir/wineprefix-chinese" "" 96 \
    '-R ^window\.win32\.win32_program_test$ | RunningProgram.*:Starts/ProgramLanguage.*'
# Above 96 dpi, in prefixes of their own set to 150 % and 200 %, as most
# Windows laptops run: the whole layout is scaled, the layout still reads back
# in 96-dpi units, and the backend's tests check the resolution they run at
# (SKARVEL_TEST_DPI). These prefixes have no font of this machine: their only
# Chinese font is named as Windows names it (SKARVEL_TEST_CHINESE_FACE), with
# no font linked to it, so the captions and the table's headers show as
# glyphs only in the font the window asks Windows for.
for dpi in 144 192; do
    SKARVEL_TEST_DPI=$dpi SKARVEL_TEST_CHINESE_FACE="Microsoft YaHei" start_pass "dpi-$dpi" \
        "at $dpi dpi, with Windows' Chinese font only" \
        "dpi-$dpi" "$build_dir/wineprefix-windows-fonts-$dpi" windows-fonts "$dpi" \
        '-R ^window\.(en\.)?win32\.' \
        '-R ^window\.window_layout_test$ | Form1/LayoutConformance.*:WindowLayout.*'
done
failed=0
for i in "${!pids[@]}"; do
    status=0
    wait "${pids[i]}" || status=$?
    step "Window tests under wine: ${pass_titles[i]}"
    cat "$logs/${pass_names[i]}.log"
    if [ "$status" -ne 0 ]; then
        echo "error: the pass ${pass_names[i]} failed (exit status $status)" >&2
        failed=1
    fi
done
echo
echo "Window test passes (cases from GoogleTest's reports):"
for i in "${!pass_names[@]}"; do
    printf '  %-15s %s\n' "${pass_names[i]}" \
        "$(tail -n1 "$logs/${pass_names[i]}.cases" 2>/dev/null || echo "no report")"
done
[ "$failed" -eq 0 ] || fail "a pass of the window tests failed (above)"

echo
echo "Windows window check passed."
