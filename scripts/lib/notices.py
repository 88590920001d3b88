#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The notices of the libraries compiled into a build of Skarvel.

  notices.py write --format text|deb [--prefix P] [--base FILE] [--crlf]
                   --output FILE [--depfile FILE] LIBRARY...
      writes the notices of LIBRARY... (keys of LIBRARIES below): as
      THIRD-PARTY-NOTICES.txt (text), or as the Debian copyright file: FILE
      given as --base (Skarvel's own machine-readable copyright) with one
      Files paragraph per paragraph of each library's own copyright file,
      its patterns put under <key>/ (deb).

  notices.py check NOTICES LINK...
      fails, naming them, when a library that the link commands LINK... (CMake's
      link.txt of each shipped program) compile in has no notice in NOTICES.

Every notice comes from what the build compiled: the copyright file of the
Debian source package each library was built from, which
scripts/lib/mingw-deps.sh and cross-deps.sh keep in the prefix beside the
library (share/skarvel-deps/<key>.copyright, with <key>.source naming the
release built and the package it came from); without a prefix (the native
Debian build), or for what Debian ships built, from that package's files.
"""

import argparse
import io
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

try:
    from debian import deb822
except ImportError:
    sys.exit("error: notices.py needs Debian's python3-debian (scripts/install-deps.sh installs it)")

ROOT = Path(__file__).resolve().parents[2]

# key: (name, licence when the copyright file is not machine-readable,
#       the Debian package whose files hold it when no prefix does)
LIBRARIES = {
    "cli11": ("CLI11", None, ("libcli11-dev", "/usr/share/doc/libcli11-dev/copyright")),
    "libjpeg-turbo": ("libjpeg-turbo", None, None),
    "zlib": ("zlib", None, None),
    "minizip": ("minizip", None, None),
    "expat": ("expat", None, None),
    "libxlsxwriter": ("libxlsxwriter", None, None),
    "mpfr": ("MPFR", "LGPL-3+", None),
    "mini-gmp": ("mini-gmp", None, None),
    # MinGW-w64's C run time and its POSIX threads (winpthreads), which a
    # -static link puts into every Windows program.
    "mingw-w64": (
        "MinGW-w64 run time (CRT and winpthreads)",
        None,
        ("mingw-w64-x86-64-dev", "/usr/share/doc/mingw-w64-x86-64-dev/copyright"),
    ),
    "musl": (
        "musl",
        "MIT",
        ("emscripten", "/usr/share/emscripten/system/lib/libc/musl/COPYRIGHT"),
    ),
}

# The static archives of the libraries, as the link commands name them.
ARCHIVES = {
    "libturbojpeg.a": ["libjpeg-turbo"],
    "libjpeg.a": ["libjpeg-turbo"],
    "libz.a": ["zlib"],
    "libminizip.a": ["minizip"],
    "libexpat.a": ["expat"],
    "libxlsxwriter.a": ["libxlsxwriter"],
    "libmpfr.a": ["mpfr", "mini-gmp"],
}
# Header-only libraries, known by a header the compiler read.
HEADERS = {"/CLI/CLI.hpp": "cli11"}
# The MPFR and mini-gmp licence terms for whoever relinks them.
RELINKING = ROOT / "resources" / "linked-libraries.txt"

RULE = "=" * 72


class Notice:
    def __init__(self, key, prefix):
        self.key = key
        self.name, self.fallback_licence, debian = LIBRARIES[key]
        stored = Path(prefix, "share", "skarvel-deps") if prefix else None
        if stored and (stored / f"{key}.copyright").is_file():
            self.text = (stored / f"{key}.copyright").read_text(encoding="utf-8")
            self.read = [stored / f"{key}.copyright", stored / f"{key}.source"]
            self.version, self.origin = (
                (stored / f"{key}.source").read_text(encoding="utf-8").splitlines()[:2])
        elif debian:
            package, path = debian
            self.text = Path(path).read_text(encoding="utf-8")
            self.read = [Path(path)]
            self.version = subprocess.run(
                ["dpkg-query", "-W", "-f=${Version}", package],
                check=True, capture_output=True, text=True).stdout
            if key == "musl":
                musl = (Path(path).parent / "VERSION").read_text(encoding="utf-8").strip()
                self.origin = f"Debian package {package} {self.version}"
                self.version = musl
            else:
                self.origin = f"Debian package {package} {self.version}"
        else:
            where = stored / f"{key}.copyright" if stored else "no prefix"
            sys.exit(f"error: no notice of {self.name} ({where}); "
                     "build the library again with scripts/lib/mingw-deps.sh or cross-deps.sh")
        self.paragraphs = None
        if self.text.startswith("Format:"):
            self.paragraphs = list(deb822.Deb822.iter_paragraphs(io.StringIO(self.text)))

    def licence(self):
        """The licence of most of the library's files, then those of some."""
        if not self.paragraphs:
            return self.fallback_licence
        main, others = None, []
        for paragraph in self.paragraphs[1:]:
            if "Files" not in paragraph or "License" not in paragraph:
                continue
            patterns = paragraph["Files"].split()
            expression = paragraph["License"].splitlines()[0].strip()
            if patterns == ["*"]:
                main = expression
            elif not all(p.startswith("debian/") for p in patterns) and \
                    expression not in others:
                others.append(expression)
        others = [o for o in others if o != main]
        if main is None:
            return f"by file: {', '.join(others)}"
        if others:
            return f"{main}; some files of its source: {', '.join(others)}"
        return main


def text_notices(notices):
    out = ["Third-party software in this build of Skarvel", "",
           "Skarvel's own code is under the MIT licence (the LICENSE file beside this",
           "one). This build compiles in the libraries below. Each one's notice is",
           "its copyright file as the Debian package it was built from, or comes",
           "with, ships it.", ""]
    if any(n.key == "mpfr" for n in notices):
        out += [RELINKING.read_text(encoding="utf-8").rstrip(), ""]
    for n in notices:
        out += [RULE, f"{n.name} {n.version}", f"Licence: {n.licence()}",
                f"From: {n.origin}", RULE, "", n.text.rstrip(), ""]
    return "\n".join(out) + "\n"


def _indent(text):
    """Text as the continuation lines of a deb822 field."""
    lines = [line.rstrip() for line in text.strip("\n").splitlines()]
    return "\n".join(" " + (line if line else ".") for line in lines)


def deb_notices(notices, base):
    base_paragraphs = list(deb822.Deb822.iter_paragraphs(io.StringIO(base)))
    header = base_paragraphs[0]
    if any(n.key == "mpfr" for n in notices):
        header["Comment"] = "\n" + _indent(RELINKING.read_text(encoding="utf-8"))
    out = [header] + base_paragraphs[1:]
    licences = {}  # short name (lower case) -> text, of the License paragraphs written
    for n in notices:
        first = deb822.Deb822()
        first["Files"] = f"{n.key}/*"
        comment = f"{n.name} {n.version}, compiled in; its notice: {n.origin}."
        if not n.paragraphs:
            copyright_lines = [line.strip() for line in n.text.splitlines()
                               if re.match(r"\s*Copyright\b", line)]
            first["Copyright"] = "\n" + _indent("\n".join(copyright_lines) or "see License")
            first["License"] = n.fallback_licence + "\n" + _indent(n.text)
            first["Comment"] = comment
            out.append(first)
            continue
        renamed = {}
        standalone = [p for p in n.paragraphs[1:] if "License" in p and "Files" not in p]
        for paragraph in standalone:
            name, _, text = paragraph["License"].partition("\n")
            name = name.strip()
            earlier = licences.get(name.lower())
            if earlier is not None and earlier != text.strip():
                renamed[name.lower()] = f"{name}-{n.key}"
        files = [p for p in n.paragraphs[1:] if "Files" in p]
        for index, paragraph in enumerate(files):
            written = deb822.Deb822()
            written["Files"] = " ".join(f"{n.key}/{p}" for p in paragraph["Files"].split())
            written["Copyright"] = paragraph.get("Copyright", "").rstrip() or "unknown"
            expression, _, text = paragraph.get("License", "unknown").partition("\n")
            expression = " ".join(renamed.get(token.lower(), token)
                                  for token in expression.split())
            written["License"] = expression + ("\n" + text if text.strip() else "")
            notes = [comment] if index == 0 else []
            if index == 0 and "Source" in n.paragraphs[0]:
                notes.append(f"Source: {n.paragraphs[0]['Source'].strip()}")
            if "Comment" in paragraph:
                notes.append(paragraph["Comment"].strip())
            if notes:
                written["Comment"] = "\n" + _indent("\n".join(notes))
            out.append(written)
        for paragraph in standalone:
            name, _, text = paragraph["License"].partition("\n")
            name = name.strip()
            final = renamed.get(name.lower(), name)
            if final.lower() in licences:
                continue
            licences[final.lower()] = text.strip()
            written = deb822.Deb822()
            written["License"] = final + "\n" + text.rstrip()
            if "Comment" in paragraph:
                written["Comment"] = paragraph["Comment"]
            out.append(written)
    return "\n".join(p.dump().rstrip("\n") + "\n" for p in out)


def linked_libraries(link_files):
    """The keys of the libraries the link commands compile in."""
    found = set()
    for link in map(Path, link_files):
        # The link itself is the last command; those before it archive the
        # program's objects.
        lines = [line for line in link.read_text(encoding="utf-8").splitlines() if line.strip()]
        words = shlex.split(lines[-1])
        expanded = []
        for word in words:
            # Response files (@file) hold more of the command.
            if word.startswith("@") and (link.parent.parents[1] / word[1:]).is_file():
                expanded += shlex.split((link.parent.parents[1] / word[1:]).read_text())
            else:
                expanded.append(word)
        # The link runs in <dir>, the folder of <dir>/CMakeFiles/<target>.dir.
        link_dir = link.parent.parents[1]
        top = next(d for d in [link_dir, *link_dir.parents] if (d / "CMakeCache.txt").is_file())
        # The compiler that links (after "cmake -E env ..." when the command
        # sets variables) brings its C library.
        programs = [Path(word).name for word in expanded if not word.startswith("-")]
        if {"em++", "emcc"} & set(programs):
            found.add("musl")
        if any(re.fullmatch(r".+-w64-mingw32-(g\+\+|gcc)(-posix|-win32)?", p) for p in programs):
            found.add("mingw-w64")
        depfile_dirs = [link.parent]
        for word in expanded:
            name = os.path.basename(word)
            if word.startswith("-l"):
                # A library by name is an archive only where the link takes
                # no shared library at all.
                static = "-static" in expanded and f"lib{word[2:]}.a" in ARCHIVES
                name = f"lib{word[2:]}.a" if static else ""
            if not name.endswith(".a"):
                continue
            if name in ARCHIVES:
                found.update(ARCHIVES[name])
            elif re.match(r"/usr/[a-z0-9_]+-w64-mingw32/lib/", word):
                found.add("mingw-w64")
            elif not os.path.isabs(word) or Path(word).resolve().is_relative_to(
                    top.resolve()):
                # One of the tree's own libraries: its objects may include a
                # header-only library.
                target = re.sub(r"^lib|\.a$", "", name)
                depfile_dirs.append((link_dir / word).parent / "CMakeFiles" / f"{target}.dir")
            else:
                sys.exit(f"error: {link} links {word}, a library notices.py does not know")
        for directory in depfile_dirs:
            for depfile in directory.rglob("*.d"):
                content = depfile.read_text(encoding="utf-8", errors="replace")
                found.update(key for header, key in HEADERS.items() if header in content)
    return found


def check(notices_file, link_files):
    text = Path(notices_file).read_text(encoding="utf-8")
    deb = text.startswith("Format:")
    missing = []
    for key in sorted(linked_libraries(link_files)):
        name = LIBRARIES[key][0]
        if deb:
            ok = re.search(rf"^Files: {re.escape(key)}/", text, re.M)
        else:
            ok = re.search(rf"^{RULE}\r?\n{re.escape(name)} \S+\r?\nLicence: \S", text, re.M)
        print(f"  {name}: {'notice found' if ok else 'NO NOTICE'}")
        if not ok:
            missing.append(name)
    if missing:
        sys.exit(f"error: {notices_file} lacks the notice of {', '.join(missing)}, "
                 "which the programs link")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    write = commands.add_parser("write")
    write.add_argument("--format", choices=["text", "deb"], required=True)
    write.add_argument("--prefix")
    write.add_argument("--base")
    write.add_argument("--crlf", action="store_true")
    write.add_argument("--output", required=True)
    write.add_argument("--depfile", help="names the files read, for make")
    write.add_argument("libraries", nargs="*", metavar="LIBRARY")
    checking = commands.add_parser("check")
    checking.add_argument("notices")
    checking.add_argument("links", nargs="+")
    args = parser.parse_args()
    if args.command == "check":
        check(args.notices, args.links)
        return
    unknown = [key for key in args.libraries if key not in LIBRARIES]
    if unknown:
        parser.error(f"unknown libraries {', '.join(unknown)} (known: {', '.join(LIBRARIES)})")
    notices = [Notice(key, args.prefix) for key in args.libraries]
    if args.format == "deb":
        result = deb_notices(notices, Path(args.base).read_text(encoding="utf-8"))
    else:
        result = text_notices(notices)
    with open(args.output, "w", encoding="utf-8", newline="\r\n" if args.crlf else "\n") as out:
        out.write(result)
    if args.depfile:
        read = [RELINKING, Path(__file__)] + [f for n in notices for f in n.read]
        if args.base:
            read.append(Path(args.base))
        with open(args.depfile, "w", encoding="utf-8") as out:
            names = " ".join(str(f).replace(" ", "\\ ") for f in read)
            out.write(f"{args.output}: {names}\n")


if __name__ == "__main__":
    main()
