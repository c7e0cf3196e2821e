"""The valued physical inventory summary drawn with ReportLab's canvas: the
reference the report engine is timed against.

It reads the same database file with the server objects loaded from the
korva_ext module and runs the report's own statements, translated to SQLite
by bench_report (--statements FILE: {"relatorio": {"sql", "parameters"},
"caixas": {...}, "values": {name: value}}). The layout follows the valued
layout: page header with heading frames, one line per product, the product's
counted boxes in six columns, the summary and the page footer.

    python3 reference_report.py --db FILE --extension MODULE \
        --statements FILE --out PDF
"""

import argparse
import datetime
import json
import os
import sqlite3
import sys
import time

from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

PAGE_W, PAGE_H = 296.863, 210.079
LEFT, TOP, BOTTOM = 6.350, 6.350, 8.890
FULL_W = 284.163
HEADER_H, FOOTER_H = 44.715, 5.027
DETAIL_H = 4.498
BOX_LINE_H, BOX_TITLE_H, BOX_SUMMARY_H, BOX_TOP = 3.704, 0.529, 2.646, 0.265
BOX_COLUMN_W = 32.896
SUMMARY_H = 7.144

INT, TWO, THREE = 0, 2, 3
# field, caption, frame, decimals, caption left, caption width, detail left,
# detail width, sum left, sum width (0: no sum)
COLUMNS = [
    ("VALOR_UNITARIO", "Valor Un.", None, TWO, 100.006, 11.906, 97.095, 14.817, 0, 0),
    ("SALDO_ANTERIOR_UN", "Qtde", 0, INT, 119.550, 6.138, 115.355, 10.319, 115.355, 10.319),
    ("SALDO_ANTERIOR_KG", "Peso", 0, THREE, 141.770, 6.350, 129.372, 18.785, 129.372, 18.785),
    ("VALOR_TOTAL_ANTERIOR", "Valor Total", 0, TWO, 155.046, 13.759, 150.020, 18.785, 150.020,
     18.785),
    ("CONTAGEM_UN", "Qtde", 1, INT, 177.506, 6.085, 173.273, 10.320, 174.067, 10.320),
    ("CONTAGEM_KG", "Peso", 1, THREE, 199.460, 6.350, 187.029, 18.786, 186.235, 18.786),
    ("VALOR_TOTAL_OONTAGEM", "Valor Total", 1, TWO, 212.727, 13.758, 207.725, 18.786, 207.726,
     18.786),
    ("DIVERGENCIA_UN", "Qtde", 2, INT, 234.929, 6.085, 230.700, 10.320, 230.698, 10.320),
    ("DIVERGENCIA_KG", "Peso", 2, THREE, 256.354, 6.350, 243.923, 18.786, 243.941, 18.786),
    ("VALOR_TOTAL_DIVERGENCIA", "Valor Total", 2, TWO, 269.082, 13.758, 264.081, 18.232, 264.055,
     18.233),
]
# title, left, width
FRAMES = [
    ("Saldo Anterior", 113.477, 57.404),
    ("Etiquetas Lidas", 170.637, 57.404),
    ("Variação", 227.798, 56.609),
]

DAY_ZERO = datetime.datetime(1899, 12, 30)


def register_fonts():
    """The engine's Arial resolves to Liberation Sans here; embed the same
    faces when they are installed, else use the built-in Helvetica."""
    base = "/usr/share/fonts/truetype/liberation2/LiberationSans-"
    faces = {"R": "Regular", "B": "Bold", "I": "Italic"}
    if all(os.path.exists(base + f + ".ttf") for f in faces.values()):
        for key, face in faces.items():
            pdfmetrics.registerFont(TTFont("Sans-" + key, base + face + ".ttf"))
        return {k: "Sans-" + k for k in faces}
    return {"R": "Helvetica", "B": "Helvetica-Bold", "I": "Helvetica-Oblique"}


def number(value, decimals):
    if value is None:
        return ""
    text = f"{value:,.{decimals}f}"
    return text.replace(",", "\x00").replace(".", ",").replace("\x00", ".")


def date(value, with_time=False):
    if value is None:
        return ""
    when = DAY_ZERO + datetime.timedelta(days=value)
    return when.strftime("%d/%m/%Y %H:%M" if with_time else "%d/%m/%Y")


