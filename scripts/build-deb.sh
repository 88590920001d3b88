#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds Skarvel (in the build directory that run.sh
# and test.sh share) and makes the Debian package dist/skarvel_<version>_<arch>.deb.
#   SKARVEL_BUILD_DIR   build directory (default build)
#   SKARVEL_WERROR      treat warnings as errors (default ON)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# dpkg-shlibdeps (dpkg-dev) finds the package's library dependencies.
. scripts/lib/packages.sh
ensure_packages dpkg-dev file

. scripts/lib/build.sh
skarvel_build
build_dir=$(skarvel_build_dir)

rm -f "$build_dir"/skarvel_*.deb
# CPack writes the last commit's time into the archive headers and onto every
# file of the package, so one commit gives the same .deb wherever it is built.
. scripts/lib/source-date.sh
source_date_epoch
(cd "$build_dir" && cpack -G DEB)
shopt -s nullglob
debs=("$build_dir"/skarvel_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "error: expected one skarvel_*.deb in $build_dir, found ${#debs[@]}" >&2
    exit 1
fi
mkdir -p dist
rm -f dist/skarvel_*.deb
cp "${debs[0]}" dist/
echo "Package: dist/$(basename "${debs[0]}")"
