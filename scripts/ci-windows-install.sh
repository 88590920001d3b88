#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows setup program check: builds the Windows packages (build-windows.sh),
# installs the setup program page by page into a fresh wine prefix (the
# licence page, the finish page's check boxes, the desktop shortcut), installs
# it again silently (/S), checks the installed files, the Start-menu
# entries, the uninstall entry in the registry (its publisher) and the version
# information of the setup program and its uninstaller, the PATH option (off,
# on with /PATH, taken off again by the uninstaller, over a PATH longer than an
# NSIS string), cancels a setup program after it was told to uninstall the
# installed version (same version: a reinstall; older: "the old version") and
# finds the installation as it was, installs over a running
# Skarvel (which is closed) and over one that does not close (which stops the
# setup program and the uninstaller, changing nothing), runs the installed
# skarvel-calc.exe on the default screw against the Linux build, starts the
# installed skarvel.exe on a virtual X display and checks that its one window
# appears and stays, closes it, drives it from another process (the window
# tests' outside harness), then uninstalls silently while skarvel.exe runs and
# checks that nothing is left.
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
    cmake make g++ libcli11-dev binutils googletest dpkg-dev pkg-config python3-debian
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    libminizip-dev zlib1g-dev libexpat1-dev libxlsxwriter-dev
    wine wine64 fonts-wine
    xvfb xauth x11-utils fonts-wqy-microhei locales
)
. scripts/lib/packages.sh
. scripts/lib/steps.sh
. scripts/lib/windows.sh
. scripts/lib/wine-window.sh
. scripts/lib/mingw-deps.sh
ensure_packages "${packages[@]}"

build_dir="$(cd "$(windows_package_build_dir)" && pwd)"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
setup="$PWD/dist/skarvel-$version-win64-setup.exe"
[ -f "$setup" ] || fail "no $setup"
# What the setup program must install: the files build-windows.sh took from
# the install manifest, and its uninstaller.
mapfile -t shipped <"$build_dir/shipped-files.txt"

step "Notices"
# THIRD-PARTY-NOTICES.txt, which the zip and the setup program hold as
# installed (build-windows.sh compares them), has the notice of each library
# the two programs compile in, as their link commands show them.
/usr/bin/python3 scripts/lib/notices.py check "$build_dir/stage/THIRD-PARTY-NOTICES.txt" \
    "$build_dir/cli/CMakeFiles/skarvel-calc.dir/link.txt" "$build_dir/CMakeFiles/skarvel.dir/link.txt" ||
    fail "THIRD-PARTY-NOTICES.txt lacks the notice of a library the programs link"

host_calc=$(host_skarvel_calc "$build_dir/host")

step "Probes for wine"
# The small programs that look at the setup program as Windows shows it
# (tests/install/win32) are built with the tests: in the window's build when
# the packages come from it, otherwise in a build of their own beside the
# packages' build, which has no tests; the window tests' outside harness is
# built there too, further down.
if [ -n "${SKARVEL_WIN32_BUILD_DIR:-}" ]; then
    tests_build_dir=$build_dir
else
    tests_build_dir=$build_dir/harness
    mingw_deps "$PWD/cmake/mingw-w64-x86_64.cmake" libjpeg-turbo googletest cli11 zlib minizip expat libxlsxwriter
    windows_configure "$tests_build_dir" "$mingw_prefix" -DSKARVEL_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$tests_build_dir" -j2 --target win32_ui_driver win32_version_info win32_stand_in
probes="$tests_build_dir/tests/install/win32"

# Works a setup program's window as a user does, through window messages, in
# the shown window whose title starts with TITLE (waiting up to 30 s for it
# and for the control):
#   ui click TITLE ID          presses the wizard's button ID (1 Next, 2 Cancel)
#   ui text TITLE ID [TEXT]    prints the text of the shown control ID, after
#                              waiting until it is TEXT when given
#   ui checked TITLE ID        prints 1 when the check box ID is ticked, else 0
#   ui toggle TITLE ID         clicks the check box ID
ui() {
    "$wine" "$probes/win32_ui_driver.exe" "$@" | tr -d '\r'
}

