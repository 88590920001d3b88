# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that run in steps: how a step is announced and how a
# check that does not hold ends the script.
#
#   step TEXT...   prints an empty line and "== TEXT"
#   fail TEXT...   prints "error: TEXT" on standard error and exits with 1
#
# A script whose steps run other stepped scripts marks its own more loudly:
#   step_mark="===="   the mark before the text
#   step_clock=1       the UTC time after the text, "(HH:MM:SS)"

step_mark="=="
step_clock=0

step() {
    if [ "$step_clock" = 1 ]; then
        printf '\n%s %s (%s)\n' "$step_mark" "$*" "$(date -u +%H:%M:%S)"
    else
        printf '\n%s %s\n' "$step_mark" "$*"
    fi
}

fail() {
    echo "error: $*" >&2
    exit 1
}
