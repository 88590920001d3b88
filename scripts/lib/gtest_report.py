#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Sums the XML reports GoogleTest wrote into a folder (GTEST_OUTPUT=xml:DIR/).

    gtest_report.py DIR

Prints every case that failed, then one line "N cases, M failed"; exits with 1
when a case failed or the folder holds no report, since a run of whole test
programs must leave one per program."""

import glob
import sys
import xml.etree.ElementTree as ET


def main():
    paths = sorted(glob.glob(sys.argv[1] + "/*.xml"))
    tests = failures = 0
    for path in paths:
        root = ET.parse(path).getroot()
        tests += int(root.get("tests")) - int(root.get("disabled", "0"))
        failures += int(root.get("failures")) + int(root.get("errors", "0"))
        for case in root.iter("testcase"):
            if case.find("failure") is not None:
                print(f"  failed: {case.get('classname')}.{case.get('name')}")
    print(f"{tests} cases, {failures} failed")
    return 1 if failures or not paths else 0


if __name__ == "__main__":
    sys.exit(main())