# Every version number of the project's four, the names as the README's
# licence section gives them. The publisher is one name: the company of the
# programs, the setup program and the uninstaller, and the uninstall entry's
# Publisher.
nsis_version=$version
while ! grep -qE '^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' <<<"$nsis_version"; do
    nsis_version=$nsis_version.0
done
publisher="the Skarvel developers"
expected_version_info="file version $nsis_version
ProductName Skarvel
ProductVersion $version
FileVersion $version
CompanyName $publisher
LegalCopyright $publisher"
# Prints the version information of the Windows path $1 as Windows reads it
# (GetFileVersionInfo), as Explorer's Properties > Details does: the strings
# above, then the two that each program has of its own.
version_info() {
    "$wine" "$probes/win32_version_info.exe" "$1" file-version ProductName ProductVersion \
        FileVersion CompanyName LegalCopyright FileDescription OriginalFilename | tr -d '\r'
}

# A stand-in for a Skarvel that does not close (win32_stand_in): it holds the
# mutex by which the setup program and the uninstaller find a running Skarvel,
# named as the setup program's script names it, but has no window to close.
running_mutex=$(sed -n 's/^!define SKARVEL_RUNNING_MUTEX "\(.*\)"$/\1/p' \
    "$build_dir/cpack-nsis/windows-setup.nsh")
[ -n "$running_mutex" ] || fail "no SKARVEL_RUNNING_MUTEX in $build_dir/cpack-nsis/windows-setup.nsh"
stand_in_out="$build_dir/stand-in.out"

step "A fresh wine prefix and a virtual display"
# The prefix is set up for the window (Chinese glyphs linked in, windows not
# managed) and made without a display; the programs then run on Xvfb.
unset DISPLAY WAYLAND_DISPLAY
# Wine takes the user's language from the locale: the setup program speaks
# English below, and Simplified Chinese where a step sets LC_ALL=zh_CN.UTF-8.
ensure_locale en_US.UTF-8
ensure_locale zh_CN.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=en_US.UTF-8
rm -rf "$build_dir/wineprefix-install"
started=$(date +%s.%N)
wine_window_prefix "$build_dir/wineprefix-install"
wine=$WINE
echo "created in $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s"
trap wine_window_stop EXIT
wine_window_display
# One server for all the programs below, instead of one per program.
wine_window_server

# shellcheck disable=SC2031 # wine_window_prefix set it here; only a template's subshell changes it
drive_c="$WINEPREFIX/drive_c"
install_dir="$drive_c/Program Files/Skarvel"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Skarvel"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Skarvel'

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
# Waits up to 10 s for the process PID (a child of this shell) to end and
# sets ended_status to its exit status, or to "timeout".
wait_ended() {
    ended_status=timeout
    for _ in $(seq 100); do
        if ! kill -0 "$1" 2>/dev/null; then
            ended_status=0
            wait "$1" || ended_status=$?
            break
        fi
        sleep 0.1
    done
}
# Starts the installed skarvel.exe and returns once its window is shown; the
# process is $program.
start_skarvel() {
    "$wine" 'C:\Program Files\Skarvel\skarvel.exe' &
    program=$!
    for _ in $(seq 300); do
        kill -0 "$program" 2>/dev/null || fail "skarvel.exe ended before its window appeared"
        [ -n "$(program_windows)" ] && return 0
        sleep 0.1
    done
    fail "skarvel.exe shows no window named $title"
}
# What an installation consists of: the installed files with their checksums,
# the Start-menu folder, the uninstall entry and the vendor's registry key.
installation_state() {
    (cd "$drive_c" && find "Program Files/Skarvel" "${start_menu#"$drive_c/"}" -type f -exec md5sum {} + | sort)
    "$wine" reg query "$uninstall_key" 2>&1 | tr -d '\r' || true
    "$wine" reg query 'HKLM\Software\Skarvel' /s 2>&1 | tr -d '\r' || true
}

