# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that build the core for a machine without the x87
# unit (arm64 Linux, WebAssembly): cross-builds MPFR, which the software
# extended format computes with, from Debian's own source package (the
# release the Linux build links) into one static prefix per target that every
# build of the tree shares, so CI builds it once however many builds use it.
#
# MPFR is built on mini-gmp, the one-file subset of GMP in Debian's gmp source
# package (its mini-gmp/ folder, of the release the Linux build links), which
# MPFR's build compiles into libmpfr.a itself: GMP as a library, by far the
# longest to build, is neither built nor linked. The functions of MPFR the
# software format uses (the four operations, rint, log, exp, conversions to
# double and to and from decimal text) are all there on mini-gmp; what
# mini-gmp lacks (mpq_t, mpf_t, gmp_printf and GMP's own macros such as
# GMP_NUMB_BITS) the core does not use (calc/mpfr_include.h). mini-gmp is
# slower than GMP on long numbers; the software format's are 64 bits.
#
#   cross_deps <target> <library>...
#                            build the libraries (mpfr, googletest) for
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
#                            converters built in). The target host is this
#                            machine: MPFR on mini-gmp (mpfr only), for
#                            holding the software format that arm64 and
#                            WebAssembly ship against the x87 unit
#                            (scripts/ci-soft-extended.sh).
#
#   SKARVEL_AARCH64_DEPS_DIR  where the arm64 libraries are built (default
#                             build-deps-aarch64; the prefix is its prefix/)
#   SKARVEL_WASM_DEPS_DIR     the same for WebAssembly (default build-deps-wasm)
#   SKARVEL_HOST_DEPS_DIR     the same for this machine (default build-deps-host)
#
# Sources are fetched as for the Windows libraries (scripts/lib/mingw-deps.sh):
# apt-get source through a private deb-src list, one stamp per library naming
# the release and the recipe built, and a lock on the folder while a run
# checks and builds there.
#
# Needs: dpkg-dev, make and a C compiler for the build machine,
# g++-aarch64-linux-gnu (aarch64) or emscripten (wasm); installed by the
# caller.

# shellcheck source=scripts/lib/mingw-deps.sh
. "$(dirname "${BASH_SOURCE[0]}")/mingw-deps.sh"

# What the core, skarvel-calc and their tests link on a target without the x87
# unit (arm64 adds gconv).
# shellcheck disable=SC2034 # used by the scripts that source this file
cross_calc_libraries=(mpfr googletest cli11 zlib minizip expat libxlsxwriter)

cross_deps() {
    local target=$1 dir library
    shift
    case "$target" in
    aarch64) dir="${SKARVEL_AARCH64_DEPS_DIR:-build-deps-aarch64}" ;;
    wasm) dir="${SKARVEL_WASM_DEPS_DIR:-build-deps-wasm}" ;;
    host) dir="${SKARVEL_HOST_DEPS_DIR:-build-deps-host}" ;;
    *)
        echo "error: cross_deps knows no target '$target' (aarch64, wasm or host)" >&2
        return 1
        ;;
    esac
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    cross_prefix="$dir/prefix"
    _deps_lock "$dir"
    # Released when this function returns; a failing build ends the script,
    # and the lock with it.
    trap '_deps_unlock; trap - RETURN' RETURN
    if [ "$target" = wasm ]; then
        # Debian's emscripten finds its node modules only there; emcc runs
        # them when it links, also within the libraries' own CMake checks.
        export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
    fi
    for library in "$@"; do
        if [ "$target" = host ] && [ "$library" != mpfr ]; then
            echo "error: cross_deps builds mpfr only for this machine, not $library" >&2
            return 1
        fi
        case "$library" in
        mpfr) _cross_mpfr "$target" "$dir/mpfr" "$cross_prefix" ;;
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
    local version recipe
    version=$(dpkg-query -W -f='${Version}' googletest)
    recipe=$(_deps_recipe "$(_cross_triplet "$target")" "$(_cross_toolchain "$target")" \
        _cross_googletest _cross_run)
    if _deps_built "$prefix" googletest "$version" "$recipe" lib/libgtest.a \
        "$(_cross_name "$target")"; then
        return 0
    fi
    local flags=()
    if [ "$target" = wasm ]; then
        # The tests throw and catch with WebAssembly's own exceptions, as the
        # page's code does; a library built with the other kind does not link
        # with it.
        flags+=(-DCMAKE_CXX_FLAGS=-fwasm-exceptions)
    fi
    echo "Cross-building GoogleTest $version for $(_cross_name "$target")"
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
    _deps_stamp "$prefix" googletest "$version" "$version" "$recipe"
}

# glibc's iconv loads the converters of the legacy encodings (windows-1252,
# GBK...) at run time from gconv modules, which Debian's cross C library leaves
# out; they come from the arm64 libc6 package itself, fetched with apt-get
# download through a private list for arm64 (the machine's apt configuration
# stays as it is) and unpacked into <prefix>/lib/gconv.
_cross_gconv() {
    local work=$1 prefix=$2
    local apt_dir="$work/apt" recipe
    recipe=$(_deps_recipe "" "" _cross_gconv)
    # The newest libc6:arm64 the mirror has, once: the modules only convert
    # text, the same in every release.
    if _deps_built "$prefix" gconv "" "$recipe" lib/gconv/gconv-modules arm64; then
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
    mkdir -p "$prefix/lib"
    cp -r "$work/tree/usr/lib/aarch64-linux-gnu/gconv" "$prefix/lib/gconv"
    _deps_stamp "$prefix" gconv "" "libc6 $(dpkg-deb -f "$deb" Version)" "$recipe"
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
    host) gcc -dumpmachine ;;
    *) echo "$1-linux-gnu" ;;
    esac
}

