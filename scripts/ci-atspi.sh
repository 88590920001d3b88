#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window as a screen reader on Linux sees it: starts the built skarvel on a
# virtual X display with an AT-SPI bus in a private D-Bus session, and reads
# its accessibility tree from outside with pyatspi (tests/atspi/read_tree.py):
# names, roles and descriptions of the fields, the class list, the link and
# the table picture.
#
#   SKARVEL_BUILD_DIR   build directory holding skarvel (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(xvfb xauth x11-utils dbus-daemon at-spi2-core python3-pyatspi)
. scripts/lib/packages.sh
ensure_packages "${packages[@]}"

build_dir="${SKARVEL_BUILD_DIR:-build}"
program="$PWD/$build_dir/skarvel"
[ -x "$program" ] || {
    echo "error: $program is not built (run scripts/test.sh first)" >&2
    exit 1
}
url=$(sed -n 's/^SKARVEL_AUTHOR_URL:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[ -n "$url" ] || {
    echo "error: no SKARVEL_AUTHOR_URL in $build_dir/CMakeCache.txt" >&2
    exit 1
}

display=":$((200 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    DISPLAY="$display" xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done

runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
log="$build_dir/skarvel-atspi.log"
# Inside the session: the AT-SPI bus starts on demand (org.a11y.Bus), Qt
# registers the window on it without waiting for a screen reader to ask, and
# the checker reads the tree while the window runs, with the Debian Python
# that python3-pyatspi is installed for.
DISPLAY="$display" XDG_RUNTIME_DIR="$runtime_dir" dbus-run-session -- bash -c '
    set -euo pipefail
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$1" >"$2" 2>&1 &
    window=$!
    status=0
    /usr/bin/python3 tests/atspi/read_tree.py "$(basename "$1")" "$3" || status=$?
    kill "$window" "$launcher" 2>/dev/null || true
    wait "$window" 2>/dev/null || true
    exit "$status"
' atspi "$program" "$log" "$url"
echo "AT-SPI check passed"
