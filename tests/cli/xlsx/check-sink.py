#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads a workbook that XlsxSink wrote with openpyxl, as a user's spreadsheet
# library would: copies openpyxl.xlsx through xlsx_copy (header in row 3) and
# checks cell types, texts that look like formulas, and the bold, frozen header;
# copies dates.xlsx and dates-1904.xlsx and checks that dates stay dates.
#
#   check-sink.py XLSX_COPY FIXTURE_DIR WORK_DIR
import datetime
import os
import subprocess
import sys
import warnings

import openpyxl

copy, fixtures, work = sys.argv[1:4]
os.makedirs(work, exist_ok=True)
out = os.path.join(work, "copied.xlsx")
if os.path.exists(out):
    os.remove(out)
subprocess.run([copy, os.path.join(fixtures, "openpyxl.xlsx"), out, "3"], check=True,
               stdout=subprocess.DEVNULL)

ws = openpyxl.load_workbook(out).active
failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: {got!r}, expected {want!r}")


expect("frozen panes", ws.freeze_panes, "A4")
for cell in ws[3]:
    expect(f"{cell.coordinate} bold", cell.font.b, True)
expect("A4 bold", ws["A4"].font.b, False)
# (cell, value, openpyxl's data type: n number, s string, d date, f formula)
for ref, value, kind in [
    ("A1", "Ball screws, line 4", "s"),
    ("C3", "L [mm]", "s"),
    ("A4", 1, "n"),
    ("C4", 1300, "n"),
    ("E4", 41.75, "n"),
    ("H4", "  spaced  ", "s"),
    ("E5", None, "n"),
    ("B7", "丝杠 25", "s"),
    ("D7", 1e-05, "n"),
    ("E7", "TRUE", "s"),
    ("C7", "=C4*2", "f"),
    ("F7", datetime.datetime(2026, 12, 16), "d"),
    ("G7", "=1+1", "s"),
]:
    expect(f"{ref} value", ws[ref].value, value)
    expect(f"{ref} type", ws[ref].data_type, kind)
for row in (2, 6):
    expect(f"row {row}", [c.value for c in ws[row] if c.value is not None], [])

# Dates, times and the 1904 system: the same days and times, as dates.
for name, sheet, cases in [
    ("dates.xlsx", "Formats", [
        ("B1", datetime.datetime(2024, 3, 15)),
        ("B2", datetime.datetime(2024, 3, 15, 8, 30)),
        ("B3", datetime.time(18, 0)),
        ("B5", 1.5),
        ("B16", datetime.datetime(1900, 3, 1)),
        ("B19", datetime.datetime(2024, 3, 15, 8, 30, 0, 250000)),
    ]),
    ("dates-1904.xlsx", None, [
        ("A1", datetime.datetime(2024, 3, 15)),
        ("A2", datetime.datetime(2024, 3, 15, 8, 30)),
        ("A3", datetime.datetime(1904, 1, 1)),
        ("A4", datetime.time(6, 0)),
    ]),
]:
    source = os.path.join(fixtures, name)
    if sheet is not None:
        # xlsx_copy copies the first sheet: make a workbook of this one alone.
        # (The fixture's number past 9999-12-31 in a date format is no date to
        # openpyxl either, which it warns about.)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", UserWarning)
            wb = openpyxl.load_workbook(source)
        for other in wb.sheetnames:
            if other != sheet:
                del wb[other]
        source = os.path.join(work, "sheet-" + name)
        wb.save(source)
    copied = os.path.join(work, "copied-" + name)
    if os.path.exists(copied):
        os.remove(copied)
    subprocess.run([copy, source, copied], check=True, stdout=subprocess.DEVNULL)
    ws = openpyxl.load_workbook(copied).active
    for ref, value in cases:
        expect(f"{ref} of {name}", ws[ref].value, value)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("workbook written by XlsxSink reads back right in openpyxl")
