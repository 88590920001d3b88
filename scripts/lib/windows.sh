# SPDX-License-Identifier: MIT
# Sourced by the scripts that build Skarvel for Windows and test it under wine.

# Copies the CLI11 headers and CMake package into PREFIX for the cross build.
# CLI11 is headers only and its package computes its prefix from its own
# location, so a copy works without exposing the host's /usr/include to the
# Windows compiler.
stage_cli11() {
    local prefix=$1
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    rm -rf "$prefix/include/CLI" "$prefix/share/cmake/CLI11"
    cp -r /usr/include/CLI "$prefix/include/"
    cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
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

# A private, headless wine in PREFIX: no ~/.wine, no display, no offer to
# download Mono or Gecko, no menu entries on the host for the Start-menu
# shortcuts a setup program creates, no debug chatter.
use_wine_prefix() {
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset DISPLAY WAYLAND_DISPLAY
}
