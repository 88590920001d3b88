#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Debian package check: builds the .deb with CPack, checks its control data and
# contents, installs it into this machine with apt-get, runs the installed
# skarvel-calc on the default screw, starts the installed window headless
# (offscreen, then on a virtual X display to see which windows it opened),
# and removes the package again, also when a step fails.
#
#   SKARVEL_WERROR=ON|OFF       treat warnings as errors (default ON)
#   SKARVEL_BUILD_DIR           build directory (default build, shared with test.sh)
# Run as root (apt-get installs the package).
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps finds the library dependencies; lintian checks the package
# the way Debian does; the rest inspects and drives the installed programs.
packages=(dpkg-dev file lintian man-db xvfb xauth x11-utils strace python3-debian)
. scripts/lib/packages.sh
. scripts/lib/steps.sh
. scripts/lib/xvfb.sh
ensure_packages "${packages[@]}"

# The package is made from the build that the test command made already.
. scripts/lib/build.sh
build_dir=$(skarvel_build_dir)

step "Building the package"
bash scripts/build-deb.sh
shopt -s nullglob
debs=(dist/skarvel_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one skarvel_*.deb in dist/, found ${#debs[@]}"
deb="$PWD/${debs[0]}"
echo "Package: $deb"

step "lintian"
# Errors fail the check; the warnings that remain are listed and explained in
# docs/INSTALL.md.
lintian_log="$build_dir/lintian.log"
lintian --no-tag-display-limit "$deb" | tee "$lintian_log" || true
if grep -q '^E: ' "$lintian_log"; then
    fail "lintian reports errors"
fi

step "Control data"
dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = skarvel ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = 1.0.0.0 ] || fail "package version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
depends="$(field Depends)"
# The package names in Depends, one a line, without versions.
depends_names=$(tr ',|' '\n' <<<"$depends" | sed -e 's/(.*//' -e 's/ //g')
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libturbojpeg0 libstdc++6 libc6 \
    fonts-wqy-microhei qt6-translations-l10n; do
    grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done

step "Contents"
dpkg-deb --contents "$deb"
expected_files=(
    ./usr/bin/skarvel
    ./usr/bin/skarvel-calc
    ./usr/share/applications/skarvel.desktop
    ./usr/share/doc/skarvel/changelog.gz
    ./usr/share/doc/skarvel/copyright
    ./usr/share/man/man1/skarvel-calc.1.gz
    ./usr/share/man/man1/skarvel.1.gz
    ./usr/share/metainfo/org.example.skarvel.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
    expected_files+=("./usr/share/icons/hicolor/${size}x${size}/apps/skarvel.png")
done
actual_files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
wanted_files=$(printf '%s\n' "${expected_files[@]}" | sort)
if [ "$actual_files" != "$wanted_files" ]; then
    diff -u <(echo "$wanted_files") <(echo "$actual_files") || true
    fail "the package does not hold exactly the expected files"
fi
if dpkg-deb --contents "$deb" | awk '{ print $2 }' | grep -qv '^root/root$'; then
    fail "files in the package are not owned by root"
fi
extract_dir="$build_dir/deb-contents"
rm -rf "$extract_dir"
dpkg-deb --extract "$deb" "$extract_dir"
for program in skarvel skarvel-calc; do
    description=$(file -b "$extract_dir/usr/bin/$program")
    case "$description" in
    *ELF*executable*stripped*) ;;
    *) fail "/usr/bin/$program is not a stripped executable: $description" ;;
    esac
    case "$description" in
    *"not stripped"* | *"with debug_info"*) fail "/usr/bin/$program still has symbols" ;;
    esac
done

step "Notices"
# The copyright file holds a paragraph for each library the programs compile
# in, as their link commands show them.
/usr/bin/python3 scripts/lib/notices.py check "$extract_dir/usr/share/doc/skarvel/copyright" \
    "$build_dir/cli/CMakeFiles/skarvel-calc.dir/link.txt" "$build_dir/CMakeFiles/skarvel.dir/link.txt" ||
    fail "the package's copyright file lacks the notice of a library its programs link"

step "Installing"
package_installed=0
cleanup() {
    if [ "$package_installed" -eq 1 ]; then
        echo
        echo "== Removing the package"
        apt_get remove -y -q skarvel || true
    fi
    xvfb_stop
}
trap cleanup EXIT
install_deb() {
    apt_get install -y -q --no-install-recommends "$deb"
}
package_installed=1
if ! install_deb; then
    # The package lists may be too old to resolve a dependency.
    apt_get update -q
    install_deb
fi
dpkg-query -W -f='${Status} ${Version}\n' skarvel | grep -q '^install ok installed 1.0.0.0$' ||
    fail "dpkg does not list skarvel 1.0.0.0 as installed"
