# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by run.sh, test.sh and build-deb.sh: configures and builds the project
# in one build directory that they share, with the same settings, so whichever
# runs second only builds what changed.
#   SKARVEL_BUILD_DIR   build directory (default build)
#   SKARVEL_WERROR      treat warnings as errors (default ON)

skarvel_build_dir() {
    echo "${SKARVEL_BUILD_DIR:-build}"
}

skarvel_build() {
    local build_dir
    build_dir=$(skarvel_build_dir)
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}"
    cmake --build "$build_dir" -j"$(nproc)"
}
