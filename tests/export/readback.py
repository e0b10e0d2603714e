#!/usr/bin/env python3
"""Reads an exported report back with Python's own readers (zipfile, xml,
html) or Debian's tools, independently of the program that wrote it, and
prints what it found as one JSON object:

  texts     every text of the document, one entry per cell or paragraph
  numbers   the values of cells stored as numbers (spreadsheets)
  pictures  [width, height] of every embedded PNG picture
  info      format details the tests check (creator, order of zip entries,
            how far a text document's tables reach past their pages...)

usage: readback.py rtf|html|odt|ods|xml|xlsx FILE
"""
import base64
import html.parser
import json
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG picture")
    return list(struct.unpack(">II", data[16:24]))


class TextCollector(html.parser.HTMLParser):
    """Texts of an HTML page, one per element, and its data: pictures."""

    def __init__(self):
        super().__init__()
        self.texts = []
        self.pictures = []

    def handle_data(self, data):
        if data.strip():
            self.texts.append(data.strip())

    def handle_starttag(self, tag, attrs):
        src = dict(attrs).get("src", "")
        if tag == "img" and src.startswith("data:image/png;base64,"):
            self.pictures.append(png_size(base64.b64decode(src.split(",", 1)[1])))


def read_html(path):
    collector = TextCollector()
    with open(path, encoding="utf-8") as f:
        collector.feed(f.read())
    return {"texts": collector.texts, "numbers": [], "pictures": collector.pictures, "info": {}}


def read_rtf(path):
    # The texts through unrtf, the pictures straight from the \pict groups.
    converted = subprocess.run(["unrtf", "--html", "--nopict", path], capture_output=True,
                               check=True).stdout.decode("utf-8", "replace")
    collector = TextCollector()
    collector.feed(converted)
    with open(path, "rb") as f:
        raw = f.read()
    pictures = []
    for match in re.finditer(rb"\\pngblip[^ \n]*\n([0-9a-f\n]+)\}", raw):
        pictures.append(png_size(bytes.fromhex(match.group(1).replace(b"\n", b"").decode())))
    info = {"rows": raw.count(b"\\row"), "pages": raw.count(b"\\page") + 1}
    return {"texts": collector.texts, "numbers": [], "pictures": pictures, "info": info}


ODF = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "dc": "http://purl.org/dc/elements/1.1/",
    "manifest": "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
}


def odf_text(element):
    """A paragraph's text with its spaces, tabs and line breaks."""
    parts = [element.text or ""]
    for child in element:
        tag = child.tag.split("}")[1]
        if tag == "s":
            parts.append(" " * int(child.get("{%s}c" % ODF["text"], "1")))
        elif tag == "tab":
            parts.append("\t")
        elif tag == "line-break":
            parts.append("\n")
        else:
            parts.append(odf_text(child))
        parts.append(child.tail or "")
    return "".join(parts)


def length_pt(value):
    number, unit = re.fullmatch(r"([-0-9.]+)(pt|cm|mm|in)", value).groups()
    return float(number) * {"pt": 1, "cm": 72 / 2.54, "mm": 72 / 25.4, "in": 72}[unit]


def text_overflow(content, styles):
    """How far past its page's printable height each table of a text
    document reaches, in points (<= 0: it fits). A table with page breaks
    before it stands for one page; the paragraph a text ends with counts on
    the last page: without one, a word processor adds one of its default
    size (12 pt)."""
    style = "{%s}style" % ODF["style"]
    name = "{%s}name" % ODF["style"]
    layout = styles.find(".//style:page-layout-properties", ODF)
    body = (length_pt(layout.get("{%s}page-height" % ODF["fo"]))
            - length_pt(layout.get("{%s}margin-top" % ODF["fo"]))
            - length_pt(layout.get("{%s}margin-bottom" % ODF["fo"])))
    rows, paragraphs = {}, {}
    for s in content.iter(style):
        row = s.find("style:table-row-properties", ODF)
        if row is not None:
            rows[s.get(name)] = length_pt(row.get("{%s}row-height" % ODF["style"]))
        paragraph = s.find("style:paragraph-properties", ODF)
        if paragraph is not None and paragraph.get("{%s}line-height" % ODF["fo"]):
            paragraphs[s.get(name)] = length_pt(paragraph.get("{%s}line-height" % ODF["fo"]))
    text = content.find(".//office:text", ODF)
    children = list(text)
    heights = []
    for child in children:
        if child.tag == "{%s}table" % ODF["table"]:
            heights.append(sum(rows[r.get("{%s}style-name" % ODF["table"])]
                               for r in child.iter("{%s}table-row" % ODF["table"])))
    last = children[-1] if children else None
    ending = 12.0 * 1.17
    if last is not None and last.tag == "{%s}p" % ODF["text"]:
        ending = paragraphs.get(last.get("{%s}style-name" % ODF["text"]), ending)
    if heights:
        heights[-1] += ending
    return [round(h - body, 2) for h in heights]


