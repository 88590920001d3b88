#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Makes the workbook fixtures of tests/cli/xlsx_test.cpp with real spreadsheet
# programs, and the damaged workbooks derived from them:
#
#   /usr/bin/python3 tests/cli/xlsx/make-fixtures.py
#
# Needs python3-openpyxl and LibreOffice (libreoffice-calc-nogui). The results
# are committed; run this again only to change them.
#
#   openpyxl.xlsx     openpyxl: inline strings, numbers as Python writes them,
#                     a formula without a computed value, rows and cells left
#                     out, title rows above a header "L [mm]", a second sheet
#   cover-sheet.xlsx  openpyxl: a cover sheet first, the screws on the second
#                     sheet, a third sheet with notes
#   libreoffice.xlsx  LibreOffice Calc from libreoffice.fods: shared strings,
#                     a rich text, formula results (a number, a text, #N/A),
#                     a boolean, a cell with a line break
#   libreoffice.ods, libreoffice.xls   the same table as OpenDocument and as
#                     Excel 97-2003 workbook
#   broken-*.xlsx     openpyxl.xlsx cut short or with one part replaced
#   dates.xlsx        openpyxl: a bill of materials with a date column and a
#                     date where a length belongs ("BOM"), and numbers in
#                     date, time, duration and other formats, built-in,
#                     custom and East Asian ("Formats")
#   dates-1904.xlsx   openpyxl: dates of a workbook that counts from 1904
#   dates-iso.xlsx    openpyxl: dates stored as ISO 8601 texts (t="d")
#   sheet-names.xlsx  openpyxl: sheets "BOM", "bom", "Notes" and "Stückliste",
#                     for sheet names matched without regard to letter case
#
# Names given on the command line make only those files ("dates.xlsx"), so
# that the others stay as they were committed.
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))