[ "$(command -v skarvel-calc)" = /usr/bin/skarvel-calc ] || fail "skarvel-calc is not on PATH"
[ "$(command -v skarvel)" = /usr/bin/skarvel ] || fail "skarvel is not on PATH"

step "skarvel-calc"
version=$(/usr/bin/skarvel-calc --version)
echo "$version"
[ "$version" = "skarvel-calc 1.0.0.0" ] || fail "unexpected version output"
report=$(/usr/bin/skarvel-calc 1300 40 41.75 10 3000)
echo "$report"
for text in "32.5" "865 N.mm" "±30%  0.61~1.12 N.m      6.17~11.46 Kgf.cm"; do
    grep -qF -- "$text" <<<"$report" || fail "the default screw's report lacks '$text'"
done
[ "$report" = "$("$build_dir/cli/skarvel-calc" 1300 40 41.75 10 3000)" ] ||
    fail "the installed skarvel-calc prints other texts than the one built"
man_path=$(man -w skarvel-calc) || fail "man does not find the manual page of skarvel-calc"
[ "$man_path" = /usr/share/man/man1/skarvel-calc.1.gz ] || fail "man finds $man_path"
MANWIDTH=80 man skarvel-calc 2>&1 | grep -q 'skarvel-calc --csv' || fail "the manual page does not render"

step "skarvel, offscreen"
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR="$runtime_dir"
log="$build_dir/skarvel-offscreen.log"
QT_QPA_PLATFORM=offscreen /usr/bin/skarvel >"$log" 2>&1 &
window_pid=$!
sleep 2
if ! kill -0 "$window_pid" 2>/dev/null; then
    status=0
    wait "$window_pid" || status=$?
    cat "$log"
    fail "skarvel ended within two seconds (exit status $status)"
fi
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
# The offscreen plugin itself notes window calls it cannot carry out ("This
# plugin does not support raise()"); anything else is a complaint of the program.
if grep -v '^This plugin does not support ' "$log"; then
    fail "skarvel wrote to its output while starting"
fi
echo "started, kept running, printed nothing of its own"

step "skarvel finds Qt's Chinese texts, and only for the Chinese window"
# The package depends on Qt's translations; the installed program must find
# and open the Simplified Chinese one where the installed Qt keeps them when
# its window is Chinese, and leave it alone when the window is English. The
# language is chosen on the command line: this machine's own locale says
# nothing about either.
trace="$build_dir/skarvel-translation.trace"
for lang in zh en; do
    QT_QPA_PLATFORM=offscreen timeout -s INT 3 strace -f -e trace=openat -o "$trace" \
        /usr/bin/skarvel --lang "$lang" >/dev/null 2>&1 || true
    opened=$(grep -E 'qtbase_zh_CN\.qm", O_RDONLY[^)]*\) = [0-9]+' "$trace" || true)
    if [ "$lang" = zh ]; then
        [ -n "$opened" ] || {
            grep -F '_zh' "$trace" || true
            fail "the installed skarvel does not open qtbase_zh_CN.qm for its Chinese window"
        }
        echo "--lang zh: $opened"
    else
        [ -z "$opened" ] || {
            echo "$opened"
            fail "the installed skarvel opens qtbase_zh_CN.qm for its English window"
        }
        echo "--lang en: qtbase_zh_CN.qm left closed"
    fi
done

step "skarvel, virtual X display"
# On a real display server the window manager knows every top-level window:
# the calculator must have opened exactly one, its 892 x 335 window, and no
# error box.
xvfb_start
log="$build_dir/skarvel-x11.log"
QT_QPA_PLATFORM=xcb /usr/bin/skarvel >"$log" 2>&1 &
window_pid=$!
windows=""
for _ in $(seq 50); do
    windows=$(xwininfo -root -children | grep -F '"SkarvelV1.0"' || true)
    [ -n "$windows" ] && break
    sleep 0.1
done
sleep 1
windows=$(xwininfo -root -children | grep -F '"SkarvelV1.0"' || true)
kill -0 "$window_pid" 2>/dev/null || {
    cat "$log"
    fail "skarvel ended on the X display"
}
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
echo "$windows"
[ "$(grep -c . <<<"$windows")" -eq 1 ] || fail "expected one top-level window, found: $windows"
grep -q ' 892x335+' <<<"$windows" || fail "the window is not 892 x 335: $windows"
if [ -s "$log" ]; then
    cat "$log"
    fail "skarvel wrote to its output on the X display"
fi
xvfb_stop
echo "one window, 892 x 335, no error box"

step "Removing"
apt_get remove -y -q skarvel
package_installed=0
dpkg-query -W -f='${Status}\n' skarvel 2>/dev/null | grep -q '^install ok installed' &&
    fail "skarvel is still installed"
for path in /usr/bin/skarvel /usr/bin/skarvel-calc /usr/share/applications/skarvel.desktop; do
    [ ! -e "$path" ] || fail "$path is left behind"
done

echo
echo "Package check passed: $(basename "$deb")"
