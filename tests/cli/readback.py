#!/usr/bin/env python3
"""Reads what velmarident wrote with readers that share no code with it and
prints what they found as JSON for the test to compare.

readback.py csv FILE       the rows as the csv module reads them (";", UTF-8 with BOM)
readback.py xlsx FILE      cells with their types (a formula as such), the header's look,
                           the second sheet
readback.py schema SCHEMA FILE   checks every JSON line against the schema
"""
import csv
import datetime
import json
import sys


def read_csv(path):
    with open(path, "rb") as f:
        raw = f.read()
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f, delimiter=";"))
    return {"bom": raw.startswith(b"\xef\xbb\xbf"), "crlf": b"\r\n" in raw, "rows": rows}


def cell(c):
    value = c.value
    if c.data_type == "f":
        return {"type": "formula", "value": str(value)}
    if value is None:
        return None
    if isinstance(value, bool):
        return {"type": "bool", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, datetime.datetime):
        return {"type": "datetime", "value": value.isoformat()}
    return {"type": "text", "value": str(value)}


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = [[cell(c) for c in row] for row in sheet.iter_rows()]
    header_bold = all(c.font.bold for c in sheet[1] if c.value is not None)
    widths = {k: v.width for k, v in sheet.column_dimensions.items()}
    facts = []
    if len(book.worksheets) > 1:
        facts = [[c.value for c in row] for row in book.worksheets[1].iter_rows()]
    return {
        "sheets": book.sheetnames,
        "rows": rows,
        "header_bold": header_bold,
        "freeze": sheet.freeze_panes,
        "autofilter": sheet.auto_filter.ref,
        "widths": widths,
        "date_format": sheet.cell(row=2, column=2).number_format,
        "facts": facts,
    }


def check_schema(schema_path, path):
    import jsonschema
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    count = 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            errors = sorted(validator.iter_errors(json.loads(line)), key=str)
            if errors:
                print("line %d: %s" % (number, errors[0].message))
                return 1
            count += 1
    print("ok %d" % count)
    return 0


def main():
    kind = sys.argv[1]
    if kind == "schema":
        return check_schema(sys.argv[2], sys.argv[3])
    found = read_csv(sys.argv[2]) if kind == "csv" else read_xlsx(sys.argv[2])
    json.dump(found, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
