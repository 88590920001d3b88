#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows setup program check: builds the Windows packages (build-windows.sh),
# installs the setup program silently (/S) into a fresh wine prefix, checks
# the installed files, the Start-menu entries and the uninstall entry in the
# registry, runs the installed skarvel-calc.exe on the default screw against
# the Linux build, starts the installed skarvel.exe on a virtual X display
# and checks that its one window appears and stays, closes it, drives it from
# another process (the window tests' outside harness), then uninstalls
# silently and checks that nothing is left.
#
#   SKARVEL_WERROR=ON|OFF       treat warnings as errors (default ON)
#   SKARVEL_WIN32_BUILD_DIR     the packages' build, as for build-windows.sh
#   SKARVEL_WIN64_BUILD_DIR     (SKARVEL_WIN32_BUILD_DIR when set, otherwise
#                               SKARVEL_WIN64_BUILD_DIR, default build-win64)
#   SKARVEL_HOST_CALC           a Linux skarvel-calc to compare with (built
#                               in <build directory>/host when not given)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-windows.sh

packages=(
    cmake make g++ libcli11-dev binutils googletest dpkg-dev pkg-config
    libminizip-dev libexpat1-dev libxlsxwriter-dev
    wine wine64 fonts-wine
    xvfb xauth x11-utils fonts-wqy-microhei
)
. scripts/lib/packages.sh
. scripts/lib/windows.sh
. scripts/lib/wine-window.sh
. scripts/lib/mingw-deps.sh
ensure_packages "${packages[@]}"

step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "error: $*" >&2
    exit 1
}

build_dir="$(cd "$(windows_package_build_dir)" && pwd)"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
setup="$PWD/dist/skarvel-$version-win64-setup.exe"
[ -f "$setup" ] || fail "no $setup"
# What the setup program must install: the files build-windows.sh took from
# the install manifest, and its uninstaller.
mapfile -t shipped <"$build_dir/shipped-files.txt"

host_calc=$(host_skarvel_calc "$build_dir/host")

step "A fresh wine prefix and a virtual display"
# The prefix is set up for the window (Chinese glyphs linked in, windows not
# managed) and made without a display; the programs then run on Xvfb.
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$build_dir/wineprefix-install"
started=$(date +%s.%N)
wine_window_prefix "$build_dir/wineprefix-install"
wine=$WINE
echo "created in $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s"
trap wine_window_stop EXIT
wine_window_display
# One server for all the programs below, instead of one per program.
wine_window_server

drive_c="$WINEPREFIX/drive_c"
install_dir="$drive_c/Program Files/Skarvel"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Skarvel"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Skarvel'

step "Silent install"
"$wine" "$setup" /S
# The setup program returns once it has finished; its files must be there.
installed=$(cd "$install_dir" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${shipped[@]}" Uninstall.exe | sort)
echo "$installed"
if [ "$installed" != "$wanted" ]; then
    diff -u <(echo "$wanted") <(echo "$installed") || true
    fail "C:\\Program Files\\Skarvel does not hold exactly the expected files"
fi
for f in "${shipped[@]}"; do
    cmp -s "$install_dir/$f" "$build_dir/stage/$f" || fail "the installed $f differs from the built one"
done

shortcuts=$(cd "$start_menu" && find . -type f | sed 's|^\./||' | sort)
echo "Start menu: $(tr '\n' ' ' <<<"$shortcuts")"
wanted_shortcuts=$(printf '%s\n' Skarvel.lnk Uninstall.lnk | sort)
[ "$shortcuts" = "$wanted_shortcuts" ] ||
    fail "the Start-menu folder Skarvel holds '$shortcuts', not '$wanted_shortcuts'"
# A shell link stores its target's path in UTF-16 (and in ANSI).
strings -e l "$start_menu/Skarvel.lnk" | grep -qi 'Program Files\\Skarvel\\skarvel\.exe' ||
    strings "$start_menu/Skarvel.lnk" | grep -qi 'Program Files\\Skarvel\\skarvel\.exe' ||
    fail "Skarvel.lnk does not point at C:\\Program Files\\Skarvel\\skarvel.exe"

registry=$("$wine" reg query "$uninstall_key" | tr -d '\r')
echo "$registry"
registry_value() {
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$registry"
}
[ "$(registry_value DisplayName)" = "Skarvel" ] || fail "DisplayName is '$(registry_value DisplayName)'"
[ "$(registry_value DisplayVersion)" = "$version" ] ||
    fail "DisplayVersion is '$(registry_value DisplayVersion)'"
uninstall_string=$(registry_value UninstallString)
case "$uninstall_string" in
'"C:\Program Files\Skarvel\Uninstall.exe"' | 'C:\Program Files\Skarvel\Uninstall.exe') ;;
*) fail "UninstallString is '$uninstall_string'" ;;
esac

step "Installing over an installation"
# The setup program runs the installed version's uninstaller first (silently,
# under /S), which deletes the whole uninstall entry: a value added to the
# entry now must be gone afterwards, and one installation is left.
"$wine" reg add "$uninstall_key" /v LeftFromBefore /d 1 /f >/dev/null
"$wine" "$setup" /S
installed_again=$(cd "$install_dir" && find . -type f | sed 's|^\./||' | sort)
[ "$installed_again" = "$wanted" ] ||
    fail "after a second install C:\\Program Files\\Skarvel holds: $(tr '\n' ' ' <<<"$installed_again")"