def make_openpyxl(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "BOM"
    ws["A1"] = "Ball screws, line 4"
    # Row 2 left out: a blank line between the title and the header.
    for column, name in enumerate(
        ["Pos", "Part", "L [mm]", "D", "dp", "Ph", "Fa0 (N)", "Note"], start=1
    ):
        ws.cell(row=3, column=column, value=name)
    for column, value in enumerate(
        [1, "BS-40-10", 1300, 40, 41.75, 10, 3000, "  spaced  "], start=1
    ):
        ws.cell(row=4, column=column, value=value)
    # Column E (dp) left out of this row.
    for column, value in [(1, 2), (2, "BS-16-05"), (3, 250), (4, 16), (6, 5), (7, 500)]:
        ws.cell(row=5, column=column, value=value)
    # Row 6 left out: a blank row inside the table.
    ws["A7"] = 3
    ws["B7"] = "丝杠 25"
    ws["C7"] = "=C4*2"  # openpyxl stores no computed value
    ws["D7"] = 1e-05
    ws["E7"] = True
    ws["F7"] = datetime.date(2026, 12, 16)
    ws["G7"] = "=1+1"
    ws["G7"].data_type = "s"  # the text "=1+1", not a formula
    notes = wb.create_sheet("Notes")
    notes["A1"] = "second sheet"
    notes["B2"] = 7
    wb.save(path)


def make_cover_sheet(path):
    wb = openpyxl.Workbook()
    cover = wb.active
    cover.title = "Cover"
    cover["A1"] = "Line 4 ball screws"
    cover["A2"] = "Checked by"
    parts = wb.create_sheet("Screw list")
    parts.append(["Pos", "L", "D", "dp", "Ph", "Fa0"])
    parts.append([1, 1300, 40, 41.75, 10, 3000])
    notes = wb.create_sheet("Notes")
    notes["A1"] = "L, D, dp, Ph and Fa0 as in the catalogue"
    wb.save(path)


def make_dates(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "BOM"
    ws.append(["Pos", "L", "D", "dp", "Ph", "Fa0", "Delivered"])
    ws.append([1, 1300, 40, 41.75, 10, 3000, datetime.date(2024, 3, 15)])
    # A date where the length belongs: no input to compute from.
    ws.append([2, datetime.date(2024, 3, 15), 40, 41.75, 10, 3000,
               datetime.datetime(2024, 3, 15, 8, 30)])
    for row in (2, 3):
        ws.cell(row=row, column=7).number_format = "dd.mm.yyyy hh:mm"
    ws["B3"].number_format = "yyyy-mm-dd"

    formats = wb.create_sheet("Formats")
    # (what, value, number format); a float is stored as it is, a date or a
    # time as openpyxl turns it into a serial number.
    cases = [
        ("built-in 14", datetime.date(2024, 3, 15), "mm-dd-yy"),
        ("built-in 22", datetime.datetime(2024, 3, 15, 8, 30), "m/d/yy h:mm"),
        ("built-in 18", datetime.time(18, 0), "h:mm AM/PM"),
        ("built-in 45", datetime.time(0, 12, 30), "mm:ss"),
        ("built-in 46 is a duration", 1.5, "[h]:mm:ss"),
        ("custom", datetime.date(2024, 3, 15), "dd.mm.yyyy"),
        ("custom, colour and locale", datetime.date(2024, 3, 15), "[Red][$-407]d. mmmm yyyy"),
        ("East Asian, built-in 31", datetime.date(2024, 3, 15), 'yyyy"年"m"月"d"日"'),
        ("quoted and escaped letters", 12.5, '0.0 "days" \h'),
        ("colour", -3.25, "[Red]0.00"),
        ("percent", 0.125, "0.0%"),
        ("thousands", 1234567.891, "#,##0.00"),
        ("elapsed minutes", 90.0, "[mm]:ss"),
        ("day before the leap day", 59.0, "yyyy-mm-dd"),
        ("the leap day 1900 never had", 60.0, "yyyy-mm-dd"),
        ("day after it", 61.0, "yyyy-mm-dd"),
        ("a time in a date format", 45366.5, "yyyy-mm-dd"),
        ("rounds to the next day", 45366.999999999, "yyyy-mm-dd hh:mm:ss"),
        ("milliseconds", 45366.354166666664 + 0.25 / 86400, "hh:mm:ss.000"),
        ("day 0 of 1900", 0.0, "yyyy-mm-dd"),
        ("negative", -1.0, "yyyy-mm-dd"),
        ("past 9999", 3e6, "yyyy-mm-dd"),
    ]
    for what, value, number_format in cases:
        formats.append([what, value])
        formats.cell(row=formats.max_row, column=2).number_format = number_format
    wb.save(path)
    # openpyxl writes every format not in its own table as a custom one; the
    # East Asian date takes the built-in number Excel gives it, without a code.
    code = 'yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;'
    with zipfile.ZipFile(path) as z:
        styles = z.read("xl/styles.xml").decode()
    custom = re.search(r'<numFmt numFmtId="(\d+)" formatCode="' + re.escape(code) + '"/>', styles)
    styles = styles.replace(custom.group(0), "").replace(
        f'numFmtId="{custom.group(1)}"', 'numFmtId="31"')
    replace_in_place(path, "xl/styles.xml", styles)


def make_dates_1904(path):
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "BOM"
    for value, number_format in [
        (datetime.date(2024, 3, 15), "yyyy-mm-dd"),
        (datetime.datetime(2024, 3, 15, 8, 30), "yyyy-mm-dd hh:mm"),
        (datetime.date(1904, 1, 1), "yyyy-mm-dd"),
        (datetime.time(6, 0), "h:mm"),
    ]:
        ws.append([value])
        ws.cell(row=ws.max_row, column=1).number_format = number_format
    wb.save(path)


def make_iso_dates(path):
    wb = openpyxl.Workbook(iso_dates=True)
    ws = wb.active
    ws.title = "BOM"
    ws.append([datetime.date(2024, 3, 15), datetime.datetime(2024, 3, 15, 8, 30, 0, 250000),
               datetime.time(6, 0), "15.03.2024"])
    wb.save(path)


def make_sheet_names(path):
    wb = openpyxl.Workbook()
    wb.active.title = "BOM"
    wb.active["A1"] = "upper"
    for name in ["bom", "Notes", "Stückliste"]:
        wb.create_sheet(name)["A1"] = name
    wb.save(path)
    # openpyxl renames a sheet whose name differs from another's only in
    # letter case ("bom1"); spreadsheet programs refuse such pairs too, but
    # workbooks written by other libraries have them.
    with zipfile.ZipFile(path) as z:
        workbook = z.read("xl/workbook.xml").decode()
    replace_in_place(path, "xl/workbook.xml", workbook.replace('name="bom1"', 'name="bom"'))


FODS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text">
   <style:text-properties fo:font-weight="bold"/>
  </style:style>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Parts">
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>L</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>D</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>dp</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Ph</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Fa0</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Description</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="float" office:value="1300"><text:p>1300</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="40"><text:p>40</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="41.75"><text:p>41.75</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="10"><text:p>10</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="3000"><text:p>3000</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">Ball</text:span> screw</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell table:formula="of:=[.A2]*2" office:value-type="float" office:value="2600"><text:p>2600</text:p></table:table-cell>
     <table:table-cell table:formula="of:=&quot;D&quot;&amp;[.B2]" office:value-type="string" office:string-value="D40"><text:p>D40</text:p></table:table-cell>
     <table:table-cell table:formula="of:=NA()" office:value-type="float" office:value="0"><text:p>#N/A</text:p></table:table-cell>
     <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>first line</text:p><text:p>second line</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>D40</text:p></table:table-cell>
    </table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>
"""


def convert_with_libreoffice(source, target_dir, target_format):
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    try:
        subprocess.run(
            ["libreoffice", f"-env:UserInstallation=file://{profile}", "--headless",
             "--convert-to", target_format, "--outdir", target_dir, source],
            check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def replace_entry(source, target, entry, data):
    """Copies the archive `source` to `target` with `entry` holding `data`."""
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            zout.writestr(item, data if item.filename == entry else zin.read(item.filename))


def replace_in_place(path, entry, data):
    work = path + ".tmp"
    replace_entry(path, work, entry, data)
    os.replace(work, path)


def make_broken(good):
    sheet = "xl/worksheets/sheet1.xml"
    with zipfile.ZipFile(good) as z:
        xml = z.read(sheet).decode()
    with open(good, "rb") as f:
        data = f.read()
    with open(os.path.join(here, "broken-truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) * 2 // 3])
    with zipfile.ZipFile(os.path.join(here, "broken-no-workbook.xlsx"), "w") as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("notes.txt", "not a workbook")
    # Cut inside the sheet data: the XML does not end.
    replace_entry(good, os.path.join(here, "broken-xml.xlsx"), sheet, xml[: xml.index("</row>") + 20])
    # Cut inside the last row, after a row that fails: the damage is found
    # once row errors have been seen.
    replace_entry(good, os.path.join(here, "broken-after-rows.xlsx"), sheet,
                  xml[: xml.index('<row r="7"') + 30])
    # A row numbered below the one before it.
    replace_entry(good, os.path.join(here, "broken-row-order.xlsx"), sheet,
                  xml.replace('<row r="5"', '<row r="2"', 1).replace('r="A5"', 'r="A2"', 1))
    # Entity expansion ("billion laughs") through a document type declaration.
    laughs = ('<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">'
              '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>')
    replace_entry(good, os.path.join(here, "broken-doctype.xlsx"), sheet,
                  laughs + xml[xml.index("<worksheet"):])


def main():
    made_alone = {
        "dates.xlsx": make_dates,
        "dates-1904.xlsx": make_dates_1904,
        "dates-iso.xlsx": make_iso_dates,
        "sheet-names.xlsx": make_sheet_names,
    }
    wanted = sys.argv[1:]
    for name in wanted:
        if name not in made_alone:
            print(f"make-fixtures.py: {name} is not one of {', '.join(made_alone)}",
                  file=sys.stderr)
            return 2
    for name, make in made_alone.items():
        if not wanted or name in wanted:
            make(os.path.join(here, name))
    if wanted:
        return 0
    make_openpyxl(os.path.join(here, "openpyxl.xlsx"))
    make_cover_sheet(os.path.join(here, "cover-sheet.xlsx"))
    work = tempfile.mkdtemp(prefix="skarvel-fixtures-")
    try:
        fods = os.path.join(work, "libreoffice.fods")
        with open(fods, "w", encoding="utf-8") as f:
            f.write(FODS)
        for fmt in ["xlsx", "ods", "xls:MS Excel 97"]:
            convert_with_libreoffice(fods, work, fmt)
        for ext in ["xlsx", "ods", "xls"]:
            shutil.copy(os.path.join(work, "libreoffice." + ext), here)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    make_broken(os.path.join(here, "openpyxl.xlsx"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
