# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the Windows build scripts: cross-builds the libraries that the
# Windows builds need and Debian ships only for Linux, into one prefix that
# every MinGW-w64 build of the tree shares (found through SKARVEL_MINGW_PREFIX),
# so CI builds each library once however many Windows builds it makes.
#
#   mingw_deps <toolchain file> <library>...   build or copy the libraries
#                                              (libjpeg-turbo, googletest,
#                                              cli11, zlib, minizip, expat,
#                                              libxlsxwriter) into the shared
#                                              prefix; sets mingw_prefix to
#                                              its path
#
#   SKARVEL_MINGW_DEPS_DIR   where the libraries are built and installed
#                            (default build-deps-mingw; the prefix is its
#                            prefix/ folder)
#
# libjpeg-turbo, zlib, minizip, expat and libxlsxwriter come from Debian's own
# source packages (the releases the Linux build uses, or the newest older one
# the mirror still carries), fetched with apt-get source through a private
# deb-src list derived from the machine's apt sources, so neither the system's
# apt configuration nor the repository names a mirror. Each library is built
# once: a stamp in the prefix names the source release asked for, the one
# built and a hash of the recipe (_deps_recipe), and a later call that asks
# for the same release with the same recipe does nothing. The release asked
# for is the installed Linux package's; without that package, the newest the
# mirror had when the library was built, kept until the package is installed.
# Beside each library the prefix keeps its notice: the copyright file of the
# Debian package it was built from and the release built
# (share/skarvel-deps/<library>.copyright and .source), which
# scripts/lib/notices.py gathers into the packages' notices.
#
# Two runs that share the folder (CI and a build by hand, say) take turns:
# each holds a lock on <folder>/build.lock while it checks and builds, and a
# second one waits for the first to finish.
#
# The workbook libraries are static, with pkg-config files in prefix/lib/
# pkgconfig that cmake/mingw-w64-x86_64.cmake points pkg-config at. A library
# needs the ones before it in this list: zlib, minizip, expat, libxlsxwriter.
# Their builders take the target's GNU triplet (default x86_64-w64-mingw32),
# so scripts/lib/cross-deps.sh builds the same libraries for arm64 Linux and
# WebAssembly.
#
# Needs: cmake, make, dpkg-dev (the source packages), pkg-config, googletest
# (googletest), libcli11-dev (cli11), MinGW-w64 GCC; installed by the caller.

mingw_deps() {
    local toolchain=$1 dir library
    shift
    dir="${SKARVEL_MINGW_DEPS_DIR:-build-deps-mingw}"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    mingw_prefix="$dir/prefix"
    _deps_lock "$dir"
    # Released when this function returns; a failing build ends the script,
    # and the lock with it.
    trap '_deps_unlock; trap - RETURN' RETURN
    for library in "$@"; do
        case "$library" in
        libjpeg-turbo) mingw_build_libjpeg_turbo "$dir/libjpeg-turbo" "$mingw_prefix" "$toolchain" ;;
        googletest) mingw_build_googletest "$dir/googletest" "$mingw_prefix" "$toolchain" ;;
        cli11) mingw_copy_cli11 "$mingw_prefix" ;;
        zlib) mingw_build_zlib "$dir/zlib" "$mingw_prefix" "$toolchain" ;;
        minizip) mingw_build_minizip "$dir/minizip" "$mingw_prefix" "$toolchain" ;;
        expat) mingw_build_expat "$dir/expat" "$mingw_prefix" "$toolchain" ;;
        libxlsxwriter) mingw_build_libxlsxwriter "$dir/libxlsxwriter" "$mingw_prefix" "$toolchain" ;;
        *)
            echo "error: mingw_deps knows no library $library" >&2
            return 1
            ;;
        esac
    done
}

# Takes the lock of the libraries' folder <dir>, waiting (and saying so) while
# another run builds there. Held through a file descriptor, so the lock ends
# with the process if the build fails.
_deps_lock() {
    local dir=$1
    exec {_deps_lock_fd}>>"$dir/build.lock"
    if ! flock -n "$_deps_lock_fd"; then
        echo "Waiting for another run's build in $dir to finish (it holds $dir/build.lock)"
        flock "$_deps_lock_fd"
        echo "The other run's build in $dir has finished"
    fi
}

_deps_unlock() {
    exec {_deps_lock_fd}>&-
}