step "An interactive install"
# Page by page as a user goes: the licence page shows LICENSE; the finish page
# offers to run Skarvel (ticked) and a desktop shortcut (not ticked).
# Modern UI's controls: 1037 the page's title (1201 on the welcome page),
# 1000 the licence text, 1203 and 1204 the finish page's check boxes, and
# Skarvel's own 1205 below them (the PATH, not ticked).
# Every page's window title is "Skarvel Setup", without Modern UI's trailing
# space.
setup_titles=""
note_setup_title() {
    setup_titles+=$(xwininfo -root -children |
        sed -n 's/^ *0x[0-9a-f]* "\(Skarvel Setup[^"]*\)".*/\1|/p')
}
"$wine" "$setup" &
setup_pid=$!
ui text "Skarvel Setup" 1201 "Welcome to Skarvel Setup" >/dev/null
note_setup_title
ui click "Skarvel Setup" 1
ui text "Skarvel Setup" 1037 "License Agreement" >/dev/null
note_setup_title
licence_page=$(ui text "Skarvel Setup" 1000)
if [ "$licence_page" != "$(cat LICENSE)" ]; then
    diff -u LICENSE <(echo "$licence_page") || true
    fail "the licence page does not show LICENSE"
fi
echo "the licence page shows LICENSE: $(head -1 LICENSE)"
ui click "Skarvel Setup" 1
ui text "Skarvel Setup" 1037 "Choose Install Location" >/dev/null
note_setup_title
ui click "Skarvel Setup" 1
ui text "Skarvel Setup" 1037 "Choose Start Menu Folder" >/dev/null
note_setup_title
ui click "Skarvel Setup" 1
finish_page=$(for id in 1203 1204 1205; do
    printf '%s: %s\n' "$(ui text "Skarvel Setup" $id)" "$(ui checked "Skarvel Setup" $id)"
done)
echo "$finish_page"
note_setup_title
[ "$setup_titles" = "$(printf 'Skarvel Setup|%.0s' 1 2 3 4 5)" ] ||
    fail "the setup program's pages are titled '$setup_titles', not 'Skarvel Setup' each"
echo "every page titled 'Skarvel Setup'"
[ "$finish_page" = "$(printf '%s\n' '&Run Skarvel: 1' 'Create a desktop shortcut: 0' 'Add skarvel-calc to my PATH: 0')" ] ||
    fail "the finish page does not offer 'Run Skarvel' (ticked), a desktop shortcut and the PATH (not ticked)"
# The desktop shortcut, and Skarvel not started.
ui toggle "Skarvel Setup" 1204
ui toggle "Skarvel Setup" 1203
ui click "Skarvel Setup" 1
wait "$setup_pid" || fail "the setup program did not end with exit status 0"
desktop_shortcut="$drive_c/users/Public/Desktop/Skarvel.lnk"
[ -f "$desktop_shortcut" ] || fail "no desktop shortcut Skarvel.lnk"
strings -e l "$desktop_shortcut" | grep -qi 'Program Files\\Skarvel\\skarvel\.exe' ||
    strings "$desktop_shortcut" | grep -qi 'Program Files\\Skarvel\\skarvel\.exe' ||
    fail "the desktop shortcut does not point at C:\\Program Files\\Skarvel\\skarvel.exe"
sleep 2
[ -z "$(program_windows)" ] || fail "Skarvel was started although 'Run Skarvel' was not ticked"
# The user's PATH: wine makes none of its own, and the unticked box adds none.
user_path() {
    "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *[Pp][Aa][Tt][Hh] *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2/p'
}
[ -z "$(user_path)" ] || fail "the unticked PATH box left the user's PATH '$(user_path)'"
echo "installed with a desktop shortcut, Skarvel not started, no PATH"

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
# The third-party notices beside the README, when the build installs them.
notices_shortcut=()
if printf '%s\n' "${shipped[@]}" | grep -qx THIRD-PARTY-NOTICES.txt; then
    notices_shortcut=('Skarvel Third-Party Notices.lnk')
