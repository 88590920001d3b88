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
    googletest libcli11-dev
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
# The build lists the tests under wine without a display; the tests get one.
unset DISPLAY WAYLAND_DISPLAY
# A system set to English unless a run says otherwise.
ensure_locale en_US.UTF-8
ensure_locale zh_CN.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE SKARVEL_LANG
export LANG=en_US.UTF-8
wine_window_prefix "$build_dir/wineprefix"
trap wine_window_stop EXIT
wine_window_server

step "Cross build"
windows_configure "$build_dir" "$mingw_prefix" -DSKARVEL_BUILD_TESTS=ON >/dev/null
# The window's test programs (the core's tests run in scripts/ci-windows.sh),
# and the empty window that scripts/bench-win32-startup.sh times skarvel.exe
# against, so that it keeps building.
test_targets=(skarvel window_scenarios_test window_layout_test web_address_test
    window_error_handling_test window_model_test win32_backend_test win32_program_test
    win32_empty_window)
cmake --build "$build_dir" -j2 --target "${test_targets[@]}"

exe="$build_dir/skarvel.exe"
step "skarvel.exe: DLLs and size"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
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

step "Window tests under wine"
wine_window_display
# The random sessions drive the real window through SendInput, which under
# wine takes some tens of milliseconds an action; the seeds keep their number,
# the sessions are shorter than on Linux (SKARVEL_MODEL_ACTIONS overrides).
export SKARVEL_MODEL_ACTIONS="${SKARVEL_MODEL_ACTIONS:-400}"
SKARVEL_TEST_SYSTEM_LANGUAGE=en ctest --test-dir "$build_dir" -R '^window\.' \
    --output-on-failure --timeout 1200

step "skarvel.exe on a system set to Simplified Chinese"
LC_ALL=zh_CN.UTF-8 SKARVEL_TEST_SYSTEM_LANGUAGE=zh ctest --test-dir "$build_dir" \
    -R '^window\.win32\.(RunningProgram|Starts/ProgramLanguage)\.' --output-on-failure --timeout 1200

# Above 96 dpi, in prefixes of their own set to 150 % and 200 %, as most
# Windows laptops run: the whole layout is scaled, the layout still reads back
# in 96-dpi units, and the backend's tests check the resolution they run at
# (SKARVEL_TEST_DPI). These prefixes have no font of this machine: their only
# Chinese font is named as Windows names it (SKARVEL_TEST_CHINESE_FACE), with
# no font linked to it, so the captions and the table's headers show as
# glyphs only in the font the window asks Windows for.
for dpi in 144 192; do
    step "Window tests under wine at $dpi dpi, with Windows' Chinese font only"
    wineserver -k 2>/dev/null || true
    wine_window_prefix "$build_dir/wineprefix-windows-fonts-$dpi" windows-fonts
    wine_window_dpi "$dpi"
    wine_window_server
    SKARVEL_TEST_DPI=$dpi SKARVEL_TEST_CHINESE_FACE="Microsoft YaHei" ctest --test-dir "$build_dir" \
        -R '^window\.(en\.)?(win32\.|Form1/LayoutConformance\.|WindowLayout\.)' \
        --output-on-failure --timeout 1200
done

echo
echo "Windows window check passed."