def read_odf(path):
    with zipfile.ZipFile(path) as z:
        first = z.infolist()[0]
        content = ET.fromstring(z.read("content.xml"))
        styles = ET.fromstring(z.read("styles.xml"))
        meta = ET.fromstring(z.read("meta.xml"))
        manifest = ET.fromstring(z.read("META-INF/manifest.xml"))
        listed = [e.get("{%s}full-path" % ODF["manifest"]) for e in manifest]
        pictures = [png_size(z.read(name)) for name in z.namelist() if name.startswith("Pictures/")]
        info = {
            "first": first.filename,
            "firstStored": first.compress_type == zipfile.ZIP_STORED,
            "mimetype": z.read("mimetype").decode(),
            "unlisted": [n for n in z.namelist()
                         if n not in listed and n not in ("mimetype", "META-INF/manifest.xml")],
            "generator": meta.findtext(".//meta:generator", namespaces=ODF),
            "language": meta.findtext(".//dc:language", namespaces=ODF),
            "tables": len(content.findall(".//table:table", ODF)),
        }
        if content.find(".//office:text", ODF) is not None:
            info["overflow"] = text_overflow(content, styles)
        # Pictures with a line round them: a border and the stroke a
        # spreadsheet program draws.
        lined = set()
        for s in content.iter("{%s}style" % ODF["style"]):
            graphic = s.find("style:graphic-properties", ODF)
            if (graphic is not None
                    and graphic.get("{%s}border" % ODF["fo"], "none") != "none"
                    and graphic.get("{%s}stroke" % ODF["draw"]) == "solid"):
                lined.add(s.get("{%s}name" % ODF["style"]))
        info["framedPictures"] = sum(
            1 for f in content.iter("{%s}frame" % ODF["draw"])
            if f.get("{%s}style-name" % ODF["draw"]) in lined)
    # A number cell shows its value as a paragraph too: it counts as a number.
    texts, numbers = [], []
    for cell in content.iter("{%s}table-cell" % ODF["table"]):
        if cell.get("{%s}value-type" % ODF["office"]) == "float":
            numbers.append(float(cell.get("{%s}value" % ODF["office"])))
        else:
            texts.extend(odf_text(p) for p in cell.iter("{%s}p" % ODF["text"]))
    return {"texts": texts, "numbers": numbers, "pictures": pictures, "info": info}


SS = "urn:schemas-microsoft-com:office:spreadsheet"
O = "urn:schemas-microsoft-com:office:office"


def read_spreadsheetml(path):
    root = ET.parse(path).getroot()
    texts, numbers = [], []
    for data in root.iter("{%s}Data" % SS):
        if data.get("{%s}Type" % SS) == "Number":
            numbers.append(float(data.text))
        else:
            texts.append(data.text or "")
    rows = list(root.iter("{%s}Row" % SS))
    info = {
        "author": root.findtext(".//{%s}DocumentProperties/{%s}Author" % (O, O)),
        "sheets": len(root.findall("{%s}Worksheet" % SS)),
        "rows": len(rows),
        "emptyRows": sum(1 for row in rows if row.find("{%s}Cell" % SS) is None),
    }
    return {"texts": texts, "numbers": numbers, "pictures": [], "info": info}


XL = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def read_xlsx(path):
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        strings = []
        if "xl/sharedStrings.xml" in names:
            shared = ET.fromstring(z.read("xl/sharedStrings.xml"))
            strings = ["".join(si.itertext()) for si in shared.findall("m:si", XL)]
        workbook = ET.fromstring(z.read("xl/workbook.xml"))
        sheets = workbook.findall(".//m:sheets/m:sheet", XL)
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        # Every picture placed on the sheet (equal pictures share one file).
        pictures = []
        for name in names:
            if re.fullmatch(r"xl/drawings/drawing\d+\.xml", name):
                rels = ET.fromstring(z.read(name.replace("drawings/", "drawings/_rels/") + ".rels"))
                targets = {r.get("Id"): r.get("Target") for r in rels}
                for blip in ET.fromstring(z.read(name)).iter("{%s}blip" % A):
                    target = targets[blip.get("{%s}embed" % R)]
                    pictures.append(png_size(z.read("xl/" + target.replace("../", ""))))
        merges = len(sheet.findall(".//m:mergeCells/m:mergeCell", XL))
    texts, numbers = [], []
    for cell in sheet.iter("{%s}c" % XL["m"]):
        kind = cell.get("t")
        value = cell.findtext("m:v", namespaces=XL)
        if kind == "s":
            texts.append(strings[int(value)])
        elif kind == "inlineStr":
            texts.append("".join(cell.find("m:is", XL).itertext()))
        elif value is not None:
            numbers.append(float(value))
    info = {"sheets": [s.get("name") for s in sheets], "merges": merges}
    return {"texts": texts, "numbers": numbers, "pictures": pictures, "info": info}


READERS = {"rtf": read_rtf, "html": read_html, "odt": read_odf, "ods": read_odf,
           "xml": read_spreadsheetml, "xlsx": read_xlsx}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in READERS:
        sys.exit(__doc__)
    json.dump(READERS[sys.argv[1]](sys.argv[2]), sys.stdout, ensure_ascii=False)
