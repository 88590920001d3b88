#!/usr/bin/env bash
# Installs what is needed, builds Skarvel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${SKARVEL_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j"$(nproc)"

if [ -x "$build_dir/skarvel" ]; then
    exec "$build_dir/skarvel" "$@"
fi
# Without the window (built with SKARVEL_BUILD_GUI=OFF), show the default screw.
exec "$build_dir/cli/skarvel-calc" 1300 40 41.75 10 3000
