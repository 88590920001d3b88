#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The batch end to end on workbooks, read back with openpyxl as a user's
# spreadsheet library would: skarvel-calc checks openpyxl.xlsx (title rows,
# header in row 3, a blank row, a failing row) into a new workbook, and a CSV
# bill of materials into another.
#
#   check-cli.py SKARVEL_CALC FIXTURE_DIR GOLDEN_DIR WORK_DIR
import os
import subprocess
import sys

import openpyxl

calc, fixtures, golden, work = sys.argv[1:5]
os.makedirs(work, exist_ok=True)
failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: {got!r}, expected {want!r}")


def run(args, out, status):
    if os.path.exists(out):
        os.remove(out)
    done = subprocess.run([calc, *args, "-o", out], capture_output=True, text=True)
    expect(f"exit status of {args}", done.returncode, status)
    if not os.path.exists(out):
        failures.append(f"{out} was not written ({done.stderr.strip()})")
        return None
    return openpyxl.load_workbook(out).active


# A workbook in, a workbook out: every row where it was, the input's cells as
# they were (numbers stay numbers, "=1+1" stays a text), the results beside.
ws = run(["check", os.path.join(fixtures, "openpyxl.xlsx"), "--numbers", "--class", "C3"],
         os.path.join(work, "results.xlsx"), 1)
if ws is not None:
    expect("frozen panes", ws.freeze_panes, "A4")
    expect("header bold", [c.font.b for c in ws[3]], [True] * ws.max_column)
    expect("A4 bold", ws["A4"].font.b, False)
    expect("header", [c.value for c in ws[3]],
           ["Pos", "Part", "L [mm]", "D", "dp", "Ph", "Fa0 (N)", "Note", "ld_ratio",
            "standard_torque", "classes", "C3_rate", "C3_nm_low", "C3_nm_high",
            "C3_kgfcm_low", "C3_kgfcm_high", "error"])
    for ref, value, kind in [
        ("A1", "Ball screws, line 4", "s"),
        ("C4", 1300, "n"),
        ("E4", 41.75, "n"),
        ("H4", "  spaced  ", "s"),
        ("I4", 32.5, "n"),
        ("J4", 865, "n"),
        ("K4", "C0 C1 C3 C5 C7", "s"),
        ("L4", 30, "n"),
        ("M4", 0.61, "n"),
        ("P4", 11.46, "n"),
        ("J5", "----", "s"),
        ("G7", "=1+1", "s"),
        ("C7", "=C4*2", "f"),
        ("Q7", "cell C7 holds a formula without a computed value; opening the workbook in a "
               "spreadsheet program and saving it there computes it", "s"),
    ]:
        expect(f"{ref} value", ws[ref].value, value)
        expect(f"{ref} type", ws[ref].data_type, kind)
    for row in (2, 6):
        expect(f"row {row}", [c.value for c in ws[row] if c.value is not None], [])
    expect("rows", ws.max_row, 7)

# A CSV file in, a workbook out: the plain numbers are number cells.
ws = run(["--csv", os.path.join(golden, "example-numbers.in.csv"), "--numbers"],
         os.path.join(work, "from-csv.xlsx"), 0)
if ws is not None:
    expect("frozen panes (CSV)", ws.freeze_panes, "A2")
    expect("A1 (CSV)", ws["A1"].value, "L")
    expect("G2 type (CSV)", ws["G2"].data_type, "n")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("skarvel-calc's workbooks read back right in openpyxl")