class Painter:
    """Millimetres from the top left corner of the paper."""

    def __init__(self, out, fonts):
        self.c = canvas.Canvas(out, pagesize=(PAGE_W * mm, PAGE_H * mm), pageCompression=1)
        self.c.setTitle("Report")
        self.fonts = fonts
        self.font = None

    def text(self, x, y, s, size, style="R", align="left", width=0):
        if not s:
            return
        font = (self.fonts[style], size)
        if font != self.font:
            self.c.setFont(*font)
            self.font = font
        baseline = (PAGE_H - y) * mm - size * 0.905
        if align == "right":
            self.c.drawRightString((x + width) * mm, baseline, s)
        elif align == "center":
            self.c.drawCentredString((x + width / 2) * mm, baseline, s)
        else:
            self.c.drawString(x * mm, baseline, s)

    def hline(self, x, y, w, weight=0.75):
        self.c.setLineWidth(weight)
        self.c.line(x * mm, (PAGE_H - y) * mm, (x + w) * mm, (PAGE_H - y) * mm)

    def vline(self, x, y, h, weight=0.75):
        self.c.setLineWidth(weight)
        self.c.line(x * mm, (PAGE_H - y) * mm, x * mm, (PAGE_H - y - h) * mm)

    def rect(self, x, y, w, h, weight=0.75):
        self.c.setLineWidth(weight)
        self.c.rect(x * mm, (PAGE_H - y - h) * mm, w * mm, h * mm, stroke=1, fill=0)


class Report:
    def __init__(self, painter, first):
        self.p = painter
        self.first = first
        self.page = 0
        self.y = 0.0
        self.body_bottom = PAGE_H - BOTTOM - FOOTER_H
        self.today = datetime.date.today().strftime("%d/%m/%Y")

    def start_page(self):
        if self.page:
            self.page_footer()
            self.p.c.showPage()
            self.p.font = None
        self.page += 1
        self.page_header()
        self.y = TOP + HEADER_H

    def room(self, height):
        if self.page == 0 or self.y + height > self.body_bottom + 1e-4:
            self.start_page()

    def page_header(self):
        p, r, x0, y0 = self.p, self.first, LEFT, TOP
        p.text(x0 + 227.542, y0 + 3.704, "Sumário de Inventário", 14, "B", "right", 55.563)
        p.hline(x0, y0 + 10.583, FULL_W)
        pairs = [
            (4.498, 12.171, 13.229, "Inventário:", 18.256, str(int(r["ID_INVENTARIO"]))),
            (47.890, 12.171, 6.879, "Data:", 55.298, date(r["DATA"])),
            (5.821, 16.140, 11.906, "Situação:", 18.256, r["DESCRICAO_SITUACAO"]),
            (0.529, 20.108, 17.198, "Almoxarifado:", 18.256, r["ALMOXARIFADO"]),
            (226.219, 12.171, 28.310, "Data Início Contagem:", 255.059,
             date(r["DATA_INICIO_CONTAGEM"], True)),
            (228.336, 15.875, 26.194, "Data Fim Contagem:", 255.059,
             date(r["DATA_FIM_CONTAGEM"], True)),
        ]
        if r["DATA_BASE_ESTOQUE"] is not None:
            pairs.append((3.439, 30.692, 14.288, "Data Base:", 18.256,
                          date(r["DATA_BASE_ESTOQUE"])))
        for left, top, width, caption, value_left, value in pairs:
            p.text(x0 + left, y0 + top, caption, 8, "I", "right", width)
            p.text(x0 + value_left, y0 + top, value, 8, "I")
        for title, left, width in FRAMES:
            p.rect(x0 + left, y0 + 31.485, width, 13.229)
            p.text(x0 + left, y0 + 34.396, title, 8, "B", "center", width)
        p.hline(x0, y0 + 39.688, FULL_W)
        p.text(x0 + 3.059, y0 + 40.481, "Produto", 8, "R", "right", 9.906)
        p.text(x0 + 14.288, y0 + 40.481, "Descrição", 8)
        for column in COLUMNS:
            p.text(x0 + column[4], y0 + 40.481, column[1], 8, "R", "right", column[5])
        p.hline(x0, y0 + 44.450, FULL_W)

    def page_footer(self):
        p, x0 = self.p, LEFT
        y0 = PAGE_H - BOTTOM - FOOTER_H
        p.hline(x0, y0, FULL_W)
        p.text(x0, y0 + 0.529, "TRIVANTA Software", 9)
        p.text(x0 + 73.290, y0 + 0.529, "Usuário:", 9, "R", "right", 14.817)
        p.text(x0 + 88.371, y0 + 0.529, self.first["USUARIO"] or "", 9)
        p.text(x0 + 224.103, y0 + 0.529, "Emissão:", 9)
        p.text(x0 + 239.448, y0 + 0.529, self.today, 9)
        p.text(x0 + 264.584, y0 + 0.529, "Página:", 9)
        p.text(x0 + 280.723, y0 + 0.529, str(self.page), 9, "R", "right", 1.852)

    def product(self, row):
        self.room(DETAIL_H)
        p, x0, y = self.p, LEFT, self.y + 0.794
        p.text(x0, y, str(row["CODIGO_PRODUTO"]), 7, "B", "right", 12.965)
        p.text(x0 + 14.288, y, row["DESCRICAO"], 7, "B")
        for column in COLUMNS:
            p.text(x0 + column[6], y, number(row[column[0]], column[3]), 7, "R", "right",
                   column[7])
        self.y += DETAIL_H

    def boxes(self, boxes):
        if not boxes:
            return
        p, x0 = self.p, LEFT
        self.room(BOX_TOP + BOX_TITLE_H)
        self.y += BOX_TOP
        p.hline(x0, self.y, FULL_W)
        self.y += BOX_TITLE_H
        for first in range(0, len(boxes), 6):
            self.room(BOX_LINE_H)
            for column, (numero, peso) in enumerate(boxes[first:first + 6]):
                x = x0 + column * BOX_COLUMN_W
                p.text(x + 0.529, self.y + 0.265, str(numero), 7)
                p.text(x + 20.638, self.y + 0.265, number(peso, TWO), 7, "R", "right", 11.113)
                p.vline(x + 32.279, self.y, BOX_LINE_H)
            self.y += BOX_LINE_H
        self.room(BOX_SUMMARY_H)
        p.hline(x0, self.y, FULL_W)
        self.y += BOX_SUMMARY_H

    def summary(self, sums):
        self.room(SUMMARY_H)
        p, x0 = self.p, LEFT
        p.hline(x0, self.y, FULL_W)
        for column in COLUMNS:
            if column[9] > 0:
                p.text(x0 + column[8], self.y + 1.323, number(sums[column[0]], column[3]), 8,
                       "B", "right", column[9])
        p.hline(x0, self.y + 5.556, FULL_W)
        self.y += SUMMARY_H

    def finish(self):
        if self.page == 0:
            self.start_page()
        self.page_footer()
        self.p.c.save()


