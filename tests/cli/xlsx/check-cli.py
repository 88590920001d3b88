#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The batch end to end on workbooks, read back with openpyxl as a user's
# spreadsheet library would: skarvel-calc checks openpyxl.xlsx (title rows,
# header in row 3, a blank row, a failing row) into a new workbook, and a CSV
# bill of materials into another; CSV numbers become number cells, dates stay
# dates, a workbook on a pipe reads as from its file whatever its size, and a
# locale with a decimal comma changes nothing in the workbook written.
#
#   check-cli.py SKARVEL_CALC FIXTURE_DIR GOLDEN_DIR WORK_DIR
import datetime
import os
import subprocess
import sys
import zipfile

import openpyxl

calc, fixtures, golden, work = sys.argv[1:5]
os.makedirs(work, exist_ok=True)
failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: {got!r}, expected {want!r}")


def run(args, out, status, stdin=None, env=None):
    if os.path.exists(out):
        os.remove(out)
    done = subprocess.run([calc, *args, "-o", out], capture_output=True, input=stdin,
                          env=env)
    expect(f"exit status of {args}", done.returncode, status)
    if not os.path.exists(out):
        failures.append(f"{out} was not written ({done.stderr.decode().strip()})")
        return None
    return openpyxl.load_workbook(out).active


def expect_cells(what, ws, cases):
    """(cell, value, openpyxl's data type: n number, s string, d date, f formula)"""
    for ref, value, kind in cases:
        expect(f"{ref} value ({what})", ws[ref].value, value)
        expect(f"{ref} type ({what})", ws[ref].data_type, kind)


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

# --sheet takes the sheet's name in any letter case, as spreadsheets do.
folded = run(["check", os.path.join(fixtures, "openpyxl.xlsx"), "--numbers", "--class", "C3",
              "--sheet", "bom"], os.path.join(work, "results-bom.xlsx"), 1)
if ws is not None and folded is not None:
    expect("--sheet bom", [[c.value for c in row] for row in folded.iter_rows()],
           [[c.value for c in row] for row in ws.iter_rows()])

# A CSV file in, a workbook out: the plain numbers are number cells.
ws = run(["--csv", os.path.join(golden, "example-numbers.in.csv"), "--numbers"],
         os.path.join(work, "from-csv.xlsx"), 0)
if ws is not None:
    expect("frozen panes (CSV)", ws.freeze_panes, "A2")
    expect("A1 (CSV)", ws["A1"].value, "L")
    expect("G2 type (CSV)", ws["G2"].data_type, "n")

# Plain decimal numbers of a CSV file are number cells, so that a sum over
# them works; part numbers, codes and other texts stay texts.
csv = os.path.join(work, "numbers.csv")
with open(csv, "w", encoding="utf-8") as f:
    f.write("L,D,dp,Ph,Fa0,Part,Offset,Code,Half,Five,Spaced,Long\n"
            "1300,40,41.75,10,3000,0012,-2.5,1e3,.5,5., 7,1234567890123456\n")
ws = run(["check", csv], os.path.join(work, "numbers.xlsx"), 0)
if ws is not None:
    expect_cells("CSV numbers", ws, [
        ("A2", 1300, "n"), ("C2", 41.75, "n"), ("G2", -2.5, "n"), ("F2", "0012", "s"),
        ("H2", "1e3", "s"), ("I2", ".5", "s"), ("J2", "5.", "s"), ("K2", " 7", "s"),
        ("L2", "1234567890123456", "s"), ("A1", "L", "s"),
    ])
with open(csv, "w", encoding="utf-8") as f:
    f.write("L;D;dp;Ph;Fa0;Part;Offset\n1300;40;41,75;10;3000;0012;-2,5\n1300;40;41.75;10;3000;;\n")
ws = run(["check", csv, "--decimal-comma"], os.path.join(work, "numbers-comma.xlsx"), 0)
if ws is not None:
    expect_cells("CSV numbers with decimal commas", ws, [
        ("C2", 41.75, "n"), ("G2", -2.5, "n"), ("F2", "0012", "s"), ("C3", "41.75", "s"),
    ])

# Dates stay dates in a workbook, and are ISO 8601 texts in CSV; a date where
# a length belongs is no input.
dates = os.path.join(fixtures, "dates.xlsx")
ws = run(["check", dates], os.path.join(work, "dates.xlsx"), 1)
if ws is not None:
    expect_cells("dates", ws, [
        ("G2", datetime.datetime(2024, 3, 15), "d"),
        ("G3", datetime.datetime(2024, 3, 15, 8, 30), "d"),
        ("B3", datetime.datetime(2024, 3, 15), "d"),
    ])
    expect("G3 shown as", ws["G3"].number_format, "yyyy-mm-dd hh:mm:ss")
    errors = [c.value for c in ws[3] if isinstance(c.value, str) and "date" in c.value]
    expect("row 3's error", errors, ["cell B3 holds a date (2024-03-15), not a number"])
done = subprocess.run([calc, "check", dates], capture_output=True, text=True)
lines = done.stdout.splitlines()
expect("first date row in CSV", lines[1].startswith("1,1300,40,41.75,10,3000,2024-03-15 00:00:00,"),
       True)
expect("second date row in CSV", lines[2].startswith("2,2024-03-15,40,41.75,10,3000,"
                                                       "2024-03-15 08:30:00,"), True)
expect("second date row's error", lines[2].endswith(',"cell B3 holds a date (2024-03-15), not a '
                                                      'number"'), True)

# A workbook on a pipe, larger than any one read of it, reads as from its
# file.
big = os.path.join(work, "big.xlsx")
wb = openpyxl.Workbook()
sheet = wb.active
sheet.append(["L", "D", "dp", "Ph", "Fa0", "Description"])
for i in range(4000):
    sheet.append([200 + i, 40, 41.75, 10, 3000, f"ball screw {i}, preloaded"])
wb.save(big)
expect("big workbook larger than 64 KiB", os.path.getsize(big) > 65536, True)
from_file = run(["check", big, "--numbers"], os.path.join(work, "big-file.xlsx"), 0)
with open(big, "rb") as f:
    from_pipe = run(["check", "-", "--numbers"], os.path.join(work, "big-pipe.xlsx"), 0,
                    stdin=f.read())
if from_file is not None and from_pipe is not None:
    expect("rows from a pipe", [[c.value for c in row] for row in from_pipe.iter_rows()],
           [[c.value for c in row] for row in from_file.iter_rows()])

# The user's locale, with its decimal comma, changes nothing in the workbook
# written.
written = {}
for name in ["C", "de_DE.UTF-8", "zh_CN.UTF-8"]:
    out = os.path.join(work, f"locale-{name}.xlsx")
    run(["check", os.path.join(fixtures, "openpyxl.xlsx"), "--numbers", "--class", "C3"], out, 1,
        env={**os.environ, "LC_ALL": name})
    if os.path.exists(out):
        with zipfile.ZipFile(out) as z:
            written[name] = {n: z.read(n) for n in z.namelist() if not n.startswith("docProps/")}
for name, parts in written.items():
    expect(f"workbook written in {name}", parts, written.get("C"))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("skarvel-calc's workbooks read back right in openpyxl")
