# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that build the core for a machine without the x87
# unit (arm64 Linux, WebAssembly): cross-builds GMP and MPFR, which the
# software extended format computes with, from Debian's own source packages
# (the releases the Linux build links) into one static prefix per target that
# every build of the tree shares, so CI builds them once however many builds
# use them.
#
#   cross_deps <target> <library>...
#                            build the libraries (gmp, mpfr, googletest) for
#                            <target> (aarch64 or wasm) unless they are there
#                            already; sets cross_prefix to the prefix
#                            (include/, lib/, lib/cmake/). Also what
#                            skarvel-calc links (cli11, zlib, minizip, expat,
#                            libxlsxwriter: the Windows builders of
#                            scripts/lib/mingw-deps.sh, given the target's
#                            triplet and toolchain file; for WebAssembly
#                            emcc and emar, and emscripten's own toolchain
#                            file), and for aarch64 gconv: the C library's
#                            character set modules (lib/gconv), which iconv
#                            loads at run time, for running arm64 programs
#                            under qemu-user (emscripten's C library has its
#                            converters built in)
#
#   SKARVEL_AARCH64_DEPS_DIR  where the arm64 libraries are built (default
#                             build-deps-aarch64; the prefix is its prefix/)
#   SKARVEL_WASM_DEPS_DIR     the same for WebAssembly (default build-deps-wasm)
#
# Sources are fetched as for the Windows libraries (scripts/lib/mingw-deps.sh):
# apt-get source through a private deb-src list, one stamp per library naming
# the release built.
#
# Needs: dpkg-dev, m4, make and a native C compiler (GMP compiles helper
# programs for the build machine), g++-aarch64-linux-gnu (aarch64) or
# emscripten (wasm); installed by the caller.

# shellcheck source=scripts/lib/mingw-deps.sh
. "$(dirname "${BASH_SOURCE[0]}")/mingw-deps.sh"

cross_deps() {
    local target=$1 dir library
    shift
    case "$target" in
    aarch64) dir="${SKARVEL_AARCH64_DEPS_DIR:-build-deps-aarch64}" ;;
    wasm) dir="${SKARVEL_WASM_DEPS_DIR:-build-deps-wasm}" ;;
    *)
        echo "error: cross_deps knows no target '$target' (aarch64 or wasm)" >&2
        return 1
        ;;
    esac
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    cross_prefix="$dir/prefix"
    if [ "$target" = wasm ]; then
        # Debian's emscripten finds its node modules only there; emcc runs
        # them when it links, also within the libraries' own CMake checks.
        export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
    fi
    for library in "$@"; do
        case "$library" in
        gmp) _cross_build "$target" gmp libgmp-dev lib/libgmp.a "$dir/gmp" "$cross_prefix" ;;
        mpfr) _cross_build "$target" mpfr4 libmpfr-dev lib/libmpfr.a "$dir/mpfr" "$cross_prefix" ;;
        googletest) _cross_googletest "$target" "$dir/googletest" "$cross_prefix" ;;
        gconv)
            if [ "$target" != aarch64 ]; then
                echo "error: cross_deps builds $library for aarch64 only" >&2
                return 1
            fi
            _cross_gconv "$dir/gconv" "$cross_prefix"
            ;;
        cli11) mingw_copy_cli11 "$cross_prefix" "$(_cross_triplet "$target")" ;;
        zlib | minizip | expat | libxlsxwriter)
            "mingw_build_$library" "$dir/$library" "$cross_prefix" \
                "$(_cross_toolchain "$target")" "$(_cross_triplet "$target")"
            ;;
        *)
            echo "error: cross_deps knows no library $library" >&2
            return 1
            ;;
        esac
    done
}

# GoogleTest from the sources Debian's googletest package ships (libgtest-dev
# is built for the build machine only).
_cross_googletest() {
    local target=$1 work=$2 prefix=$3
    local version stamp="$prefix/share/skarvel-deps/googletest.version"
    version=$(dpkg-query -W -f='${Version}' googletest)
    local flags=()
    if [ "$target" = wasm ]; then
        # The tests throw and catch with WebAssembly's own exceptions, as the
        # page's code does; a library built with the other kind does not link
        # with it. The stamp says which kind, so an older build is redone.
        flags+=(-DCMAKE_CXX_FLAGS=-fwasm-exceptions)
        version="$version wasm-exceptions"
    fi
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
        echo "GoogleTest $version for $target: already built"
        return 0
    fi
    echo "Cross-building GoogleTest $version for $target"
    local configure=(cmake)
    case "$target" in
    aarch64) configure+=(-DCMAKE_TOOLCHAIN_FILE="$(_cross_toolchain "$target")") ;;
    wasm) configure=(emcmake cmake) ;;
    esac
    rm -rf "$work"
    (_cross_run "$target" "${configure[@]}" -S /usr/src/googletest -B "$work" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON "${flags[@]}" \
        -Dgtest_disable_pthreads="$([ "$target" = wasm ] && echo ON || echo OFF)" >/dev/null &&
        cmake --build "$work" -j2 >/dev/null && cmake --install "$work" >/dev/null) || {
        echo "error: building GoogleTest for $target failed" >&2
        return 1
    }
    mkdir -p "$(dirname "$stamp")"
    echo "$version" >"$stamp"
}

