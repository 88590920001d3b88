#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Gives the uninstaller its own version strings.

NSIS writes the uninstaller from the setup program's own executable header, so
both carry one version resource, which describes the setup program. makensis
runs this on the uninstaller before packing it (!uninstfinalize): it sets the
strings named on the command line, e.g.

    nsis-uninstaller-version.py Uninstall.exe \
        "FileDescription=Skarvel Uninstall" OriginalFilename=Uninstall.exe

The resource is rebuilt in place and must not grow: the new strings may not
be longer in total than the old ones (the setup program's file name is longer
than the uninstaller's). NSIS checks its file on start: a CRC-32 of all but
its first 512 bytes in its last four, which is written again.
"""
import struct
import sys
import zlib

KEY = "VS_VERSION_INFO".encode("utf-16-le") + b"\0\0"


def align(offset):
    return (offset + 3) & ~3


def parse(data, offset):
    """One node of the version resource: [key, type, value, children]."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    pos = offset + 6
    key_end = pos
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
    key = data[pos:key_end].decode("utf-16-le")
    pos = align(key_end + 2)
    # A text value counts its characters (with the closing zero), a binary one
    # its bytes.
    size = value_length * 2 if kind == 1 else value_length
    value = data[pos : pos + size]
    pos = align(pos + size)
    children = []
    while pos < end:
        child, child_end = parse(data, pos)
        children.append(child)
        pos = align(child_end)
    return [key, kind, value, children], end


def serialize(node):
    key, kind, value, children = node
    body = bytearray(key.encode("utf-16-le") + b"\0\0")
    body += b"\0" * (align(6 + len(body)) - 6 - len(body))
    body += value
    for child in children:
        body += b"\0" * (align(6 + len(body)) - 6 - len(body))
        body += serialize(child)
    value_length = len(value) // 2 if kind == 1 else len(value)
    return struct.pack("<HHH", 6 + len(body), value_length, kind) + bytes(body)


# What NSIS's check leaves out at the start (the executable's headers).
CRC_SKIP = 512


def crc(data):
    return zlib.crc32(data[CRC_SKIP:-4])


def main(path, assignments):
    wanted = dict(a.split("=", 1) for a in assignments)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if struct.unpack_from("<I", data, len(data) - 4)[0] != crc(data):
        sys.exit(f"{path}: does not end in the CRC-32 that NSIS checks")
    at = data.find(KEY)
    if at < 6 or data.find(KEY, at + 1) >= 0:
        sys.exit(f"{path}: not exactly one version resource")
    start = at - 6
    root, end = parse(data, start)
    found = set()
    for table_group in root[3]:
        if table_group[0] != "StringFileInfo":
            continue
        for table in table_group[3]:
            for string in table[3]:
                if string[0] in wanted:
                    string[2] = (wanted[string[0]] + "\0").encode("utf-16-le")
                    found.add(string[0])
    missing = set(wanted) - found
    if missing:
        sys.exit(f"{path}: no version string {', '.join(sorted(missing))} to replace")
    new = serialize(root)
    if len(new) > end - start:
        sys.exit(f"{path}: the new version strings need {len(new) - (end - start)} bytes more")
    data[start:end] = new + b"\0" * (end - start - len(new))
    struct.pack_into("<I", data, len(data) - 4, crc(data))
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: nsis-uninstaller-version.py UNINSTALLER NAME=VALUE...")
    main(sys.argv[1], sys.argv[2:])