# <target> as the messages name it.
_cross_name() {
    case "$1" in
    host) echo "this machine" ;;
    *) _deps_target_name "$(_cross_triplet "$1")" ;;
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

# MPFR on mini-gmp, static: the mini-gmp/ folder of Debian's gmp source
# package given to MPFR's configure, whose build compiles mini-gmp.c into
# libmpfr.a and installs mini-gmp.h beside mpfr.h. Whoever includes mpfr.h
# then has to define MPFR_USE_MINI_GMP (mpfr.h includes mini-gmp.h instead of
# gmp.h); the pkg-config file says so in its Cflags and names libmpfr alone
# in its Libs (MPFR's own names -lgmp whatever it was built on). A GMP that an
# earlier recipe put into the prefix is taken out, with its stamp and the old
# stamp of MPFR on it, so that nothing links it by mistake.
_cross_mpfr() {
    local target=$1 work=$2 prefix=$3
    local wanted_mpfr wanted_gmp recipe
    wanted_mpfr=$(_mingw_linux_version libmpfr-dev)
    wanted_gmp=$(_mingw_linux_version libgmp-dev)
    recipe=$(_deps_recipe "$(_cross_triplet "$target")" "" _cross_mpfr _cross_run)
    local wanted="${wanted_mpfr:-newest} on mini-gmp of gmp ${wanted_gmp:-newest}"
    if _deps_built "$prefix" mpfr "$wanted" "$recipe" lib/libmpfr.a \
        "$(_cross_name "$target")"; then
        return 0
    fi
    _mingw_source "$work/gmp" gmp "$wanted_gmp"
    local gmp_version=$mingw_source_version
    _mingw_source "$work/mpfr" mpfr4 "$wanted_mpfr"
    local built="$mingw_source_version on mini-gmp of gmp $gmp_version"
    echo "Building mpfr4 $built (static) for $(_cross_name "$target")"
    local args=(--prefix="$prefix" --enable-static --disable-shared
        --with-mini-gmp="$work/gmp/source/tree/mini-gmp")
    case "$target" in
    aarch64) args+=(--host=aarch64-linux-gnu) ;;
    # No host triplet the configure script knows: plain C, which
    # emconfigure's compiler makes WebAssembly of.
    wasm) args+=(--host=none) ;;
    esac
    local configure=("$work/mpfr/source/tree/configure")
    local make=(make)
    if [ "$target" = wasm ]; then
        configure=(emconfigure "${configure[@]}")
        make=(emmake make)
    fi
    local build="$work/build"
    rm -rf "$build"
    mkdir -p "$build"
    (cd "$build" && _cross_run "$target" "${configure[@]}" "${args[@]}" >configure.log 2>&1) || {
        echo "error: configuring mpfr4 for $target failed; the end of $build/configure.log:" >&2
        tail -n 20 "$build/configure.log" >&2
        return 1
    }
    rm -rf "$prefix/include/gmp.h" "$prefix"/lib/libgmp.* "$prefix/lib/pkgconfig/gmp.pc" \
        "$prefix/share/skarvel-deps/gmp.version" "$prefix/share/skarvel-deps/mpfr4.version"
    (cd "$build" && _cross_run "$target" "${make[@]}" -j2 -C src >make.log 2>&1 &&
        _cross_run "$target" "${make[@]}" -C src install >>make.log 2>&1 &&
        _cross_run "$target" "${make[@]}" install-pkgconfigDATA >>make.log 2>&1) || {
        echo "error: building mpfr4 for $target failed; the end of $build/make.log:" >&2
        tail -n 20 "$build/make.log" >&2
        return 1
    }
    if ! ar t "$prefix/lib/libmpfr.a" | grep -qx 'mini-gmp\.o'; then
        echo "error: $prefix/lib/libmpfr.a holds no mini-gmp" >&2
        return 1
    fi
    local pc="$prefix/lib/pkgconfig/mpfr.pc"
    # shellcheck disable=SC2016 # ${libdir} and ${includedir} are pkg-config's
    sed -i -e 's|^Libs:.*|Libs: -L${libdir} -lmpfr|' \
        -e 's|^Cflags:.*|Cflags: -I${includedir} -DMPFR_USE_MINI_GMP|' "$pc"
    if grep -q -- '-lgmp' "$pc" || ! grep -q -- '-DMPFR_USE_MINI_GMP' "$pc"; then
        echo "error: $pc does not say MPFR is built on mini-gmp" >&2
        return 1
    fi
    local mpfr_version=$mingw_source_version
    _deps_notice "$prefix" mpfr "$mpfr_version" "Debian source package mpfr4 $mpfr_version" \
        "$work/mpfr/source/tree/debian/copyright"
    _deps_notice "$prefix" mini-gmp "$gmp_version" \
        "Debian source package gmp $gmp_version (its folder mini-gmp/)" \
        "$work/gmp/source/tree/debian/copyright"
    _deps_stamp "$prefix" mpfr "$wanted" "$built" "$recipe"
}
