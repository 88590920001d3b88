#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads the calculator window's accessibility tree from outside, over AT-SPI,
the way a screen reader on Linux does, and checks what it would announce:
the fields by their labels with their units, the displays with their values,
the class list with its picked class, the link and the table picture (where
the screw stands, then the table), and, once a thread length leaving no grade
is typed into its field, why the class list is empty, in the
window's language (zh or en). The expected words come from the window's texts
table, Unit1Texts.cpp, one column per language.

Usage: read_tree.py LANGUAGE APPLICATION-NAME AUTHOR-URL
Exit status 0 when every check holds, 1 otherwise (each failure on stderr).
"""
import pathlib
import re
import sys
import time

import pyatspi

TEXTS_TABLE = pathlib.Path(__file__).resolve().parents[2] / "Unit1Texts.cpp"
COLUMNS = {"zh": 0, "en": 1}


def window_texts(language):
    """The texts of the window's language by their id, read from the table's
    rows: {Id, {"Chinese", "English"}},"""
    column = COLUMNS[language]
    texts = {}
    row = re.compile(r'\{(\w+),\s*\{((?:\s*"(?:[^"\\]|\\.)*",?)+)\s*\}\},')
    for match in row.finditer(TEXTS_TABLE.read_text(encoding="utf-8")):
        cells = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(2))
        texts[match.group(1)] = cells[column].encode().decode("unicode_escape").encode(
            "latin-1").decode("utf-8")
    return texts


def name_of(caption):
    """What a label's caption names: the caption without its colon."""
    return caption.removesuffix("\uff1a").removesuffix(":")


def expectations(language):
    t = window_texts(language)
    # (role, name, description): every field of the window, by the name a
    # screen reader announces.
    fields = [
        ("text", name_of(t["ThreadLengthLabel"]), "mm"),
        ("text", name_of(t["ShaftDiameterLabel"]), "mm"),
        ("text", t["BallCentreDiameterName"], "mm"),
        ("text", name_of(t["LeadLabel"]), "mm"),
        ("text", name_of(t["PreloadLabel"]), "N"),
        ("text", name_of(t["StandardTorqueLabel"]), ""),
        ("text", name_of(t["TorqueVariationLabel"]), ""),
        ("text", t["TorqueVariationKgfcmName"], ""),
    ]
    # (name, text shown): the read-only displays.
    displays = [(name_of(t["RatioLabel"]), "32.5"), (t["VariationRateName"], "±30%")]
    combo = (name_of(t["PrecisionClassLabel"]), "C3")
    # The table's content as sentences: its bands, column groups and classes.
    parts = [
        t["TableBand"].split("{")[0],
        t["TableUpTo4000Ratio40"],
        t["TableOver4000To10000"],
        t["TableClassRate"].replace("{0}", "C0").split("{")[0],
        t["TableClassRate"].replace("{0}", "C7").split("{")[0],
    ]
    # Where the screw the window starts with stands, before the table: its
    # torque row, then the class picked with its rate.
    place = (
        t["PlaceTorqueRow"].replace("{0}", "865").replace("{1}", "600").replace("{2}", "1000"),
        t["PlaceClassPicked"].replace("{0}", "C3").replace("{1}", "30"),
    )
    # What the class list says when the thread length leaves no grade.
    no_grade = t["NoGrade"].split("{")[0]
    return fields, displays, combo, t["TableName"], parts, place, no_grade


def find_application(name, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is not None and application.name == name:
                # The window's controls are there once it has been shown.
                if any(True for _ in walk(application)):
                    return application
        time.sleep(0.2)
    return None


def walk(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from walk(child)


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def main():
    language, app_name, url = sys.argv[1], sys.argv[2], sys.argv[3]
    FIELDS, DISPLAYS, COMBO, PICTURE, PARTS, PLACE, NO_GRADE = expectations(language)
    application = find_application(app_name)
    if application is None:
        print(f"error: no application {app_name!r} on the AT-SPI bus", file=sys.stderr)
        return 1
    nodes = list(walk(application))
    for node in nodes:
        print(f"{node.getRoleName():>12} | {node.name} | {node.description}")

    failures = []

    def one(role, name):
        found = [n for n in nodes if n.getRoleName() == role and n.name == name]
        if len(found) != 1:
            failures.append(f"expected one {role} named {name!r}, found {len(found)}")
            return None
        return found[0]

    for role, name, description in FIELDS:
        node = one(role, name)
        if node is not None and node.description != description:
            failures.append(f"{name}: description {node.description!r}, expected {description!r}")
    # A display shares its name with the label that names it; it is the one
    # whose text is the value.
    for name, shown in DISPLAYS:
        found = [n for n in nodes if n.getRoleName() == "label" and n.name == name]
        if [text_of(n) for n in found].count(shown) != 1:
            failures.append(f"no display {name!r} with the text {shown!r}")

    window = one("frame", "SkarvelV1.0")
    if window is not None and window.getIndexInParent() < 0:
        failures.append("the window is not a child of its application")

    combo = one("combo box", COMBO[0])
    if combo is not None:
        lists = [c for c in combo if c is not None and c.getRoleName() == "list"]
        if len(lists) != 1:
            failures.append(f"the class list has {len(lists)} lists of items")
        else:
            picked = [
                item.name
                for item in lists[0]
                if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)
            ]
            if picked != [COMBO[1]]:
                failures.append(f"the class list's selected items are {picked}, expected {COMBO[1]}")

    link = one("link", url)
    if link is not None and not link.getState().contains(pyatspi.STATE_FOCUSABLE):
        failures.append("the link cannot take the keyboard focus")

    picture = one("image", PICTURE)
    if picture is not None:
        print(f"picture description: {picture.description!r}")
        for part in PARTS:
            if part not in picture.description:
                failures.append(f"the picture's description does not speak of {part!r}")
        if not picture.description.startswith(PLACE[0]):
            failures.append(f"the picture's description does not begin with {PLACE[0]!r}")
        if PLACE[1] not in picture.description.split("\n")[0]:
            failures.append(f"the picture's first line does not say {PLACE[1]!r}")

    # A screw without a grade, typed through AT-SPI: the class list's
    # description says why, and the picture's follows.
    length = one("text", FIELDS[0][1])
    if length is not None and combo is not None and picture is not None:
        length.queryEditableText().setTextContents("2401")
        deadline = time.monotonic() + 5
        while not combo.description.startswith(NO_GRADE) and time.monotonic() < deadline:
            time.sleep(0.05)
        print(f"class list description at L 2401: {combo.description!r}")
        if not combo.description.startswith(NO_GRADE):
            failures.append(f"the class list's description at L 2401 is {combo.description!r}")
        elif combo.description not in picture.description.split("\n")[0]:
            failures.append("the picture's first line at L 2401 does not give the reason")

    for failure in failures:
        print(f"error: {failure}", file=sys.stderr)
    if not failures:
        print("the accessibility tree holds every expected name, role and description")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
