# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that make packages: the time they write into
# archives, installers and program headers, so that two builds of one commit
# give the same bytes. It is the time of the last commit (SOURCE_DATE_EPOCH
# when the caller sets it; the top CMakeLists.txt's modification time outside
# a git checkout), exported for the tools that read it themselves (CPack,
# the linker, strip, dpkg-deb).

source_date_epoch() {
    if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
    fi
    export SOURCE_DATE_EPOCH
}