fi
wanted_shortcuts=$(printf '%s\n' Skarvel.lnk Uninstall.lnk 'Skarvel README.lnk' "${notices_shortcut[@]}" | sort)
[ "$shortcuts" = "$wanted_shortcuts" ] ||
    fail "the Start-menu folder Skarvel holds '$shortcuts', not '$wanted_shortcuts'"
# A shell link stores its target's path in UTF-16 (and in ANSI).
points_at() {
    local pattern="Program Files\\\\Skarvel\\\\${2//./\\.}"
    strings -e l "$start_menu/$1" | grep -qi "$pattern" ||
        strings "$start_menu/$1" | grep -qi "$pattern" ||
        fail "$1 does not point at C:\\Program Files\\Skarvel\\$2"
}
points_at Skarvel.lnk skarvel.exe
points_at 'Skarvel README.lnk' README.txt
[ ${#notices_shortcut[@]} = 0 ] || points_at "${notices_shortcut[0]}" THIRD-PARTY-NOTICES.txt
# The desktop shortcut is offered on the finish page, not ticked: a silent
# installation makes none.
[ ! -e "$drive_c/users/Public/Desktop/Skarvel.lnk" ] || fail "a silent install made a desktop shortcut"

registry=$("$wine" reg query "$uninstall_key" | tr -d '\r')
echo "$registry"
registry_value() {
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$registry"
}
[ "$(registry_value DisplayName)" = "Skarvel" ] || fail "DisplayName is '$(registry_value DisplayName)'"
[ "$(registry_value DisplayVersion)" = "$version" ] ||
    fail "DisplayVersion is '$(registry_value DisplayVersion)'"
[ "$(registry_value Publisher)" = "$publisher" ] ||
    fail "Publisher is '$(registry_value Publisher)', not '$publisher'"
uninstall_string=$(registry_value UninstallString)
case "$uninstall_string" in
'"C:\Program Files\Skarvel\Uninstall.exe"' | 'C:\Program Files\Skarvel\Uninstall.exe') ;;
*) fail "UninstallString is '$uninstall_string'" ;;
esac
registry_type() {
    sed -n "s/^ *$1 *\(REG_[A-Z_]*\).*/\1/p" <<<"$registry"
}
[ "$(registry_value DisplayIcon)" = 'C:\Program Files\Skarvel\skarvel.exe' ] ||
    fail "DisplayIcon is '$(registry_value DisplayIcon)'"
for name in NoModify NoRepair; do
    { [ "$(registry_type "$name")" = REG_DWORD ] && [ "$(registry_value "$name")" = 0x1 ]; } ||
        fail "$name is $(registry_type "$name") '$(registry_value "$name")', not REG_DWORD 1"
done
# EstimatedSize is in KiB: the installed files' size, within a KiB a file.
[ "$(registry_type EstimatedSize)" = REG_DWORD ] ||
    fail "EstimatedSize is $(registry_type EstimatedSize), not REG_DWORD"
