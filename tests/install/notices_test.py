#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""scripts/lib/notices.py: the notices it writes from a prefix, and its check
of a notices file against link commands, on a small build tree made here."""

import io
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from debian import copyright as dep5  # python3-debian

NOTICES = Path(__file__).resolve().parents[2] / "scripts" / "lib" / "notices.py"

# Two libraries' Debian copyright files whose BSD-3-clause texts differ, and
# one that is not machine-readable.
ZLIB = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zlib

Files: *
Copyright: 1995-2013 Jean-loup Gailly and Mark Adler
License: Zlib

License: Zlib
 zlib terms.
"""
XLSX = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libxlsxwriter
Source: https://github.com/jmcnamara/libxlsxwriter

Files: *
Copyright: 2014-2021 John McNamara
License: BSD-2-Clause

Files: third_party/minizip/*
Copyright: 1998-2010 Gilles Vollant
License: Zlib

License: BSD-2-Clause
 BSD-2 terms.

License: Zlib
 zlib terms as libxlsxwriter words them.
"""
MPFR = """\
MPFR was downloaded from https://www.mpfr.org/.

Copyright 2000-2018 Free Software Foundation, Inc.

The GNU MPFR Library is under the GNU Lesser General Public License.
"""
BASE = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Skarvel

Files: *
Copyright: 2026 the Skarvel developers
License: Expat
 MIT terms.
"""


def run(*args):
    return subprocess.run([sys.executable, str(NOTICES), *map(str, args)],
                          capture_output=True, text=True, check=False)


class Tree:
    """A prefix with notices and a CMake build tree with link commands."""

    def __init__(self, root):
        self.root = Path(root)
        self.prefix = self.root / "prefix"
        stored = self.prefix / "share" / "skarvel-deps"
        stored.mkdir(parents=True)
        for key, text, version in [("zlib", ZLIB, "1:1.2.13"),
                                   ("libxlsxwriter", XLSX, "1.1.4-2"),
                                   ("mpfr", MPFR, "4.2.0-1"), ("mini-gmp", ZLIB, "2:6.2.1")]:
            (stored / f"{key}.copyright").write_text(text)
            (stored / f"{key}.source").write_text(
                f"{version}\nDebian source package {key} {version}\n")
        self.build = self.root / "build"
        self.build.mkdir()
        (self.build / "CMakeCache.txt").write_text("")
        (self.root / "base").write_text(BASE)

    def link(self, command, depfile=""):
        """A program's link.txt in cli/, with the objects of the tree's
        libskarvel_cli.a having read <depfile>'s headers."""
        target = self.build / "cli" / "CMakeFiles" / "prog.dir"
        target.mkdir(parents=True, exist_ok=True)
        library = self.build / "cli" / "CMakeFiles" / "skarvel_cli.dir"
        library.mkdir(parents=True, exist_ok=True)
        (library / "main.cpp.o.d").write_text(f"main.cpp.o: main.cpp {depfile}\n")
        (target / "link.txt").write_text(
            "/usr/bin/cmake -E rm -f objects.a\n" + command.replace("@P", str(self.prefix)) + "\n")
        return target / "link.txt"

    def notices(self, form, *libraries):
        output = self.root / f"notices.{form}"
        args = ["write", "--format", form, "--prefix", self.prefix, "--output", output]
        if form == "deb":
            args += ["--base", self.root / "base"]
        result = run(*args, *libraries)
        assert result.returncode == 0, result.stderr
        return output


class CheckTest(unittest.TestCase):
    # (case, link command, headers its objects read, libraries with a notice,
    #  whether the check passes, what its error names)
    CASES = [
        ("prefix archives, all noticed",
         "/usr/bin/g++ main.o -o prog libskarvel_cli.a @P/lib/libz.a @P/lib/libxlsxwriter.a -lm",
         "", ["zlib", "libxlsxwriter"], True, ""),
        ("an archive without its notice",
         "/usr/bin/g++ main.o -o prog @P/lib/libz.a @P/lib/libxlsxwriter.a",
         "", ["zlib"], False, "lacks the notice of libxlsxwriter"),
        ("an archive nobody knows",
         "/usr/bin/g++ main.o -o prog /opt/other/libfoo.a",
         "", [], False, "/opt/other/libfoo.a, a library notices.py does not know"),
        ("a header-only library read by the tree's own library",
         "/usr/bin/g++ main.o -o prog libskarvel_cli.a",
         "/usr/include/CLI/CLI.hpp", [], False, "lacks the notice of CLI11"),
        ("MPFR brings mini-gmp",
         "/usr/bin/g++ main.o -o prog @P/lib/libmpfr.a",
         "", ["mpfr"], False, "lacks the notice of mini-gmp"),
        ("emscripten's C library, behind cmake -E env",
         "/usr/bin/cmake -E env A=1 /usr/bin/em++ -Os main.o -o index.html @P/lib/libmpfr.a",
         "", ["mpfr", "mini-gmp"], False, "lacks the notice of musl"),
        ("MinGW-w64's run time, and its own archives",
         "/usr/bin/x86_64-w64-mingw32-g++-posix -static main.o -o prog.exe "
         "/usr/x86_64-w64-mingw32/lib/libm.a -lkernel32",
         "", [], False, "lacks the notice of MinGW-w64 run time"),
        ("shared libraries carry their own notices",
         "/usr/bin/g++ main.o -o prog /usr/lib/x86_64-linux-gnu/libz.so -lexpat",
         "", [], True, ""),
    ]

    def test_cases(self):
        for form in ("text", "deb"):
            for name, command, headers, noticed, passes, error in self.CASES:
                with self.subTest(form=form, case=name), tempfile.TemporaryDirectory() as root:
                    tree = Tree(root)
                    link = tree.link(command, headers)
                    # musl and MinGW-w64 are Debian's files, not the prefix's:
                    # their cases check only that they are asked for.
                    result = run("check", tree.notices(form, *noticed), link)
                    self.assertEqual(result.returncode == 0, passes, result.stdout + result.stderr)
                    self.assertIn(error, result.stderr)


class WriteTest(unittest.TestCase):
    def test_deb_is_machine_readable_with_every_licence(self):
        with tempfile.TemporaryDirectory() as root:
            tree = Tree(root)
            text = tree.notices("deb", "zlib", "libxlsxwriter", "mpfr").read_text()
            parsed = dep5.Copyright(io.StringIO(text), strict=True)
            files = {p.files: p for p in parsed.all_files_paragraphs()}
            self.assertEqual(files[("*",)].license.synopsis, "Expat")
            self.assertEqual(files[("zlib/*",)].license.synopsis, "Zlib")
            # libxlsxwriter's other zlib text gets a name of its own.
            self.assertEqual(files[("libxlsxwriter/third_party/minizip/*",)].license.synopsis,
                             "Zlib-libxlsxwriter")
            self.assertIn("libxlsxwriter 1.1.4-2, compiled in",
                          files[("libxlsxwriter/*",)].comment)
            # A copyright file that is not machine-readable is the licence
            # text of one paragraph, its copyright lines gathered.
            mpfr = files[("mpfr/*",)]
            self.assertEqual(mpfr.license.synopsis, "LGPL-3+")
            self.assertIn("GNU Lesser General Public License", mpfr.license.text)
            self.assertIn("Copyright 2000-2018 Free Software Foundation", mpfr.copyright)
            # Every licence named has its text.
            licences = {p.license.synopsis.lower() for p in parsed.all_license_paragraphs()}
            for paragraph in parsed.all_files_paragraphs():
                if not paragraph.license.text:
                    self.assertIn(paragraph.license.synopsis.lower(), licences)
            # The MPFR terms for relinking head the file.
            self.assertIn("can be rebuilt against a changed MPFR", parsed.header.comment)

    def test_text_names_each_library_version_licence_and_origin(self):
        with tempfile.TemporaryDirectory() as root:
            tree = Tree(root)
            text = tree.notices("text", "zlib", "libxlsxwriter").read_text()
            for heading in [
                    "zlib 1:1.2.13\nLicence: Zlib\nFrom: Debian source package zlib 1:1.2.13\n",
                    "libxlsxwriter 1.1.4-2\nLicence: BSD-2-Clause; some files of its source: "
                    "Zlib\nFrom: Debian source package libxlsxwriter 1.1.4-2\n"]:
                self.assertIn(heading, text)
            self.assertIn(" zlib terms as libxlsxwriter words them.", text)
            self.assertNotIn("relinking", text.lower())

    def test_errors(self):
        with tempfile.TemporaryDirectory() as root:
            tree = Tree(root)
            cases = [
                (["expat"], "no notice of expat"),
                (["nosuchlibrary"], "unknown libraries nosuchlibrary"),
            ]
            for libraries, error in cases:
                with self.subTest(libraries=libraries):
                    result = run("write", "--format", "text", "--prefix", tree.prefix,
                                 "--output", Path(root) / "out", *libraries)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(error, result.stderr)


if __name__ == "__main__":
    unittest.main()
