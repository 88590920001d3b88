#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads a workbook that XlsxSink wrote with openpyxl, as a user's spreadsheet
# library would: copies openpyxl.xlsx through xlsx_copy (header in row 3) and
# checks cell types, texts that look like formulas, and the bold, frozen header.
#
#   check-sink.py XLSX_COPY FIXTURE_DIR WORK_DIR
import datetime
import os
import subprocess
import sys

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

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("workbook written by XlsxSink reads back right in openpyxl")