estimated_kib=$(($(registry_value EstimatedSize)))
installed_bytes=$(find "$install_dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
installed_files=$(find "$install_dir" -type f | wc -l)
{ [ $((estimated_kib * 1024)) -le "$installed_bytes" ] &&
    [ $(((estimated_kib + installed_files) * 1024)) -ge "$installed_bytes" ]; } ||
    fail "EstimatedSize is $estimated_kib KiB for $installed_bytes bytes"
echo "uninstall entry: DisplayIcon, NoModify, NoRepair and EstimatedSize ($estimated_kib KiB) as expected"

# The licence beside the programs, in the zip and in the installed folder.
licence_crlf=$(sed 's/$/\r/' LICENSE)
[ "$(cat "$install_dir/LICENSE.txt")" = "$licence_crlf" ] ||
    fail "the installed LICENSE.txt is not LICENSE with Windows line ends"
zip="$PWD/dist/skarvel-$version-win64.zip"
[ "$(unzip -p "$zip" "skarvel-$version-win64/LICENSE.txt")" = "$licence_crlf" ] ||
    fail "$(basename "$zip") holds no skarvel-$version-win64/LICENSE.txt with the licence"
echo "LICENSE.txt in the zip and in C:\\Program Files\\Skarvel"

# The uninstaller is described as itself, not as the setup program it came from.
for program in "$setup|Skarvel Setup" "$install_dir/Uninstall.exe|Skarvel Uninstall"; do
    path=${program%|*}
    expected="$expected_version_info
FileDescription ${program#*|}
OriginalFilename $(basename "$path")"
    info=$(version_info "$(winepath -w "$path")")
    if [ "$info" != "$expected" ]; then
        diff -u <(echo "$expected") <(echo "$info") || true
        fail "$(basename "$path") does not carry the expected version information"
    fi
done
echo "version information of the setup program and the uninstaller:"
echo "$expected_version_info"
echo "FileDescription Skarvel Setup, Skarvel Uninstall; OriginalFilename $(basename "$setup"), Uninstall.exe"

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

step "skarvel-calc on the user's PATH"
# /PATH appends the install folder to the per-user PATH, keeping its type
# and every other entry: here a PATH of some 4,500 characters, beyond an NSIS
# string, with an unexpanded variable in it. Installing again takes the old
# entry off first and adds it once; the uninstaller takes exactly it off;
# without /PATH nothing is added. With no PATH of the user's own, the
# uninstaller removes the value the setup program made.
# The uninstaller runs in place (_?=, see below), so that it has ended here.
uninstall_in_place() {
    "$wine" 'C:\Program Files\Skarvel\Uninstall.exe' /S '_?=C:\Program' 'Files\Skarvel'
}
long_path='%USERPROFILE%\bin'
for i in $(seq -w 80); do
    long_path+=";C:\Tools\A folder of tools, number $i, for the long PATH"
done
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
[ "$(user_path)" = "REG_EXPAND_SZ $long_path" ] || fail "could not set a long PATH"
with_entry="REG_EXPAND_SZ $long_path;C:\Program Files\Skarvel"
"$wine" "$setup" /S /PATH
[ "$(user_path)" = "$with_entry" ] || fail "/PATH made the user's PATH '$(user_path)'"
"$wine" "$setup" /S /PATH
[ "$(user_path)" = "$with_entry" ] || fail "installing again with /PATH made the PATH '$(user_path)'"
uninstall_in_place
[ "$(user_path)" = "REG_EXPAND_SZ $long_path" ] ||
    fail "the uninstaller left the user's PATH '$(user_path)'"
"$wine" "$setup" /S
[ "$(user_path)" = "REG_EXPAND_SZ $long_path" ] || fail "an install without /PATH changed the PATH"
echo "a PATH of ${#long_path} characters: the entry appended once, taken off again; none without /PATH"
"$wine" reg delete 'HKCU\Environment' /v Path /f >/dev/null
"$wine" "$setup" /S /PATH
[ "$(user_path)" = 'REG_EXPAND_SZ C:\Program Files\Skarvel' ] ||
    fail "/PATH without a PATH of the user's own made '$(user_path)'"
uninstall_in_place
[ -z "$(user_path)" ] || fail "the uninstaller left the PATH '$(user_path)' it had made"
"$wine" "$setup" /S
[ "$("$wine" reg query "$uninstall_key" | tr -d '\r')" = "$registry" ] ||
    fail "the PATH installs left another uninstall entry"
echo "no PATH before: made by /PATH, removed by the uninstaller"

step "Cancelling after choosing to uninstall the installed version"
# The question comes first (65535 its text; 6 Yes). Yes only notes the
# installed version's uninstaller; cancelling a later page (the abort warning
# answered with Yes) must leave the installation as it was. The same version
# is a reinstall; an older one (its DisplayVersion made older) is "the old
# version".
cancel_after_yes() {
    local question
    "$wine" "$setup" &
    setup_pid=$!
    question=$(ui text "Skarvel Setup" 65535)
    [ "$question" = "$1" ] || fail "the setup program asks '$question', not '$1'"
    ui click "Skarvel Setup" 6
    ui text "Skarvel Setup" 1201 "Welcome to Skarvel Setup" >/dev/null
    ui click "Skarvel Setup" 1
    ui text "Skarvel Setup" 1037 "License Agreement" >/dev/null
    ui click "Skarvel Setup" 1
    ui text "Skarvel Setup" 1037 "Choose Install Location" >/dev/null
    ui click "Skarvel Setup" 1
    ui text "Skarvel Setup" 1037 "Choose Start Menu Folder" >/dev/null
    ui click "Skarvel Setup" 2
    ui text "Skarvel Setup" 65535 "Are you sure you want to quit Skarvel Setup?" >/dev/null
    ui click "Skarvel Setup" 6
    wait "$setup_pid" || true
    [ "$(installation_state)" = "$before" ] ||
        fail "cancelling after '$1' changed the installation"
    echo "'$(tr -s '\n' ' ' <<<"$1")': Yes, then cancelled on the last page; installation as it was"
}
before=$(installation_state)
cancel_after_yes "$(printf 'Skarvel %s is already installed. \n\nDo you want to uninstall it before reinstalling it?' "$version")"
"$wine" reg add "$uninstall_key" /v DisplayVersion /d 0.9.0 /f >/dev/null
before=$(installation_state)
cancel_after_yes "$(printf 'Skarvel is already installed. \n\nDo you want to uninstall the old version before installing the new one?')"
"$wine" reg add "$uninstall_key" /v DisplayVersion /d "$version" /f >/dev/null

step "Installing over a running Skarvel"
# The silent setup program closes the running program's window (WM_CLOSE),
# waits for it to end, then replaces its files.
start_skarvel
status=0
"$wine" "$setup" /S || status=$?
[ "$status" = 0 ] || fail "the setup program exited with $status over a running skarvel.exe"
wait_ended "$program"
status=$ended_status
[ "$status" = 0 ] || fail "the running skarvel.exe did not end cleanly ($status)"
installed_again=$(cd "$install_dir" && find . -type f | sed 's|^\./||' | sort)
[ "$installed_again" = "$wanted" ] ||
    fail "after installing over a running Skarvel C:\\Program Files\\Skarvel holds: $(tr '\n' ' ' <<<"$installed_again")"
for f in "${shipped[@]}"; do
    cmp -s "$install_dir/$f" "$build_dir/stage/$f" || fail "the installed $f differs from the built one"
done
[ "$("$wine" reg query "$uninstall_key" | tr -d '\r')" = "$registry" ] ||
    fail "installing over a running Skarvel left another uninstall entry"
echo "skarvel.exe was closed (exit status 0), then installed as before"

step "A Skarvel that does not close"
# The stand-in holds the mutex and has no window: a silent setup program and
# a silent uninstaller wait for it, then stop with a non-zero exit code and
# change nothing. The uninstaller runs in place (_?=) so that its own exit
# code is seen: otherwise the process started first only copies it to the
# temporary folder and ends with 0. NSIS takes the folder after "_?=" as the
# rest of the command line, unquoted; wine would quote an argument with a
# space, so the folder goes in two arguments.
"$wine" "$probes/win32_stand_in.exe" "$running_mutex" >"$stand_in_out" &
stand_in=$!
for _ in $(seq 100); do
    grep -q holding "$stand_in_out" 2>/dev/null && break
    kill -0 "$stand_in" 2>/dev/null || fail "the stand-in ended"
    sleep 0.1
done
grep -q holding "$stand_in_out" || fail "the stand-in does not hold the mutex"
before=$(installation_state)
status=0
"$wine" "$setup" /S || status=$?
[ "$status" != 0 ] || fail "the setup program exited with 0 while Skarvel was running"
[ "$(installation_state)" = "$before" ] || fail "the setup program that stopped changed the installation"
echo "setup program: exit code $status, installation unchanged"
status=0
"$wine" 'C:\Program Files\Skarvel\Uninstall.exe' /S '_?=C:\Program' 'Files\Skarvel' || status=$?
[ "$status" != 0 ] || fail "the uninstaller exited with 0 while Skarvel was running"
[ "$(installation_state)" = "$before" ] || fail "the uninstaller that stopped changed the installation"
echo "uninstaller: exit code $status, installation unchanged"
kill "$stand_in"
wait "$stand_in" 2>/dev/null || true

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
wait_ended "$program"
status=$ended_status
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
# In the build with the tests that the probes came from.
cmake --build "$tests_build_dir" -j2 --target win32_program_test >/dev/null
SKARVEL_PROGRAM='C:\Program Files\Skarvel\skarvel.exe' \
    "$wine" "$tests_build_dir/tests/window/win32/win32_program_test.exe" ||
    fail "the installed skarvel.exe does not behave as the window tests expect (above)"

step "The uninstaller's window, with Skarvel running"
# Its title is "Skarvel Uninstall", without Modern UI's trailing space. With
# Skarvel running, Uninstall asks to close it (Retry / Cancel); Cancel stops
# the uninstaller before it changed anything, and Skarvel keeps running.
# 65535 is the id of a message box's text.
start_skarvel
before=$(installation_state)
"$wine" 'C:\Program Files\Skarvel\Uninstall.exe'
uninstaller_title=""
for _ in $(seq 300); do
    uninstaller_title=$(xwininfo -root -children | sed -n 's/^ *0x[0-9a-f]* "\(Skarvel Uninstall[^"]*\)".*/\1/p')
    [ -n "$uninstaller_title" ] && break
    sleep 0.1
done
[ "$uninstaller_title" = "Skarvel Uninstall" ] ||
    fail "the uninstaller's window is titled '$uninstaller_title', not 'Skarvel Uninstall'"
ui click "Skarvel Uninstall" 1
question=$(ui text "Skarvel Uninstall" 65535)
echo "$question"
grep -q "^Skarvel is running" <<<"$question" || fail "the uninstaller does not ask to close Skarvel"
ui click "Skarvel Uninstall" 2
# After an abort NSIS leaves Cancel to close the window.
ui text "Skarvel Uninstall" 1037 "Uninstallation Aborted" >/dev/null
ui click "Skarvel Uninstall" 2
for _ in $(seq 100); do
    xwininfo -root -children | grep -q '"Skarvel Uninstall' || break
    sleep 0.1
done
! xwininfo -root -children | grep -q '"Skarvel Uninstall' || fail "the aborted uninstaller does not close"
[ "$(installation_state)" = "$before" ] || fail "the cancelled uninstaller changed the installation"
kill -0 "$program" 2>/dev/null || fail "skarvel.exe ended"
"$wine" taskkill /im skarvel.exe >/dev/null
wait_ended "$program"
[ "$ended_status" = 0 ] || fail "skarvel.exe did not end cleanly ($ended_status)"
echo "title '$uninstaller_title'; asked to close Skarvel, cancelled, installation unchanged"

step "Silent uninstall while skarvel.exe runs"
# The uninstaller closes it as the setup program does, then removes everything.
start_skarvel
"$wine" 'C:\Program Files\Skarvel\Uninstall.exe' /S
# The uninstaller copies itself to the temporary folder and goes on from
# there after the first process has ended, so wait for its work.
for _ in $(seq 300); do
    [ ! -e "$install_dir" ] && [ ! -e "$start_menu" ] && break
    sleep 0.1
done
[ ! -e "$install_dir" ] || fail "left behind: $(find "$install_dir" | tr '\n' ' ')"
[ ! -e "$start_menu" ] || fail "left behind: $(find "$start_menu" | tr '\n' ' ')"
wait_ended "$program"
status=$ended_status
[ "$status" = 0 ] || fail "the running skarvel.exe did not end cleanly ($status)"
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the uninstall entry $uninstall_key is left behind"
fi
if "$wine" reg query 'HKLM\Software\Skarvel' >/dev/null 2>&1; then
    fail "the registry key HKLM\\Software\\Skarvel is left behind"
fi
echo "skarvel.exe closed (exit status 0); program folder, Start-menu folder, uninstall entry and HKLM\\Software\\Skarvel removed"

step "An interactive install in Simplified Chinese"
# On a system set to Chinese every page is Chinese, Skarvel's own texts among
# them (the finish page's desktop shortcut); everything else is as in English.
zh_ui() { LC_ALL=zh_CN.UTF-8 ui "$@"; }
zh_title="Skarvel 安装"
LC_ALL=zh_CN.UTF-8 "$wine" "$setup" &
setup_pid=$!
zh_ui text "$zh_title" 1201 "欢迎使用 Skarvel 安装程序" >/dev/null
zh_ui click "$zh_title" 1
zh_ui text "$zh_title" 1037 "许可证协议" >/dev/null
zh_ui click "$zh_title" 1
zh_ui text "$zh_title" 1037 "选择安装位置" >/dev/null
zh_ui click "$zh_title" 1
zh_ui text "$zh_title" 1037 "选择开始菜单文件夹" >/dev/null
zh_ui click "$zh_title" 1
zh_finish_page=$(for id in 1203 1204 1205; do
    printf '%s: %s\n' "$(zh_ui text "$zh_title" $id)" "$(zh_ui checked "$zh_title" $id)"
done)
echo "$zh_finish_page"
[ "$zh_finish_page" = "$(printf '%s\n' '运行 Skarvel(&R): 1' '创建桌面快捷方式: 0' '将 skarvel-calc 添加到我的 PATH: 0')" ] ||
    fail "the Chinese finish page does not offer '运行 Skarvel' (ticked), '创建桌面快捷方式' and the PATH (not ticked)"
# Skarvel not started, skarvel-calc on the PATH: the ticked box adds the entry,
# the uninstaller below takes it off.
zh_ui toggle "$zh_title" 1203
zh_ui toggle "$zh_title" 1205
zh_ui click "$zh_title" 1
wait "$setup_pid" || fail "the Chinese setup program did not end with exit status 0"
[ -f "$install_dir/skarvel.exe" ] || fail "the Chinese setup program did not install skarvel.exe"
[ "$(user_path)" = 'REG_EXPAND_SZ C:\Program Files\Skarvel' ] ||
    fail "the ticked PATH box made the user's PATH '$(user_path)'"
# Run again, it asks in Chinese whether to reinstall the same version;
# Cancel ends it there.
LC_ALL=zh_CN.UTF-8 "$wine" "$setup" &
setup_pid=$!
zh_question=$(zh_ui text "$zh_title" 65535)
[ "$zh_question" = "$(printf 'Skarvel %s 已经安装。\n\n是否先卸载，再重新安装？' "$version")" ] ||
    fail "the Chinese setup program asks '$zh_question' over the same version"
zh_ui click "$zh_title" 2
wait "$setup_pid" || true
[ -f "$install_dir/skarvel.exe" ] || fail "cancelling the Chinese question changed the installation"
LC_ALL=zh_CN.UTF-8 "$wine" 'C:\Program Files\Skarvel\Uninstall.exe' /S
for _ in $(seq 300); do
    [ ! -e "$install_dir" ] && break
    sleep 0.1
done
[ ! -e "$install_dir" ] || fail "left behind: $(find "$install_dir" | tr '\n' ' ')"
for _ in $(seq 100); do
    [ -z "$(user_path)" ] && break
    sleep 0.1
done
[ -z "$(user_path)" ] || fail "the uninstaller left the PATH '$(user_path)'"
echo "every page in Chinese; installed with skarvel-calc on the PATH, asked to reinstall, removed again"

echo
echo "Setup program check passed: $(basename "$setup")"
