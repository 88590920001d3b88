#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window as a screen reader on Linux sees it: starts the built skarvel on a
# virtual X display with an AT-SPI bus in a private D-Bus session, and reads
# its accessibility tree from outside with pyatspi (tests/atspi/read_tree.py):
# names, roles and descriptions of the fields, the class list, the link and
# the table picture. It does so twice, on a Chinese and on an English system
# (the window follows the user's language: LANG=zh_CN.UTF-8, en_US.UTF-8),
# each time expecting the words of the window's texts table in that language.
#
#   SKARVEL_BUILD_DIR   build directory holding skarvel (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(xvfb xauth dbus-daemon at-spi2-core python3-pyatspi)
. scripts/lib/packages.sh
. scripts/lib/steps.sh
. scripts/lib/xvfb.sh
ensure_packages "${packages[@]}"

build_dir="${SKARVEL_BUILD_DIR:-build}"
program="$PWD/$build_dir/skarvel"
[ -x "$program" ] || fail "$program is not built (run scripts/test.sh first)"
url=$(sed -n 's/^SKARVEL_AUTHOR_URL:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[ -n "$url" ] || fail "no SKARVEL_AUTHOR_URL in $build_dir/CMakeCache.txt"

runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'xvfb_stop; rm -rf "$runtime_dir"' EXIT
xvfb_start
# Inside the session: the AT-SPI bus starts on demand (org.a11y.Bus), Qt
# registers the window on it without waiting for a screen reader to ask, and
# the checker reads the tree while the window runs, with the Debian Python
# that python3-pyatspi is installed for.
check_language() { # <language code> <system locale>
    local log="$build_dir/skarvel-atspi-$1.log"
    step "the window on a system in $2"
    # shellcheck disable=SC2016 # the script bash -c runs expands its own arguments
    XDG_RUNTIME_DIR="$runtime_dir" dbus-run-session -- env -u LANGUAGE -u LC_ALL \
        -u LC_MESSAGES -u SKARVEL_LANG LANG="$2" bash -c '
        set -euo pipefail
        /usr/libexec/at-spi-bus-launcher --launch-immediately &
        launcher=$!
        QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$1" >"$2" 2>&1 &
        window=$!
        status=0
        /usr/bin/python3 tests/atspi/read_tree.py "$4" "$(basename "$1")" "$3" || status=$?
        kill "$window" "$launcher" 2>/dev/null || true
        wait "$window" 2>/dev/null || true
        exit "$status"
    ' atspi "$program" "$log" "$url" "$1"
}
check_language zh zh_CN.UTF-8
check_language en en_US.UTF-8
echo "AT-SPI check passed"
