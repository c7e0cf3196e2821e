"""Recomputes every printed figure of the physical inventory summary from the
stored values with Python's decimal module (exact sums, differences and
products, rounded half away from zero) and compares them with the figures of
a PDF written by `sumario-inventario report`, read back through pdftotext.
Numbers are read as the command prints them outside pt_BR (1,234.567).

    sumario-inventario report --db FILE --inventory 5 --basis 0 --pdf out.pdf
    python3 check_figures.py FILE out.pdf 0 [INVENTORY]

Only the product cost basis (0) and quantities only (4) are recomputed.
Prints the mismatches per column and whether the summary line agrees."""
import re, sqlite3, subprocess, sys
from collections import OrderedDict
from decimal import Decimal as D, ROUND_HALF_UP

db, pdf, basis = sys.argv[1], sys.argv[2], int(sys.argv[3])
assert basis in (0, 4), "only bases 0 and 4 are recomputed"
INV = int(sys.argv[4]) if len(sys.argv) > 4 else 5
c = sqlite3.connect(db)
dec = lambda x: D(repr(float(x))) if isinstance(x, float) else D(x)
base, fim, wh = c.execute("select data_base_estoque, data_fim_contagem, codigo_almoxarifado "
                          "from korva_pcp__inventario where id_inventario=?", (INV,)).fetchone()
assert base is not None
cut = D(int(base)) + D("0.99998")
rows = OrderedDict()
def row(key):
    return rows.setdefault(key, [D(0), 0, D(0), 0])
# previous balance: boxes of the product in the warehouse in stock at the cut-off
for ip, seq, cod, mat, desc, peso, etiq, saida in c.execute(
        "select ip.id_inventario_produto, p.sequencial_produto, p.codigo_produto, p.codigo_material,"
        " coalesce(l.descricao_etiqueta, p.descricao), l.peso, l.data_etiqueta, l.data_movimentacao_saida"
        " from korva_pcp__inventario_produto ip join korva_ven__produto p on p.sequencial_produto = ip.sequencial_produto"
        " join korva_pcp__lote_entrada l on l.sequencial_produto = ip.sequencial_produto and l.codigo_almoxarifado = ?"
        " where ip.id_inventario = ?", (wh, INV)):
    if dec(etiq) <= cut and (saida is None or dec(saida) > cut):
        r = row((ip, cod, mat, seq, desc)); r[0] += dec(peso); r[1] += 1
# count
for ip, seq, cod, mat, desc, peso, etiq, saida, leitura in c.execute(
        "select ip.id_inventario_produto, p.sequencial_produto, p.codigo_produto, p.codigo_material,"
        " p.descricao, l.peso, l.data_etiqueta, l.data_movimentacao_saida, ic.leitura"
        " from korva_pcp__inventario_contagem ic join korva_pcp__lote_entrada l on l.id_lote_entrada = ic.id_lote_entrada"
        " join korva_pcp__inventario_produto ip on ip.id_inventario_produto = ic.id_inventario_produto"
        " join korva_ven__produto p on p.sequencial_produto = l.sequencial_produto where ip.id_inventario = ?", (INV,)):
    ok = (leitura == 'M' and dec(etiq) <= cut) or (leitura == 'A' and saida is not None and dec(saida) > dec(base))
    if ok:
        r = row((ip, cod, mat, seq, desc)); r[2] += dec(peso); r[3] += 1

def unit(seq):
    if basis != 0:
        return D(0)
    v = c.execute("select custo_unitario from korva_pcp__custo_produto where sequencial_produto=? and"
                  " codigo_almoxarifado=? and data<=? order by data desc limit 1", (seq, wh, base)).fetchone()
    return dec(v[0]).quantize(D("0.000001"), ROUND_HALF_UP) if v else D(0)

wd = 3 if basis != 4 else 2
fmt = lambda x, d: f"{D(x).quantize(D(1).scaleb(-d), ROUND_HALF_UP):,.{d}f}"
expected = []
sums = [D(0)] * 9
for (ip, cod, mat, seq, desc), (sk, su, ck, cu) in sorted(rows.items(), key=lambda kv: kv[0][4]):
    u = unit(seq)
    figs = [(su, 0), (sk, wd), (cu, 0), (ck, wd), (cu - su, 0), (ck - sk, wd)]
    if basis != 4:
        figs = [(su, 0), (sk, wd), (sk * u, 2), (cu, 0), (ck, wd), (ck * u, 2), (cu - su, 0), (ck - sk, wd), ((ck - sk) * u, 2)]
        line = [fmt(u, 2)]
    else:
        line = []
    for i, (x, d) in enumerate(figs):
        sums[i] += x
    line += [fmt(x, d) for x, d in figs]
    expected.append((str(cod), desc, line))
nfig = len(figs)
sumline = [fmt(sums[i], figs[i][1]) for i in range(nfig)]

text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
printed = []
num = r"-?[\d,]+(?:\.\d+)?"
for l in text.splitlines():
    m = re.match(r"^\s+(\d{5})\s+(.*?)\s{2,}((?:" + num + r"\s+)+" + num + r")\s*$", l)
    if m:
        printed.append((m.group(1), m.group(2), m.group(3).split()))
summary = None
for l in text.splitlines():
    parts = l.split()
    if len(parts) == nfig and all(re.fullmatch(num, p) for p in parts):
        summary = parts
assert len(printed) == len(expected), (len(printed), len(expected))
bad = {}
cells = 0
for (pc, pd, pv), (ec, ed, ev) in zip(printed, expected):
    assert pc == ec, (pc, ec)
    for i, (a, b) in enumerate(zip(pv, ev)):
        cells += 1
        if a != b:
            bad.setdefault(i, []).append((pc, a, b))
print(f"basis {basis}: {len(printed)} lines, {cells} cells, mismatches per column:",
      {k: len(v) for k, v in bad.items()}, "examples:", [v[0] for v in bad.values()][:3])
print("summary printed ", summary)
print("summary expected", sumline, "OK" if summary == sumline else "DIFFERS")
