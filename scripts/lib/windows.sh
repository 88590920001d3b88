# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that build Skarvel for Windows and test it under wine.
# The shared dependency prefix is scripts/lib/mingw-deps.sh's, the wine prefix
# and display scripts/lib/wine-window.sh's.

# Configures the Windows build of the window and skarvel-calc in BUILD_DIR
# against the MinGW-w64 dependency PREFIX; further arguments go to CMake.
# scripts/ci-win32-window.sh (with the tests) and scripts/build-windows.sh
# (the packages) configure alike, so the packages can be made from the tested
# build without compiling it again. Installing (and so CPack) does not build
# the whole tree first: the scripts build the targets they need, and the
# window's build also holds test programs that are never built for Windows
# (the command-line tests need POSIX process spawning); an install rule whose
# program was not built fails the install. The benchmarks of a Windows build
# are the window's reference program of scripts/bench-win32-startup.sh.
windows_configure() {
    local build_dir=$1 prefix=$2
    shift 2
    cmake -S . -B "$build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DSKARVEL_MINGW_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DSKARVEL_BUILD_GUI=ON -DSKARVEL_BUILD_BENCHMARKS=ON \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
        -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}" "$@"
}

# The build the Windows packages come from: SKARVEL_WIN32_BUILD_DIR when it is
# set (the build of scripts/ci-win32-window.sh, reused as it stands), otherwise
# SKARVEL_WIN64_BUILD_DIR or build-win64, a build of the shipped programs alone.
windows_package_build_dir() {
    echo "${SKARVEL_WIN32_BUILD_DIR:-${SKARVEL_WIN64_BUILD_DIR:-build-win64}}"
}

# Prints the path of a Linux skarvel-calc to hold the Windows one against:
# SKARVEL_HOST_CALC when it is set (CI passes the one its test build made),
# otherwise one built here in BUILD_DIR. Build output goes to standard error.
host_skarvel_calc() {
    local build_dir=$1
    if [ -n "${SKARVEL_HOST_CALC:-}" ]; then
        if [ ! -x "$SKARVEL_HOST_CALC" ]; then
            echo "error: SKARVEL_HOST_CALC=$SKARVEL_HOST_CALC is not an executable" >&2
            return 1
        fi
        echo "$SKARVEL_HOST_CALC"
        return 0
    fi
    {
        cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DSKARVEL_BUILD_GUI=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF -DSKARVEL_BUILD_TESTS=OFF \
            -DSKARVEL_WERROR="${SKARVEL_WERROR:-ON}" >/dev/null
        cmake --build "$build_dir" -j2 --target skarvel-calc >/dev/null
    } >&2
    echo "$build_dir/cli/skarvel-calc"
}