# The recipe of a library's build as one hash: the text of the shell
# functions <function>... that build it (as declare -f prints them, so
# comments do not count), the toolchain file <toolchain> they configure CMake
# with (its lines other than comments; "" for none), and the versions of the
# C and C++ compilers for <triplet> ("" when nothing is compiled). The stamp
# keeps it beside the source release, so changed flags or patches rebuild the
# library though its release is the same.
_deps_recipe() {
    local triplet=$1 toolchain=$2 function
    shift 2
    {
        for function in "$@"; do
            declare -f "$function"
        done
        if [ -n "$toolchain" ]; then
            grep -v '^[[:space:]]*#' "$toolchain"
        fi
        if [ -n "$triplet" ]; then
            "$(_deps_cc "$triplet")" --version 2>&1 | sed -n 1p
            "$(_deps_cxx "$triplet")" --version 2>&1 | sed -n 1p
        fi
    } | sha256sum | cut -d' ' -f1
}

# Writes a deb822 list with Types: deb-src for every "deb" stanza of the
# machine's own sources (URIs, Suites, Components and Signed-By kept).
_mingw_deb_src_list() {
    local out=$1 f
    : >"$out"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            function flush() {
                if (deb && uris != "" && suites != "") {
                    print "Types: deb-src"
                    print "URIs: " uris
                    print "Suites: " suites
                    if (comps != "") print "Components: " comps
                    if (signed != "") print "Signed-By: " signed
                    print ""
                }
                deb = 0; uris = suites = comps = signed = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            /^Types:/ { deb = ($0 ~ /(^|[ \t])deb([ \t]|$)/) }
            /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
            /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
            /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = $0 }
            END { flush() }
        ' "$f" >>"$out"
    done
    # One-line lists: "deb [options] uri suite components..." becomes deb-src.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[ \t]*deb\([ \t]\)/deb-src\1/p' "$f" >>"$out.list"
    done
    if [ ! -s "$out" ] && [ ! -s "$out.list" ]; then
        echo "error: no Debian package sources found under /etc/apt" >&2
        return 1
    fi
}

# apt-get with the private deb-src list only; the machine's lists stay as
# they are.
_mingw_apt() {
    local dir=$1
    shift
    apt-get -q \
        -o Dir::Etc::SourceList="$dir/sources.list" \
        -o Dir::Etc::SourceParts="$dir/sources.list.d" \
        -o Dir::State::Lists="$dir/lists" \
        -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" \
        -o APT::Sandbox::User=root \
        "$@"
}

