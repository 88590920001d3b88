#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Whether two CSV files hold the same cells, a number counting as the same
when both sides read as one double: a workbook written by a libxlsxwriter that
prints numbers with "%.16G" (Debian's) holds 0.6899999999999999 where one that
prints the shortest digits holds 0.69, the same double.

    same_values.py A.csv B.csv

Exits 0 when they agree, else 1, naming the first cell that differs."""

import csv
import sys


def same(a, b):
    if a == b:
        return True
    try:
        return float(a) == float(b)
    except ValueError:
        return False


def main():
    with open(sys.argv[1], newline="", encoding="utf-8") as fa, \
            open(sys.argv[2], newline="", encoding="utf-8") as fb:
        rows_a, rows_b = list(csv.reader(fa)), list(csv.reader(fb))
    if len(rows_a) != len(rows_b):
        print(f"{len(rows_a)} rows against {len(rows_b)}")
        return 1
    for number, (ra, rb) in enumerate(zip(rows_a, rows_b), start=1):
        if len(ra) != len(rb):
            print(f"row {number}: {len(ra)} cells against {len(rb)}")
            return 1
        for column, (a, b) in enumerate(zip(ra, rb), start=1):
            if not same(a, b):
                print(f"row {number}, cell {column}: '{a}' against '{b}'")
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
