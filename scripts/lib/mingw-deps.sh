# SPDX-License-Identifier: MIT
# Sourced by the Windows build scripts: cross-builds the libraries that the
# Windows builds need and Debian ships only for Linux, into one prefix that
# every MinGW-w64 build of the tree shares (found through SKARVEL_MINGW_PREFIX),
# so CI builds each library once however many Windows builds it makes.
#
#   mingw_deps <toolchain file> <library>...   build or copy the libraries
#                                              (libjpeg-turbo, googletest,
#                                              cli11) into the shared prefix;
#                                              sets mingw_prefix to its path
#
#   SKARVEL_MINGW_DEPS_DIR   where the libraries are built and installed
#                            (default build-deps-mingw; the prefix is its
#                            prefix/ folder)
#
# libjpeg-turbo comes from Debian's own source package (the same release as
# the Linux build decodes with), fetched with apt-get source through a private
# deb-src list derived from the machine's apt sources, so neither the system's
# apt configuration nor the repository names a mirror. Each library is built
# once: a stamp in the prefix names its source version, and a later call with
# the same version does nothing.
#
# Needs: cmake, make, dpkg-dev (libjpeg-turbo), googletest (googletest),
# libcli11-dev (cli11), MinGW-w64 GCC; installed by the caller.

mingw_deps() {
    local toolchain=$1 dir library
    shift
    dir="${SKARVEL_MINGW_DEPS_DIR:-build-deps-mingw}"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    mingw_prefix="$dir/prefix"
    for library in "$@"; do
        case "$library" in
        libjpeg-turbo) mingw_build_libjpeg_turbo "$dir/libjpeg-turbo" "$mingw_prefix" "$toolchain" ;;
        googletest) mingw_build_googletest "$dir/googletest" "$mingw_prefix" "$toolchain" ;;
        cli11) mingw_copy_cli11 "$mingw_prefix" ;;
        *)
            echo "error: mingw_deps knows no library $library" >&2
            return 1
            ;;
        esac
    done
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

mingw_build_libjpeg_turbo() {
    local work=$1 prefix=$2 toolchain=$3
    local version stamp="$prefix/share/skarvel-deps/libjpeg-turbo.version"
    version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo 2>/dev/null || true)
    if [ -n "$version" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] &&
        [ -f "$prefix/lib/libturbojpeg.a" ]; then
        echo "libjpeg-turbo $version for MinGW-w64: already built"
        return 0
    fi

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
    echo "Fetching the libjpeg-turbo source package"
    _mingw_apt "$apt_dir" update >/dev/null
    local src="$work/source"
    rm -rf "$src"
    mkdir -p "$src"
    # The source release of the installed Linux library when it is known, so
    # both builds decode with the same code.
    local request=libjpeg-turbo
    if [ -n "$version" ]; then
        request="libjpeg-turbo=$version"
    fi
    (cd "$src" && _mingw_apt "$apt_dir" source --download-only "$request" >/dev/null &&
        dpkg-source --no-check -x ./*.dsc tree >/dev/null)
    if [ -z "$version" ]; then
        version=$(sed -n 's/^Version: //p' "$src"/*.dsc | head -n1)
    fi

    echo "Cross-building libjpeg-turbo $version (static) for MinGW-w64"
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
    mkdir -p "$prefix/lib" "$prefix/include" "$(dirname "$stamp")"
    cp "$build/libturbojpeg.a" "$build/libjpeg.a" "$prefix/lib/"
    cp "$src/tree/turbojpeg.h" "$src/tree/jpeglib.h" "$src/tree/jerror.h" \
        "$src/tree/jmorecfg.h" "$build/jconfig.h" "$prefix/include/"
    echo "$version" >"$stamp"
}

# GoogleTest for MinGW-w64 from the sources Debian's googletest package ships
# (its libgtest-dev is built for Linux). Built once into the prefix.
mingw_build_googletest() {
    local work=$1 prefix=$2 toolchain=$3
    local version stamp="$prefix/share/skarvel-deps/googletest.version"
    version=$(dpkg-query -W -f='${Version}' googletest)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
        echo "GoogleTest $version for MinGW-w64: already built"
        return 0
    fi
    echo "Cross-building GoogleTest $version for MinGW-w64"
    cmake -S /usr/src/googletest -B "$work" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON >/dev/null
    cmake --build "$work" -j2 >/dev/null
    cmake --install "$work" >/dev/null
    mkdir -p "$(dirname "$stamp")"
    echo "$version" >"$stamp"
}

# CLI11 is headers only; its CMake package computes its prefix from its own
# location, so a copy next to the headers serves the cross build without
# exposing the host's /usr/include to the Windows compiler. Copied once per
# version, so the headers keep their times and the builds that include them
# do not recompile. Needs libcli11-dev.
mingw_copy_cli11() {
    local prefix=$1
    local version stamp="$prefix/share/skarvel-deps/cli11.version"
    version=$(dpkg-query -W -f='${Version}' libcli11-dev)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
        echo "CLI11 $version for MinGW-w64: already copied"
        return 0
    fi
    mkdir -p "$prefix/include" "$prefix/share/cmake" "$(dirname "$stamp")"
    rm -rf "$prefix/include/CLI" "$prefix/share/cmake/CLI11"
    cp -r /usr/include/CLI "$prefix/include/"
    cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
    echo "$version" >"$stamp"
}