# Fetches and unpacks the Debian source package <package> (release <version>
# when given, else the newest) into <work>/source/tree; sets
# mingw_source_version to the release unpacked.
_mingw_source() {
    local work=$1 package=$2 version=$3
    local apt_dir="$work/apt"
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial"
    _mingw_deb_src_list "$apt_dir/sources.list.d/deb-src.sources"
    if [ -s "$apt_dir/sources.list.d/deb-src.sources.list" ]; then
        mv "$apt_dir/sources.list.d/deb-src.sources.list" "$apt_dir/sources.list"
    else
        rm -f "$apt_dir/sources.list.d/deb-src.sources.list"
        : >"$apt_dir/sources.list"
    fi
    echo "Fetching the $package source package"
    _mingw_apt "$apt_dir" update >/dev/null
    local src="$work/source"
    rm -rf "$src"
    mkdir -p "$src"
    # The wanted release first, then every release the lists know, newest
    # first: a mirror may list a release whose files it does not carry (yet).
    local candidates=() candidate
    if [ -n "$version" ]; then
        candidates+=("$version")
    fi
    mapfile -t -O "${#candidates[@]}" candidates < <(
        apt-cache -o Dir::Etc::SourceList="$apt_dir/sources.list" \
            -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
            -o Dir::State::Lists="$apt_dir/lists" \
            -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" \
            showsrc "$package" 2>/dev/null |
            awk -v p="$package" '/^Package: / { ours = ($2 == p) } ours && /^Version: / { print $2 }' |
            sort -u | sort -r -V | grep -vxF -e "$version")
    mingw_source_version=
    for candidate in "${candidates[@]}"; do
        rm -rf "$src" && mkdir -p "$src"
        if (cd "$src" && _mingw_apt "$apt_dir" source --download-only "$package=$candidate" \
            >/dev/null 2>&1); then
            mingw_source_version=$candidate
            break
        fi
        echo "($package $candidate cannot be fetched; trying an older release)"
    done
    if [ -z "$mingw_source_version" ]; then
        echo "error: no release of the $package source package can be fetched" >&2
        return 1
    fi
    (cd "$src" && dpkg-source --no-check -x ./*.dsc tree >/dev/null)
}

mingw_build_libjpeg_turbo() {
    local work=$1 prefix=$2 toolchain=$3
    local wanted recipe
    # The source release of the Linux library the window's build uses, so
    # both builds decode with the same code: its development packages are
    # what install-deps.sh installs (the run-time library comes with them,
    # but a machine may lack all three).
    wanted=$(_mingw_linux_version libjpeg62-turbo-dev)
    [ -n "$wanted" ] || wanted=$(_mingw_linux_version libturbojpeg0-dev)
    recipe=$(_deps_recipe x86_64-w64-mingw32 "$toolchain" mingw_build_libjpeg_turbo)
    if _deps_built "$prefix" libjpeg-turbo "$wanted" "$recipe" lib/libturbojpeg.a MinGW-w64; then
        return 0
    fi

    _mingw_source "$work" libjpeg-turbo "$wanted"
    local src="$work/source"

    echo "Cross-building libjpeg-turbo $mingw_source_version (static) for MinGW-w64"
    local build="$work/build"
    rm -rf "$build"
    # Static only, with the TurboJPEG API; no SIMD (it would need nasm and
    # buys nothing for one picture at start-up); no tools or tests.
    cmake -S "$src/tree" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-Os -DNDEBUG -ffunction-sections -fdata-sections" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON \
        -DWITH_SIMD=OFF -DWITH_JAVA=OFF -DWITH_12BIT=OFF >/dev/null
    cmake --build "$build" -j2 --target turbojpeg-static jpeg-static >/dev/null
    # Install the two libraries and the headers by hand: the project's install
    # rules also want the tools and manuals that were not built.
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$build/libturbojpeg.a" "$build/libjpeg.a" "$prefix/lib/"
    cp "$src/tree/turbojpeg.h" "$src/tree/jpeglib.h" "$src/tree/jerror.h" \
        "$src/tree/jmorecfg.h" "$build/jconfig.h" "$prefix/include/"
    _deps_notice "$prefix" libjpeg-turbo "$mingw_source_version" \
        "Debian source package libjpeg-turbo $mingw_source_version" "$src/tree/debian/copyright"
    _deps_stamp "$prefix" libjpeg-turbo "$wanted" "$mingw_source_version" "$recipe"
}

# GoogleTest for MinGW-w64 from the sources Debian's googletest package ships
# (its libgtest-dev is built for Linux). Built once into the prefix.
mingw_build_googletest() {
    local work=$1 prefix=$2 toolchain=$3
    local version recipe
    version=$(dpkg-query -W -f='${Version}' googletest)
    recipe=$(_deps_recipe x86_64-w64-mingw32 "$toolchain" mingw_build_googletest)
    if _deps_built "$prefix" googletest "$version" "$recipe" lib/libgtest.a MinGW-w64; then
        return 0
    fi
    echo "Cross-building GoogleTest $version for MinGW-w64"
    rm -rf "$work"
    cmake -S /usr/src/googletest -B "$work" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON >/dev/null
    cmake --build "$work" -j2 >/dev/null
    cmake --install "$work" >/dev/null
    _deps_stamp "$prefix" googletest "$version" "$version" "$recipe"
}

# CLI11 is headers only; its CMake package computes its prefix from its own
# location, so a copy next to the headers serves the cross build without
# exposing the host's /usr/include to the cross compiler. Copied once per
# version, so the headers keep their times and the builds that include them
# do not recompile. Needs libcli11-dev.
mingw_copy_cli11() {
    local prefix=$1 triplet=${2:-x86_64-w64-mingw32}
    local version recipe
    version=$(dpkg-query -W -f='${Version}' libcli11-dev)
    recipe=$(_deps_recipe "" "" mingw_copy_cli11)
    if _deps_built "$prefix" cli11 "$version" "$recipe" share/cmake/CLI11/CLI11Config.cmake \
        "$(_deps_target_name "$triplet")"; then
        return 0
    fi
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    rm -rf "$prefix/include/CLI" "$prefix/share/cmake/CLI11"
    cp -r /usr/include/CLI "$prefix/include/"
    cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
    _deps_notice "$prefix" cli11 "$version" "Debian package libcli11-dev $version" \
        /usr/share/doc/libcli11-dev/copyright
    _deps_stamp "$prefix" cli11 "$version" "$version" "$recipe"
}

# The source release of an installed Linux package ("" when it is not
# installed), so that both builds run the same code.
_mingw_linux_version() {
    dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true
}

# Whether <library> is in <prefix> as asked already: its stamp
# (share/skarvel-deps/<library>.version) names the release asked for on its
# first line ("newest" when no Linux package named one), the one built on the
# second (an older one when the mirror no longer had it) and the recipe's hash
# on the third, and <file> exists. Says so, for <target>, when it is.
_deps_built() {
    local prefix=$1 library=$2 wanted=${3:-newest} recipe=$4 file=$5 target=$6
    local stamp="$prefix/share/skarvel-deps/$library.version"
    [ -f "$stamp" ] && [ -f "$prefix/$file" ] &&
        [ "$(sed -n 1p "$stamp")" = "$wanted" ] &&
        [ "$(sed -n 3p "$stamp")" = "recipe $recipe" ] || return 1
    echo "$library $(sed -n 2p "$stamp") for $target: already built"
}

# Keeps the notice of <library> beside it in <prefix>, for the packages'
# notices (scripts/lib/notices.py): the copyright file <copyright> as the
# Debian package it was built from ships it, and a file naming the release
# <version> and that package (<origin>, "Debian source package zlib 1:1.2.13").
_deps_notice() {
    local prefix=$1 library=$2 version=$3 origin=$4 copyright=$5
    mkdir -p "$prefix/share/skarvel-deps"
    cp "$copyright" "$prefix/share/skarvel-deps/$library.copyright"
    printf '%s\n%s\n' "$version" "$origin" >"$prefix/share/skarvel-deps/$library.source"
}

# Writes the stamp _deps_built reads: the release asked for (<wanted>, ""
# for the newest), the release <built> and the recipe's hash.
_deps_stamp() {
    local prefix=$1 library=$2 wanted=${3:-newest} built=$4 recipe=$5
    mkdir -p "$prefix/share/skarvel-deps"
    printf '%s\n%s\nrecipe %s\n' "$wanted" "$built" "$recipe" \
        >"$prefix/share/skarvel-deps/$library.version"
}

# The C compiler and archiver for the target <triplet>; MinGW-w64's with
# POSIX threads, as the toolchain file picks it; emscripten's for WebAssembly.
_deps_cc() {
    case "$1" in
    wasm32-*) command -v emcc ;;
    *) command -v "$1-gcc-posix" || command -v "$1-gcc" ;;
    esac
}

_deps_cxx() {
    case "$1" in
    wasm32-*) command -v em++ ;;
    *) command -v "$1-g++-posix" || command -v "$1-g++" ;;
    esac
}

_deps_ar() {
    case "$1" in
    wasm32-*) command -v emar ;;
    *) command -v "$1-ar" ;;
    esac
}

# The target <triplet> as the messages name it.
_deps_target_name() {
    case "$1" in
    x86_64-w64-mingw32) echo MinGW-w64 ;;
    aarch64-linux-gnu) echo arm64 ;;
    wasm32-*) echo WebAssembly ;;
    *) echo "$1" ;;
    esac
}

# zlib: its sources compiled and archived as libz.a, as its own Windows
# makefile does (Debian's source package leaves that makefile out).
mingw_build_zlib() {
    local work=$1 prefix=$2 triplet=${4:-x86_64-w64-mingw32}
    local wanted cc recipe
    wanted=$(_mingw_linux_version zlib1g-dev)
    recipe=$(_deps_recipe "$triplet" "" mingw_build_zlib _deps_cc _deps_ar)
    if _deps_built "$prefix" zlib "$wanted" "$recipe" lib/libz.a \
        "$(_deps_target_name "$triplet")"; then
        return 0
    fi
    _mingw_source "$work" zlib "$wanted"
    local src="$work/source/tree" build="$work/build" f
    echo "Cross-building zlib $mingw_source_version (static) for $(_deps_target_name "$triplet")"
    cc=$(_deps_cc "$triplet")
    # On POSIX the file functions come from <unistd.h> (zlib's configure
    # says so in zconf.h; here it is said on the command line).
    local flags=(-O2 -DNDEBUG)
    [[ "$triplet" = *-mingw32 ]] || flags+=(-DZ_HAVE_UNISTD_H)
    rm -rf "$build"
    mkdir -p "$build" "$prefix/lib/pkgconfig" "$prefix/include"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
        inflate inftrees trees uncompr zutil; do
        "$cc" "${flags[@]}" -c "$src/$f.c" -o "$build/$f.o"
    done
    rm -f "$prefix/lib/libz.a"
    "$(_deps_ar "$triplet")" rcs "$prefix/lib/libz.a" "$build"/*.o
    cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
    local version
    version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
    sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|\${prefix}|; s|@libdir@|\${exec_prefix}/lib|" \
        -e "s|@sharedlibdir@|\${libdir}|; s|@includedir@|\${prefix}/include|; s|@VERSION@|$version|" \
        "$src/zlib.pc.in" >"$prefix/lib/pkgconfig/zlib.pc"
    _deps_notice "$prefix" zlib "$mingw_source_version" \
        "Debian source package zlib $mingw_source_version" "$src/debian/copyright"
    _deps_stamp "$prefix" zlib "$wanted" "$mingw_source_version" "$recipe"
}

# minizip from Debian's minizip source package (what libminizip-dev is built
# from), for Windows with its Win32 file functions, which libxlsxwriter uses to
# open a workbook by its wide (Unicode) path. Needs zlib.
mingw_build_minizip() {
    local work=$1 prefix=$2 triplet=${4:-x86_64-w64-mingw32}
    local wanted cc recipe
    wanted=$(_mingw_linux_version libminizip-dev)
    recipe=$(_deps_recipe "$triplet" "" mingw_build_minizip _deps_cc _deps_ar)
    if _deps_built "$prefix" minizip "$wanted" "$recipe" lib/libminizip.a \
        "$(_deps_target_name "$triplet")"; then
        return 0
    fi
    _mingw_source "$work" minizip "$wanted"
    local src="$work/source/tree" build="$work/build" f
    echo "Cross-building minizip $mingw_source_version (static) for $(_deps_target_name "$triplet")"
    cc=$(_deps_cc "$triplet")
    local units=(ioapi unzip zip mztools) headers=(ioapi unzip zip mztools crypt)
    case "$triplet" in
    *-mingw32) units+=(iowin32) headers+=(iowin32) ;;
    esac
    rm -rf "$build"
    mkdir -p "$build" "$prefix/lib/pkgconfig" "$prefix/include/minizip"
    for f in "${units[@]}"; do
        "$cc" -O2 -DNDEBUG -I"$prefix/include" -c "$src/$f.c" -o "$build/$f.o"
    done
    rm -f "$prefix/lib/libminizip.a"
    "$(_deps_ar "$triplet")" rcs "$prefix/lib/libminizip.a" "$build"/*.o
    for f in "${headers[@]}"; do
        cp "$src/$f.h" "$prefix/include/minizip/"
    done
    local version
    version=$(sed -n 's/^AC_INIT(\[minizip\], \[\([^]]*\)\].*/\1/p' "$src/configure.ac")
    sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|\${prefix}|; s|@libdir@|\${exec_prefix}/lib|" \
        -e "s|@includedir@|\${prefix}/include|; s|@PACKAGE_VERSION@|${version:-1.1}|" \
        -e "s|^Libs.private: -lz|Requires.private: zlib|" \
        "$src/minizip.pc.in" >"$prefix/lib/pkgconfig/minizip.pc"
    _deps_notice "$prefix" minizip "$mingw_source_version" \
        "Debian source package minizip $mingw_source_version" "$src/debian/copyright"
    _deps_stamp "$prefix" minizip "$wanted" "$mingw_source_version" "$recipe"
}

# expat, static. Its header marks the functions as imported from a DLL on
# Windows unless XML_STATIC is defined, so the pkg-config file defines it.
mingw_build_expat() {
    local work=$1 prefix=$2 toolchain=$3 triplet=${4:-x86_64-w64-mingw32}
    local wanted recipe
    wanted=$(_mingw_linux_version libexpat1-dev)
    recipe=$(_deps_recipe "$triplet" "$toolchain" mingw_build_expat)
    if _deps_built "$prefix" expat "$wanted" "$recipe" lib/libexpat.a \
        "$(_deps_target_name "$triplet")"; then
        return 0
    fi
    _mingw_source "$work" expat "$wanted"
    echo "Cross-building expat $mingw_source_version (static) for $(_deps_target_name "$triplet")"
    local build="$work/build"
    # Debian builds expat with its configure script, which defines XML_DTD as
    # 1, and its patches test "#if XML_DTD == 1"; the CMake build defines it
    # empty unless told the value.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' \
        "$work/source/tree/expat/expat_config.h.cmake"
    rm -rf "$build"
    cmake -S "$work/source/tree/expat" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON >/dev/null
    cmake --build "$build" -j2 >/dev/null
    cmake --install "$build" >/dev/null
    sed -i 's|^Cflags: \(.*\)|Cflags: \1 -DXML_STATIC|' "$prefix/lib/pkgconfig/expat.pc"
    _deps_notice "$prefix" expat "$mingw_source_version" \
        "Debian source package expat $mingw_source_version" "$work/source/tree/debian/copyright"
    _deps_stamp "$prefix" expat "$wanted" "$mingw_source_version" "$recipe"
}

# libxlsxwriter, static, on the minizip above (as Debian builds it, with the
# system's minizip). Its MinGW build would open files with the narrow fopen,
# which takes paths in the ANSI code page; the lines that exclude MinGW from
# the Windows code are dropped, so it takes UTF-8 paths and opens them as
# wide paths, as its Windows build does. Numbers are written with its own
# shortest round-trip conversion (USE_DTOA_LIBRARY) rather than printf's
# "%.16G", which follows the user's locale (a decimal comma) and can drop the
# 17th digit a double needs. Needs zlib and minizip.
mingw_build_libxlsxwriter() {
    local work=$1 prefix=$2 toolchain=$3 triplet=${4:-x86_64-w64-mingw32}
    local wanted recipe
    wanted=$(_mingw_linux_version libxlsxwriter-dev)
    recipe=$(_deps_recipe "$triplet" "$toolchain" mingw_build_libxlsxwriter)
    if _deps_built "$prefix" libxlsxwriter "$wanted" "$recipe" lib/libxlsxwriter.a \
        "$(_deps_target_name "$triplet")"; then
        return 0
    fi
    _mingw_source "$work" libxlsxwriter "$wanted"
    local src="$work/source/tree" build="$work/build"
    echo "Cross-building libxlsxwriter $mingw_source_version (static) for" \
        "$(_deps_target_name "$triplet")"
    if [[ "$triplet" = *-mingw32 ]]; then
        # Drop "#ifdef __MINGW32__ / #undef _WIN32 / #endif".
        sed -i '/^#ifdef __MINGW32__$/{N;N;/\n#undef _WIN32\n#endif$/d}' \
            "$src/src/packager.c" "$src/src/utility.c"
        if grep -q '^#undef _WIN32' "$src/src/packager.c" "$src/src/utility.c"; then
            echo "error: libxlsxwriter's MinGW exclusion was not found where expected" >&2
            return 1
        fi
    fi
    rm -rf "$build"
    # The toolchain file looks for libraries in the prefix it is given;
    # emscripten's, in the roots CMAKE_FIND_ROOT_PATH lists.
    local prefix_variable=SKARVEL_CROSS_PREFIX
    case "$triplet" in
    *-mingw32) prefix_variable=SKARVEL_MINGW_PREFIX ;;
    wasm32-*) prefix_variable=CMAKE_FIND_ROOT_PATH ;;
    esac
    # Its messages name their source file (__FILE__): under a fixed name, not
    # the path of this build, which would otherwise ship in every program.
    CFLAGS="-ffile-prefix-map=$src=libxlsxwriter" cmake -S "$src" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -D"$prefix_variable"="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=ON -DUSE_DTOA_LIBRARY=ON \
        -DMINIZIP_ROOT="$prefix" \
        -DZLIB_ROOT="$prefix" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF >/dev/null
    cmake --build "$build" -j2 >/dev/null
    cmake --install "$build" >/dev/null
    # Linked statically, it needs minizip and zlib after it.
    # shellcheck disable=SC2016 # ${libdir} is pkg-config's variable, written as it is
    sed -i -e 's|^Libs: .*|Libs: -L${libdir} -lxlsxwriter|' \
        -e '$a Requires.private: minizip zlib' "$prefix/lib/pkgconfig/xlsxwriter.pc"
    _deps_notice "$prefix" libxlsxwriter "$mingw_source_version" \
        "Debian source package libxlsxwriter $mingw_source_version" "$src/debian/copyright"
    _deps_stamp "$prefix" libxlsxwriter "$wanted" "$mingw_source_version" "$recipe"
}