# glibc's iconv loads the converters of the legacy encodings (windows-1252,
# GBK...) at run time from gconv modules, which Debian's cross C library leaves
# out; they come from the arm64 libc6 package itself, fetched with apt-get
# download through a private list for arm64 (the machine's apt configuration
# stays as it is) and unpacked into <prefix>/lib/gconv.
_cross_gconv() {
    local work=$1 prefix=$2
    local stamp="$prefix/share/skarvel-deps/gconv.version" apt_dir="$work/apt"
    if [ -f "$stamp" ] && [ -f "$prefix/lib/gconv/gconv-modules" ]; then
        echo "gconv modules of libc6:arm64 $(cat "$stamp"): already there"
        return 0
    fi
    rm -rf "$work"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$work/deb"
    _mingw_deb_src_list "$apt_dir/sources.list.d/deb.sources"
    sed -i 's/^Types: deb-src$/Types: deb/' "$apt_dir/sources.list.d/deb.sources"
    if [ -s "$apt_dir/sources.list.d/deb.sources.list" ]; then
        sed 's/^deb-src\([ \t]\)/deb\1/' "$apt_dir/sources.list.d/deb.sources.list" \
            >"$apt_dir/sources.list"
    else
        : >"$apt_dir/sources.list"
    fi
    rm -f "$apt_dir/sources.list.d/deb.sources.list"
    local arm64=(-o APT::Architecture=arm64 -o APT::Architectures::=arm64)
    echo "Fetching libc6:arm64 for its gconv modules"
    _mingw_apt "$apt_dir" "${arm64[@]}" update >/dev/null
    (cd "$work/deb" && _mingw_apt "$apt_dir" "${arm64[@]}" download libc6 >/dev/null) || {
        echo "error: libc6:arm64 cannot be fetched" >&2
        return 1
    }
    local deb
    deb=$(echo "$work"/deb/libc6_*_arm64.deb)
    dpkg-deb -x "$deb" "$work/tree"
    rm -rf "$prefix/lib/gconv"
    mkdir -p "$prefix/lib" "$(dirname "$stamp")"
    cp -r "$work/tree/usr/lib/aarch64-linux-gnu/gconv" "$prefix/lib/gconv"
    dpkg-deb -f "$deb" Version >"$stamp"
    rm -rf "$apt_dir/lists"
}

# The CMake toolchain file of <target>: the tree's for aarch64, emscripten's
# own for WebAssembly.
_cross_toolchain() {
    case "$1" in
    wasm) echo /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake ;;
    *) echo "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/cmake/$1-linux-gnu.cmake" ;;
    esac
}

# The GNU triplet of <target>, by which the Windows builders know it.
_cross_triplet() {
    case "$1" in
    wasm) echo wasm32-unknown-emscripten ;;
    *) echo "$1-linux-gnu" ;;
    esac
}

# Runs a configure script or make for <target>: emscripten's wrappers for
# WebAssembly, which put its compiler and archiver in the environment.
_cross_run() {
    local target=$1
    shift
    if [ "$target" = wasm ]; then
        # Debian's emscripten finds its node modules only there.
        NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" "$@"
    else
        "$@"
    fi
}

_cross_build() {
    local target=$1 package=$2 linux_package=$3 file=$4 work=$5 prefix=$6
    local wanted
    wanted=$(_mingw_linux_version "$linux_package")
    local stamp="$prefix/share/skarvel-deps/$package.version"
    if [ -n "$wanted" ] && [ -f "$stamp" ] && [ "$(head -n1 "$stamp")" = "$wanted" ] &&
        [ -f "$prefix/$file" ]; then
        echo "$package $(tail -n1 "$stamp") for $target: already built"
        return 0
    fi
    _mingw_source "$work" "$package" "$wanted"
    local src="$work/source/tree"
    echo "Cross-building $package $mingw_source_version (static) for $target"
    # Debian's free GMP source leaves the manual out; its configure and
    # Makefile.in still name the folder.
    if [ ! -d "$src/doc" ]; then
        sed -i 's| doc/Makefile||' "$src/configure"
        sed -i -E 's/^(SUBDIRS = .*) doc( |$)/\1\2/' "$src/Makefile.in"
    fi
    local args=(--prefix="$prefix" --enable-static --disable-shared)
    case "$target" in
    aarch64) args+=(--host=aarch64-linux-gnu) ;;
    # No assembly and no host triplet GMP knows: plain C for a 32-bit
    # machine, which is what WebAssembly is to it.
    wasm) args+=(--host=none --disable-assembly) ;;
    esac
    local configure=("$src/configure")
    local make=(make)
    if [ "$target" = wasm ]; then
        configure=(emconfigure "$src/configure")
        make=(emmake make)
        # GMP's helper programs run on the build machine.
        export CC_FOR_BUILD="${CC_FOR_BUILD:-gcc}"
    fi
    if [ "$package" = mpfr4 ]; then
        args+=(--with-gmp="$prefix")
    fi
    local build="$work/build"
    rm -rf "$build"
    mkdir -p "$build"
    (cd "$build" && _cross_run "$target" "${configure[@]}" "${args[@]}" >configure.log 2>&1) || {
        echo "error: configuring $package for $target failed; the end of $build/configure.log:" >&2
        tail -n 20 "$build/configure.log" >&2
        return 1
    }
    (cd "$build" && _cross_run "$target" "${make[@]}" -j2 >make.log 2>&1 &&
        _cross_run "$target" "${make[@]}" install >>make.log 2>&1) || {
        echo "error: building $package for $target failed; the end of $build/make.log:" >&2
        tail -n 20 "$build/make.log" >&2
        return 1
    }
    mkdir -p "$(dirname "$stamp")"
    printf '%s\n%s\n' "${wanted:-$mingw_source_version}" "$mingw_source_version" >"$stamp"
}
