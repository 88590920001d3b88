#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's test command on a brand-new Debian 12 machine: a fresh
# root made with mmdebstrap (variant apt: nothing but the essential packages
# and apt), this checkout mounted into it at the same path, and `bash
# scripts/test.sh` run inside it with chroot. Proves that
# scripts/install-deps.sh installs everything the test command needs, which CI
# on this long-lived machine cannot show. The build it makes (build/, or
# SKARVEL_BUILD_DIR) stays in the checkout, where the later steps of CI use it
# on this machine, whose packages are the same releases. The root is unmounted
# and deleted afterwards, also when a step fails.
#
#   SKARVEL_FRESH_ROOT      where to make the root (default: a new directory under /var/tmp)
#   SKARVEL_APT_SOURCES     apt sources for the root (default: this machine's own,
#                           /etc/apt/sources.list.d/debian.sources)
#   SKARVEL_APT_ARCHIVES    a folder that keeps the packages the root downloads,
#                           mounted as its /var/cache/apt/archives, so a later
#                           run installs the same releases without fetching
#                           them again (default: none, every run fetches)
#   CCACHE_DIR              a compiler cache to share with the root (mounted at
#                           the same path), with the CCACHE_* and
#                           CMAKE_<LANG>_COMPILER_LAUNCHER settings passed on
# Run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

if [ "$(id -u)" -ne 0 ]; then
    echo "error: $0 must run as root (it makes a root file system and chroots into it)" >&2
    exit 1
fi

. scripts/lib/packages.sh
ensure_packages mmdebstrap

sources="${SKARVEL_APT_SOURCES:-/etc/apt/sources.list.d/debian.sources}"
if [ ! -r "$sources" ]; then
    echo "error: cannot read the apt sources $sources" >&2
    exit 1
fi

root="${SKARVEL_FRESH_ROOT:-$(mktemp -d /var/tmp/skarvel-fresh.XXXXXX)}"
mounted=()
cleanup() {
    local status=$? m
    # Innermost mounts first.
    for ((m = ${#mounted[@]} - 1; m >= 0; m--)); do
        umount -R "${mounted[m]}" 2>/dev/null || umount -lR "${mounted[m]}" 2>/dev/null || true
    done
    if [ -n "$root" ] && [ -d "$root" ]; then
        # Never delete through a mount that is still there.
        if findmnt -rn -o TARGET | grep -q "^$root/"; then
            echo "warning: $root still has mounts; left in place" >&2
        else
            rm -rf --one-file-system "$root"
        fi
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start=$(date +%s)
echo "== Making a fresh Debian 12 root in $root"
# The machine's own apt sources reach the same package mirror CI uses.
mmdebstrap --variant=apt --quiet bookworm "$root" "$sources"
echo "root made in $(($(date +%s) - start)) s"

# Name resolution for apt inside the root.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
mount -t sysfs sysfs "$root/sys"
mounted+=("$root/sys")
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mounted+=("$root/dev")
echo "== Mounting $repo"
mkdir -p "$root$repo"
mount --bind "$repo" "$root$repo"
mounted+=("$root$repo")
if [ -n "${SKARVEL_APT_ARCHIVES:-}" ]; then
    mkdir -p "$SKARVEL_APT_ARCHIVES/partial" "$root/var/cache/apt/archives"
    mount --bind "$SKARVEL_APT_ARCHIVES" "$root/var/cache/apt/archives"
    mounted+=("$root/var/cache/apt/archives")
fi
passed=(SKARVEL_WERROR="${SKARVEL_WERROR:-ON}")
if [ -n "${CCACHE_DIR:-}" ]; then
    mkdir -p "$CCACHE_DIR" "$root$CCACHE_DIR"
    mount --bind "$CCACHE_DIR" "$root$CCACHE_DIR"
    mounted+=("$root$CCACHE_DIR")
    while IFS= read -r setting; do
        passed+=("$setting")
    done < <(env | grep -E '^(CCACHE_[A-Z_]+|CMAKE_(C|CXX)_COMPILER_LAUNCHER)=')
fi
[ -z "${SKARVEL_BUILD_DIR:-}" ] || passed+=(SKARVEL_BUILD_DIR="$SKARVEL_BUILD_DIR")

echo "== The README's test command, inside the fresh root"
# A clean environment, as a new root login would have it; CI's settings that
# the scripts read are passed on.
# shellcheck disable=SC2016 # the root's bash expands "$1", the repository's path there
chroot "$root" /usr/bin/env -i \
    HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb "${passed[@]}" \
    /bin/bash -c 'cd "$1" && bash scripts/test.sh' test "$repo"
echo "== Passed on a fresh Debian 12 root in $(($(date +%s) - start)) s"
