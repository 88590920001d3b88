#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows distribution: cross-compiles Skarvel for 64-bit Windows with Debian's
# MinGW-w64 GCC (the window skarvel.exe and skarvel-calc.exe) and writes
#
#   dist/skarvel-<version>-win64.zip          the programs, README.txt, LICENSE.txt
#                                             and THIRD-PARTY-NOTICES.txt
#   dist/skarvel-<version>-win64-setup.exe    a 64-bit Unicode NSIS setup program
#
# both made by CPack from the install rules. Before packing it checks what
# ships, i.e. what `cmake --install --strip` installs (its install manifest):
# every program needs no DLL beyond Windows' own and stays within the size
# budget. Afterwards it checks that the zip and the setup program hold exactly
# the installed files. scripts/ci-windows-install.sh installs and removes the
# setup program under wine.
#
# The libraries it links (libjpeg-turbo for the window's picture, CLI11 for
# skarvel-calc) are built by scripts/lib/mingw-deps.sh into the prefix that
# all Windows builds share.
#
#   SKARVEL_WERROR=ON|OFF        treat warnings as errors (default ON)
#   SKARVEL_WIN32_BUILD_DIR      pack from this build, the one that
#                                scripts/ci-win32-window.sh made and tested
#                                (configured alike; only what changed since is
#                                compiled), instead of a build of its own
#   SKARVEL_WIN64_BUILD_DIR      its own build directory otherwise (default
#                                build-win64)
#   SKARVEL_MINGW_DEPS_DIR       the libraries built for MinGW-w64 (default
#                                build-deps-mingw)
set -euo pipefail
cd "$(dirname "$0")/.."
src_dir="$PWD"

packages=(
    cmake make file dpkg-dev pkg-config
    libcli11-dev python3-debian
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
    nsis python3 zip unzip p7zip-full
)
. scripts/lib/packages.sh
. scripts/lib/steps.sh
. scripts/lib/windows.sh
. scripts/lib/mingw-deps.sh
ensure_packages "${packages[@]}"

build_dir=$(windows_package_build_dir)
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"
stage="$build_dir/stage"
dist_dir="$src_dir/dist"

# The largest a shipped program may be once stripped: 1.5 MiB for the
# window; 2.5 MiB for skarvel-calc.exe, which also carries a ZIP and XML
# reader and a workbook writer (zlib, minizip, expat, libxlsxwriter).
max_bytes_of() {
    case "$1" in
    skarvel-calc.exe) echo $((5 * 1024 * 1024 / 2)) ;;
    *) echo $((3 * 1024 * 1024 / 2)) ;;
    esac
}
# What a shipped program may import: Windows' own libraries (the C run time
# msvcrt / ucrtbase and the api-ms-win-* sets included), nothing of MinGW's
# and nothing else to ship beside it.
system_dlls='^(kernel32|user32|gdi32|comctl32|shell32|advapi32|msvcrt|ucrtbase|ole32|oleaut32|oleacc|uxtheme|imm32|comdlg32|shlwapi|version|ws2_32|api-ms-win-[a-z0-9-]+)\.dll$'

# strip writes this time into each program's header (the linker leaves the
# field 0) instead of the current time, and CPack onto the zip's entries, so
# the programs in the zip, in the setup program and in a rebuild from the same
# commit are the same bytes.
. scripts/lib/source-date.sh
source_date_epoch

step "Dependencies for MinGW-w64"
mingw_deps "$src_dir/cmake/mingw-w64-x86_64.cmake" libjpeg-turbo cli11 zlib minizip expat libxlsxwriter

step "Cross build in $build_dir"
if [ -n "${SKARVEL_WIN32_BUILD_DIR:-}" ]; then
    # The window's build keeps its tests; they are not part of what ships.
    windows_configure "$build_dir" "$mingw_prefix" >/dev/null
else
    windows_configure "$build_dir" "$mingw_prefix" -DSKARVEL_BUILD_TESTS=OFF >/dev/null
fi
# The programs that ship; a tree without the window target stops here.
cmake --build "$build_dir" -j2 --target skarvel skarvel-calc ||
    fail "could not build skarvel.exe and skarvel-calc.exe in $build_dir (see above)"