def bound(statement, values):
    return [values[name] for name in statement["parameters"]]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--db", required=True)
    parser.add_argument("--extension", required=True)
    parser.add_argument("--statements", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    started = time.perf_counter()

    with open(args.statements, encoding="utf-8") as f:
        statements = json.load(f)
    values = dict(statements["values"])
    connection = sqlite3.connect(args.db)
    connection.enable_load_extension(True)
    connection.load_extension(os.path.splitext(args.extension)[0])
    connection.enable_load_extension(False)
    connection.row_factory = sqlite3.Row

    relatorio = statements["relatorio"]
    rows = connection.execute(relatorio["sql"], bound(relatorio, values)).fetchall()
    if not rows:
        sys.exit("the report query gave no rows")
    caixas = statements["caixas"]
    painter = Painter(args.out, register_fonts())
    report = Report(painter, rows[0])
    sums = {column[0]: 0.0 for column in COLUMNS}
    boxes = connection.cursor()
    boxes.row_factory = None
    for row in rows:
        report.product(row)
        for column in COLUMNS:
            if row[column[0]] is not None:
                sums[column[0]] += row[column[0]]
        values["ID_INVENTARIO_PRODUTO"] = row["ID_INVENTARIO_PRODUTO"]
        report.boxes(boxes.execute(caixas["sql"], bound(caixas, values)).fetchall())
    report.summary(sums)
    report.finish()
    connection.close()
    print(f"seconds={time.perf_counter() - started:.3f} pages={report.page}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
