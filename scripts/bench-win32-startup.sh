#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of the Windows window under wine: the time from launching
# skarvel.exe until its window is mapped on the X display, in each language,
# against its layout floor (bench/win32/layout_floor.cpp: the same widgets and
# picture through the same face, without the window's logic) and an empty
# Win32 window built the same way (bench/win32/empty_window.cpp), run side by
# side, alternating, with the wine server already running. Prints every run,
# the medians and their ratios (targets: at most 1.1 against the floor, at
# most 1.3 against the empty window).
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
cmake --build "$build_dir" -j2 --target skarvel win32_empty_window win32_layout_floor >/dev/null
skarvel="$build_dir/skarvel.exe"
empty="$build_dir/bench/win32/win32_empty_window.exe"
floor="$build_dir/bench/win32/win32_layout_floor.exe"

timer="$build_dir/map_timer"
gcc -O2 -Wall -Wextra -Werror "$src_dir/bench/win32/map_timer.c" -lX11 -o "$timer"

wine_window_prefix "$build_dir/wineprefix"
wine_window_display
trap wine_window_stop EXIT
wine_window_server

# One unmeasured start of each: the first one fills wine's font caches.
"$timer" Empty "$WINE" "$empty" >/dev/null
"$timer" SkarvelV1.0 "$WINE" "$skarvel" >/dev/null
"$timer" SkarvelV1.0 "$WINE" "$floor" en >/dev/null

# The programs, in the order of each run: name, window name, command.
names=("empty window" "skarvel.exe zh" "layout floor zh" "skarvel.exe en" "layout floor en")
windows=(Empty SkarvelV1.0 SkarvelV1.0 SkarvelV1.0 SkarvelV1.0)
commands=("$empty" "$skarvel --lang zh" "$floor zh" "$skarvel --lang en" "$floor en")
declare -a times
for i in $(seq 1 "$runs"); do
    line="run $i:"
    for k in "${!names[@]}"; do
        # shellcheck disable=SC2086 # the command's words
        t=$("$timer" "${windows[k]}" "$WINE" ${commands[k]})
        times[k]="${times[k]:-} $t"
        line+=$(printf ' %s %.3f s,' "${names[k]}" "$t")
    done
    echo "${line%,}"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -a medians
for k in "${!names[@]}"; do
    # shellcheck disable=SC2086 # one figure a word
    medians[k]=$(median ${times[k]})
    printf 'median: %s %.3f s\n' "${names[k]}" "${medians[k]}"
done
awk -v e="${medians[0]}" -v zh="${medians[1]}" -v fzh="${medians[2]}" -v en="${medians[3]}" \
    -v fen="${medians[4]}" 'BEGIN {
    printf "ratio to the layout floor: zh %.2f, en %.2f (target <= 1.1)\n", zh / fzh, en / fen
    printf "ratio to the empty window: zh %.2f, en %.2f (target <= 1.3)\n", zh / e, en / e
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
