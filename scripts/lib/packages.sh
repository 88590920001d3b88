# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the project's scripts: installs the Debian packages given as
# arguments that are not installed yet, and does nothing (no apt-get update,
# no network) when all of them are. Needs root or sudo for an install.

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get that waits for another apt-get or dpkg of this machine instead of
# failing on its lock: CI installs packages in several steps at once (the
# fresh root's tools beside the test command's packages, the page's libraries
# beside the window's), and on a brand-new machine each of them installs.
# One lock of our own serialises the project's scripts (apt-get's wait for
# the package lists' lock is not configurable); DPkg::Lock::Timeout covers
# anything else that holds dpkg's lock.
apt_get() {
    as_root flock --timeout 1800 /var/lock/skarvel-apt.lock \
        env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1800 "$@"
}

ensure_packages() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        apt_get update -q
        apt_get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# Makes the glibc locale NAME ("zh_CN.UTF-8") unless the system has it: a
# program that takes its language from LANG (wine among them) falls back to
# English when the locale LANG names is not there. Needs the package locales.
ensure_locale() {
    local name=$1 normal
    normal=$(echo "${name}" | sed 's/\.[Uu][Tt][Ff]-\?8$/.utf8/')
    if ! locale -a 2>/dev/null | grep -qx "$normal"; then
        as_root localedef -i "${name%%.*}" -f UTF-8 "$name"
    fi
}
