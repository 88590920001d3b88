# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that need a virtual X display.
#
#   xvfb_start [Xvfb option...]   starts Xvfb (a 1280 x 1024 screen in 24-bit
#                                 colour, no TCP, never resetting) on a display
#                                 number it finds free itself, waits until it
#                                 accepts clients and exports DISPLAY; further
#                                 options go to Xvfb
#   xvfb_stop                     stops it again (nothing when none runs)
#
#   SKARVEL_XVFB_TIMEOUT   seconds to wait for the display (default 30)
#
# Xvfb is asked to pick the number (-displayfd): it takes the first one whose
# lock it gets, so two scripts at the same time never end up on one server,
# and it writes the number only once it is ready for clients. -noreset: when
# its last client goes, Xvfb would otherwise reset itself, and a program
# connecting in that moment could not open its window.
#
# Needs: xvfb (installed by the caller).

_xvfb_pid=
_xvfb_dir=

xvfb_start() {
    local timeout=${SKARVEL_XVFB_TIMEOUT:-30} number="" status=0
    if [ -n "$_xvfb_pid" ]; then
        echo "error: xvfb_start: Xvfb already runs for this script (DISPLAY=$DISPLAY)" >&2
        return 1
    fi
    _xvfb_dir=$(mktemp -d)
    mkfifo "$_xvfb_dir/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" \
        3>"$_xvfb_dir/display" >"$_xvfb_dir/log" 2>&1 &
    _xvfb_pid=$!
    # The pipe ends without a number when Xvfb ends first; read's status is
    # above 128 when the time ran out.
    read -r -t "$timeout" number <"$_xvfb_dir/display" || status=$?
    if [[ ! $number =~ ^[0-9]+$ ]]; then
        if [ "$status" -gt 128 ]; then
            echo "error: Xvfb did not get ready for clients within $timeout s" \
                "(SKARVEL_XVFB_TIMEOUT); its output:" >&2
        else
            echo "error: Xvfb ended before it was ready for clients; its output:" >&2
        fi
        cat "$_xvfb_dir/log" >&2
        xvfb_stop
        return 1
    fi
    export DISPLAY=":$number"
}

xvfb_stop() {
    if [ -n "$_xvfb_pid" ]; then
        kill "$_xvfb_pid" 2>/dev/null || true
        wait "$_xvfb_pid" 2>/dev/null || true
        _xvfb_pid=
    fi
    if [ -n "$_xvfb_dir" ]; then
        rm -rf "$_xvfb_dir"
        _xvfb_dir=
    fi
}
