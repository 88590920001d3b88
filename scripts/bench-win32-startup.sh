#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of the Windows window under wine: the time from launching
# skarvel.exe until its window is mapped on the X display, against an empty
# Win32 window built the same way (bench/win32/empty_window.cpp), run side by
# side, alternating, with the wine server already running. Prints every run,
# the medians and their ratio (target: at most 1.3).
#
# Also saves docs/screenshot-win32.png: the window under wine, cut out of the
# virtual screen.
#
#   SKARVEL_WIN32_BUILD_DIR   the Windows build (default build-win32, made by
#                             scripts/ci-win32-window.sh when missing)
#   SKARVEL_BENCH_RUNS        runs of each program (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
src_dir="$PWD"

. scripts/lib/packages.sh
ensure_packages gcc libx11-dev imagemagick x11-utils wine wine64 fonts-wine xvfb xauth fonts-wqy-microhei
. scripts/lib/wine-window.sh

build_dir="${SKARVEL_WIN32_BUILD_DIR:-build-win32}"
runs="${SKARVEL_BENCH_RUNS:-11}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    bash scripts/ci-win32-window.sh
fi
build_dir="$(cd "$build_dir" && pwd)"
cmake --build "$build_dir" -j2 --target skarvel win32_empty_window >/dev/null
skarvel="$build_dir/skarvel.exe"
empty="$build_dir/bench/win32/win32_empty_window.exe"

timer="$build_dir/map_timer"
gcc -O2 -Wall -Wextra -Werror "$src_dir/bench/win32/map_timer.c" -lX11 -o "$timer"

wine_window_prefix "$build_dir/wineprefix"
wine_window_display
trap wine_window_stop EXIT
wine_window_server

# One unmeasured start of each: the first one fills wine's font caches.
"$timer" Empty "$WINE" "$empty" >/dev/null
"$timer" SkarvelV1.0 "$WINE" "$skarvel" >/dev/null

empty_times=()
skarvel_times=()
for i in $(seq 1 "$runs"); do
    e=$("$timer" Empty "$WINE" "$empty")
    s=$("$timer" SkarvelV1.0 "$WINE" "$skarvel")
    printf 'run %2d: empty window %.3f s, skarvel.exe %.3f s\n' "$i" "$e" "$s"
    empty_times+=("$e")
    skarvel_times+=("$s")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
empty_median=$(median "${empty_times[@]}")
skarvel_median=$(median "${skarvel_times[@]}")
awk -v e="$empty_median" -v s="$skarvel_median" 'BEGIN {
    printf "median: empty window %.3f s, skarvel.exe %.3f s, ratio %.2f (target <= 1.3)\n", e, s, s / e
}'

# The screenshot: start the program, let it paint, cut its window out.
"$WINE" "$skarvel" &
program=$!
# The window's place once it has its full size (it is created small, then
# sized to its layout) and has been painted.
geometry=""
sleep 3
for i in $(seq 1 100); do
    # A line of the tree: id "name": (class) WxH+x+y +absx+absy
    geometry=$(xwininfo -root -tree 2>/dev/null | awk '/"SkarvelV1.0"/ {
        split($(NF - 1), size, /[x+]/); split($NF, at, /\+/)
        if (size[1] >= 892) { printf "%sx%s+%s+%s", size[1], size[2], at[2], at[3]; exit } }')
    [ -n "$geometry" ] && break
    sleep 0.1
done
if [ -n "$geometry" ]; then
    import -display "$DISPLAY" -window root -crop "$geometry" +repage "$src_dir/docs/screenshot-win32.png"
    echo "saved docs/screenshot-win32.png ($geometry)"
else
    echo "error: the window did not appear for the screenshot" >&2
fi
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