step "What ships"
rm -rf "$stage"
cmake --install "$build_dir" --prefix "$stage" --strip >/dev/null
# The installed files relative to the prefix, from the manifest of this install.
mapfile -t shipped < <(sed -e "s|^$stage/||" -e 's|^\./||' "$build_dir/install_manifest.txt" | sort)
printf '  %s\n' "${shipped[@]}"
# CPack's own installs below overwrite the manifest; the list stays here for
# scripts/ci-windows-install.sh.
printf '%s\n' "${shipped[@]}" >"$build_dir/shipped-files.txt"
has_file() {
    local f
    for f in "${shipped[@]}"; do [ "$f" = "$1" ] && return 0; done
    return 1
}
for required in skarvel.exe skarvel-calc.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    has_file "$required" || fail "the install rules do not install $required"
done
# The Windows packages are flat: no Unix folders such as share/doc.
for f in "${shipped[@]}"; do
    case "$f" in */*) fail "the Windows packages would install $f in a folder" ;; esac
done

programs=()
for f in "${shipped[@]}"; do
    case "$f" in *.exe) programs+=("$f") ;; esac
done
printf '\n%-20s %10s %10s  %s\n' program bytes budget imports
for program in "${programs[@]}"; do
    path="$stage/$program"
    description=$(file -b "$path")
    case "$description" in
    "PE32+ executable"*x86-64*) ;;
    *) fail "$program is not a 64-bit Windows program: $description" ;;
    esac
    if x86_64-w64-mingw32-objdump -h "$path" | grep -q '\.debug'; then
        fail "$program still carries debug information"
    fi
    mapfile -t imports < <(x86_64-w64-mingw32-objdump -p "$path" |
        sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
    size=$(stat -c %s "$path")
    max_program_bytes=$(max_bytes_of "$program")
    printf '%-20s %10d %10d  %s\n' "$program" "$size" "$max_program_bytes" "${imports[*]}"
    for dll in "${imports[@]}"; do
        grep -qE "$system_dlls" <<<"$dll" ||
            fail "$program needs $dll, which is not part of Windows"
    done
    [ "$size" -le "$max_program_bytes" ] ||
        fail "$program is $size bytes stripped, more than $max_program_bytes"
done

step "Packages"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
[ -n "$version" ] || fail "no CPACK_PACKAGE_VERSION in $build_dir/CPackConfig.cmake"
zip_name="skarvel-$version-win64.zip"
setup_name="skarvel-$version-win64-setup.exe"
rm -f "$build_dir/$zip_name" "$build_dir/$setup_name"
(cd "$build_dir" && cpack -G "ZIP;NSIS")
for f in "$zip_name" "$setup_name"; do
    [ -f "$build_dir/$f" ] || fail "CPack did not write $f"
done

step "Contents of $zip_name"
# Everything lies in one folder named like the archive.
top="skarvel-$version-win64"
zip_files=$(unzip -Z1 "$build_dir/$zip_name" | grep -v '/$' | sort)
echo "$zip_files"
wanted=$(printf '%s\n' "${shipped[@]/#/$top/}" | sort)
if [ "$zip_files" != "$wanted" ]; then
    diff -u <(echo "$wanted") <(echo "$zip_files") || true
    fail "$zip_name does not hold exactly the installed files"
fi
for f in "${shipped[@]}"; do
    unzip -p "$build_dir/$zip_name" "$top/$f" | cmp -s - "$stage/$f" ||
        fail "$top/$f in $zip_name differs from the installed $f"
done

step "Contents of $setup_name"
description=$(file -b "$build_dir/$setup_name")
echo "$description"
case "$description" in
"PE32+ executable (GUI) x86-64"*) ;;
*) fail "$setup_name is not a 64-bit NSIS setup program: $description" ;;
esac
# 7-Zip reads an NSIS installer: its files, the uninstaller it writes, and
# the NSIS plug-ins under $PLUGINSDIR.
listing=$(7z l -slt "$build_dir/$setup_name")
grep -qx 'Type = Nsis' <<<"$listing" || fail "7-Zip does not read $setup_name as an NSIS installer"
# shellcheck disable=SC2016 # $PLUGINSDIR is NSIS's, matched literally
setup_files=$(sed -n 's/^Path = //p' <<<"$listing" | tail -n +2 | grep -v '^\$PLUGINSDIR/' | sort)
echo "$setup_files"
wanted=$(printf '%s\n' "${shipped[@]}" Uninstall.exe | sort)
if [ "$setup_files" != "$wanted" ]; then
    diff -u <(echo "$wanted") <(echo "$setup_files") || true
    fail "$setup_name does not hold exactly the installed files and its uninstaller"
fi
unpacked="$build_dir/setup-contents"
rm -rf "$unpacked"
7z x -y -o"$unpacked" "$build_dir/$setup_name" >/dev/null
for f in "${shipped[@]}"; do
    cmp -s "$unpacked/$f" "$stage/$f" || fail "$f in $setup_name differs from the installed $f"
done

step "dist/"
mkdir -p "$dist_dir"
cp "$build_dir/$zip_name" "$build_dir/$setup_name" "$dist_dir/"
ls -l "$dist_dir/$zip_name" "$dist_dir/$setup_name"
echo
echo "Windows packages written: dist/$zip_name, dist/$setup_name"