[ "$("$wine" reg query "$uninstall_key" | tr -d '\r')" = "$registry" ] ||
    fail "a second install did not remove the first one's uninstall entry before writing its own"
echo "the first installation was removed; same files, same uninstall entry"

step "The installed skarvel-calc.exe against Linux"
windows_report=$("$wine" 'C:\Program Files\Skarvel\skarvel-calc.exe' 1300 40 41.75 10 3000 | tr -d '\r')
linux_report=$("$host_calc" 1300 40 41.75 10 3000)
echo "$windows_report"
if [ "$windows_report" != "$linux_report" ]; then
    diff -u <(echo "$linux_report") <(echo "$windows_report") || true
    fail "the installed skarvel-calc.exe prints other texts than the Linux build"
fi
grep -qF -- "865 N.mm" <<<"$windows_report" || fail "the default screw's torque is not 865 N.mm"
windows_version=$("$wine" 'C:\Program Files\Skarvel\skarvel-calc.exe' --version | tr -d '\r')
[ "$windows_version" = "skarvel-calc $version" ] || fail "--version prints '$windows_version'"

step "The installed skarvel.exe on a virtual display"
# A top-level window under wine is an X window with the window's title as its
# name (the controls inside it are not X windows).
title="SkarvelV1.0"
# Prints "<id> <width>x<height>" for every mapped top-level X window named
# like the program's window.
program_windows() {
    local id
    for id in $(xwininfo -root -children | awk -v name="\"$title\":" '$2 == name { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
            /Width:/ { w = $2 } /Height:/ { h = $2 } /Map State: IsViewable/ { mapped = 1 }
            END { if (mapped) printf "%s %sx%s\n", id, w, h }'
    done
}
"$wine" 'C:\Program Files\Skarvel\skarvel.exe' &
program=$!
# The window is created, then sized to its layout (892 x 335 inside its frame).
windows=""
for _ in $(seq 300); do
    kill -0 "$program" 2>/dev/null || fail "skarvel.exe ended before its window appeared"
    windows=$(program_windows)
    if [ -n "$windows" ] && awk '{ split($2, s, "x"); exit !(s[1] >= 892 && s[2] >= 335) }' <<<"$windows"; then
        break
    fi
    sleep 0.1
done
echo "$title: ${windows:-no window}"
[ -n "$windows" ] || fail "skarvel.exe shows no window named $title"
[ "$(wc -l <<<"$windows")" -eq 1 ] || fail "skarvel.exe shows more than one window named $title"
awk '{ split($2, s, "x"); exit !(s[1] >= 892 && s[2] >= 335) }' <<<"$windows" ||
    fail "the window $title is $(cut -d' ' -f2 <<<"$windows"), smaller than 892x335"
# It keeps running with its one window.
sleep 3
kill -0 "$program" 2>/dev/null || fail "skarvel.exe ended by itself"
[ "$(program_windows | cut -d' ' -f1)" = "$(cut -d' ' -f1 <<<"$windows")" ] ||
    fail "the window $title did not stay as it was: $(program_windows | tr '\n' ' ')"
# taskkill without /F asks the program's windows to close (WM_CLOSE); the
# program must end by itself, with status 0.
"$wine" taskkill /im skarvel.exe >/dev/null
status=timeout
for _ in $(seq 100); do
    if ! kill -0 "$program" 2>/dev/null; then
        status=0
        wait "$program" || status=$?
        break
    fi
    sleep 0.1
done
if [ "$status" != 0 ]; then
    kill "$program" 2>/dev/null || true
    fail "skarvel.exe did not end cleanly when its window was closed ($status)"
fi
[ -z "$(program_windows)" ] || fail "the window $title is still shown after the program ended"
echo "one window $title, still there after 3 s; closed with WM_CLOSE, exit status 0"

step "The installed skarvel.exe driven from another process"
# The window tests' outside harness (win32_program_test) against the installed
# program: layout, start-up texts, typing, picking and an error box, all read
# and sent with window messages from another process.
if [ -n "${SKARVEL_WIN32_BUILD_DIR:-}" ]; then
    harness_dir=$build_dir
else
    # The packages' own build has no tests: the harness gets a build of its own.
    harness_dir=$build_dir/harness
    mingw_deps "$PWD/cmake/mingw-w64-x86_64.cmake" libjpeg-turbo googletest cli11 zlib minizip expat libxlsxwriter
    windows_configure "$harness_dir" "$mingw_prefix" -DSKARVEL_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$harness_dir" -j2 --target win32_program_test >/dev/null
SKARVEL_PROGRAM='C:\Program Files\Skarvel\skarvel.exe' \
    "$wine" "$harness_dir/tests/window/win32/win32_program_test.exe" ||
    fail "the installed skarvel.exe does not behave as the window tests expect (above)"

step "Silent uninstall"
"$wine" 'C:\Program Files\Skarvel\Uninstall.exe' /S
# The uninstaller copies itself to the temporary folder and goes on from
# there after the first process has ended, so wait for its work.
for _ in $(seq 300); do
    [ ! -e "$install_dir" ] && [ ! -e "$start_menu" ] && break
    sleep 0.1
done
[ ! -e "$install_dir" ] || fail "left behind: $(find "$install_dir" | tr '\n' ' ')"
[ ! -e "$start_menu" ] || fail "left behind: $(find "$start_menu" | tr '\n' ' ')"
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the uninstall entry $uninstall_key is left behind"
fi
echo "program folder, Start-menu folder and uninstall entry removed"

echo
echo "Setup program check passed: $(basename "$setup")"
