#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds Skarvel and starts its window.
#   SKARVEL_BUILD_DIR   build directory (default build, shared with test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

# Say it before installing and building for minutes: the window needs a display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "skarvel: cannot open the window: no display (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session, or try it headless with: xvfb-run bash scripts/run.sh" >&2
    exit 1
fi

bash scripts/install-deps.sh

. scripts/lib/build.sh
skarvel_build
exec "$(skarvel_build_dir)/skarvel" "$@"
