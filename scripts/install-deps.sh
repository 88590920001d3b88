#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages Skarvel needs to build, run and test.
# Run as root (or with sudo available). Skips apt entirely when everything is
# already there, so repeated builds stay fast.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    # The compiler cache CI builds with (.ci/run); plain builds do not use it.
    ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    # The benchmarks' instruction counts (callgrind; window_bench -callgrind).
    valgrind
    libcli11-dev
    # The x87 extended format in software, for targets without an x87 unit
    # (SKARVEL_EXTENDED=software) and for the tests that hold it against the x87.
    libmpfr-dev libgmp-dev
    # Workbooks in and out of skarvel-calc, and the spreadsheet library that
    # reads back what it wrote in the tests.
    libminizip-dev zlib1g-dev libexpat1-dev libxlsxwriter-dev python3-openpyxl
    qt6-base-dev qt6-base-dev-tools
    libjpeg62-turbo-dev libturbojpeg0-dev
    fonts-wqy-microhei fonts-liberation2
    locales
    xvfb xauth
    clang-14 libclang-rt-14-dev
    appstream desktop-file-utils
    # groff checks the manual page's roff in a test.
    groff-base
    # Qt's own texts in Chinese (context menus, standard buttons).
    qt6-translations-l10n
    # The accessibility tree read from outside: an AT-SPI bus in a D-Bus
    # session, and its Python client.
    dbus-daemon at-spi2-core python3-pyatspi
    # The Windows resource script is compiled by a test: windres runs the
    # MinGW C compiler as its preprocessor and needs the Windows headers.
    binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    # The arm64 build: Debian's cross compiler and the emulator its tests run
    # under (scripts/ci-arm64.sh).
    g++-aarch64-linux-gnu qemu-user
    # The page (scripts/build-web.sh): WebAssembly with MPFR on mini-gmp built
    # from their Debian sources, packed as a zip, and tested in headless
    # Chromium.
    emscripten dpkg-dev zip unzip chromium chromium-driver python3-selenium
    # The notices of the libraries compiled into each package are read from
    # and written as Debian copyright files (scripts/lib/notices.py).
    python3-debian
)

. "$(dirname "$0")/lib/packages.sh"
ensure_packages "${packages[@]}"

# A locale with a decimal comma, for the tests that prove the number texts do
# not follow the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
