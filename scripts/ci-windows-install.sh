#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows setup program check: builds the Windows packages (build-windows.sh),
# installs the setup program silently (/S) into a fresh, headless wine prefix,
# checks the installed files, the Start-menu entries and the uninstall entry
# in the registry, runs the installed skarvel-calc.exe on the default screw
# against the Linux build, then uninstalls silently and checks that nothing
# is left.
#
#   SKARVEL_WERROR=ON|OFF       treat warnings as errors (default ON)
#   SKARVEL_WIN64_BUILD_DIR     build directory (default build-win64)
#   SKARVEL_HOST_CALC           a Linux skarvel-calc to compare with (built
#                               in <build directory>/host when not given)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-windows.sh

packages=(cmake make g++ libcli11-dev wine wine64)
. scripts/lib/packages.sh
. scripts/lib/windows.sh
ensure_packages "${packages[@]}"

step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "error: $*" >&2
    exit 1
}

build_dir="$(cd "${SKARVEL_WIN64_BUILD_DIR:-build-win64}" && pwd)"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
setup="$PWD/dist/skarvel-$version-win64-setup.exe"
[ -f "$setup" ] || fail "no $setup"
# What the setup program must install: the files build-windows.sh took from
# the install manifest, and its uninstaller.
mapfile -t shipped <"$build_dir/shipped-files.txt"
has_window=0
for f in "${shipped[@]}"; do
    [ "$f" = skarvel.exe ] && has_window=1
done

host_calc=$(host_skarvel_calc "$build_dir/host")

step "A fresh wine prefix"
use_wine_prefix "$build_dir/wineprefix-install"
wine=$(command -v wine || command -v wine64)
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
started=$(date +%s.%N)
# One server for all the programs below, instead of one per program.
wineserver -p
cleanup() { wineserver -k 2>/dev/null || true; }
trap cleanup EXIT
"$wine" wineboot --init >/dev/null 2>&1 || true
echo "created in $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s"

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
wanted_shortcuts="Uninstall.lnk"
if [ "$has_window" -eq 1 ]; then
    wanted_shortcuts=$(printf '%s\n' Skarvel.lnk Uninstall.lnk | sort)
fi
[ "$shortcuts" = "$wanted_shortcuts" ] ||
    fail "the Start-menu folder Skarvel holds '$shortcuts', not '$wanted_shortcuts'"
if [ "$has_window" -eq 1 ]; then
    # A shell link stores its target's path in UTF-16 (and in ANSI).
    strings -e l "$start_menu/Skarvel.lnk" | grep -qi 'Program Files\\Skarvel\\skarvel\.exe' ||
        strings "$start_menu/Skarvel.lnk" | grep -qi 'Program Files\\Skarvel\\skarvel\.exe' ||
        fail "Skarvel.lnk does not point at C:\\Program Files\\Skarvel\\skarvel.exe"
fi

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
