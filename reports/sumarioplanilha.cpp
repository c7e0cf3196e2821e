/*
 * Writes the inventory summary to a workbook, taking columns, captions, number formats and header
 * facts from the printed layout of the requested valuation basis, so the sheets follow the pages.
 * Free functions first read the layout's bands by element type and position; one writer object
 * then goes through the open report query by row number and fills a summary sheet, box sheets on
 * request and a ranked divergence sheet with two charts. The report query and the layout must be
 * ready beforehand, since nothing here opens or prepares them. The box query is reopened product
 * by product, which changes state shared with the printed report. Rows go out top to bottom
 * because the workbook is streamed, and saving comes last.
 */
#include "reports/sumarioplanilha.h"

#include "db/field.h"
#include "db/query.h"
#include "numeric/decimal.h"
#include "regional/regionalsettings.h"
#include "report/band.h"
#include "report/dbcalc.h"
#include "report/dbtext.h"
#include "report/label.h"
#include "report/report.h"
#include "report/shape.h"
#include "report/systemvariable.h"
#include "reports/sumarioinventariorelatorio.h"
#include "xlsx/streamingworkbook.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

using xlsx::StreamingWorkbook;

// A printed column: the detail line's element, its caption under its heading
// frame, and whether the summary sums it.
struct Coluna
{
    QString campo;
    QString titulo;
    // An empty format makes the summary sheet write the value as text; any other sends it out as a
    // number shown in that format.
    QString formato;
    bool soma = false;
};

// A fact of the page header or footer: its caption and the element that
// prints its value.
struct Fato
{
    QString titulo;
    // Points into a band of the layout and is not owned, so a fact must not outlive the layout it
    // was read from.
    const report::Element *valor = nullptr;
};

// The cells hold fractions, so 0.25 shows as 25.00%.
const QString kPercentual = QStringLiteral("0.00%");

double direita(const report::Element *e)
{
    return e->left() + e->width();
}

// The column captions are the header's lowest labels; a heading frame's title
// is a label inside the frame above them.
QList<Coluna> colunas(const report::Report &layout)
{
    // The list follows the order of the detail band's elements, not their left positions. Its
    // first two entries have a fixed role: the box and divergence sheets use them to identify the
    // product, so reordering elements in the layout changes those sheets too.
    const report::Band *cabecalho = layout.pageHeader();
    QList<const report::Label *> rotulos;
    QList<const report::Shape *> quadros;
    double topoLegendas = 0;
    for (const auto &e : cabecalho->elements()) {
        if (const auto *l = dynamic_cast<const report::Label *>(e.get())) {
            rotulos.append(l);
            topoLegendas = std::max(topoLegendas, l->top());
        } else if (const auto *s = dynamic_cast<const report::Shape *>(e.get())) {
            quadros.append(s);
        }
    }
    // Labels less than 1 mm above the lowest one still count as captions, which absorbs small
    // differences in placement. With the lowest label at 30.0, one at 29.2 is a caption and one at
    // 29.0 is not.
    const auto naLinhaDasLegendas = [&](const report::Label *l) {
        return l->top() > topoLegendas - 1.0;
    };
    // A frame belongs to a caption when it spans the caption's middle; its title is the first
    // label above the caption line that starts no higher than the frame and is centred within its
    // sides. The trailing space joins title and caption, so "Estoque" over "Peso" gives "Estoque
    // Peso". A caption under no titled frame gets an empty prefix.
    const auto tituloDoQuadro = [&](const report::Label *legenda) {
        const double meio = legenda->left() + legenda->width() / 2;
        for (const report::Shape *s : quadros) {
            if (meio < s->left() || meio > direita(s))
                continue;
            for (const report::Label *l : rotulos) {
                const double centro = l->left() + l->width() / 2;
                if (!naLinhaDasLegendas(l) && l->top() >= s->top() && centro >= s->left() &&
                    centro <= direita(s))
                    return l->caption() + QLatin1Char(' ');
            }
        }
        return QString();
    };

    // A detail column is summed when the summary band has a calculation over the same field; the
    // field name is the only link between the two.
    QList<QString> somados;
    for (const auto &e : layout.summary()->elements()) {
        if (const auto *soma = dynamic_cast<const report::DBCalc *>(e.get()))
            somados.append(soma->dataField());
    }

    QList<Coluna> lista;
    for (const auto &e : layout.detail()->elements()) {
        const auto *valor = dynamic_cast<const report::DBText *>(e.get());
        if (!valor)
            continue;
        // The caption whose edges line up best with the value's.
        const report::Label *legenda = nullptr;
        double melhor = 0;
        for (const report::Label *l : rotulos) {
            if (!naLinhaDasLegendas(l))
                continue;
            // Taking the smaller of the two edge distances lets both left-aligned and
            // right-aligned values find their caption. A value from 100 to 120 and a caption from
            // 108 to 120 differ by 8 on the left and 0 on the right, so the distance is 0. On a
            // tie the earlier label stays.
            const double distancia = std::min(std::abs(l->left() - valor->left()),
                                              std::abs(direita(l) - direita(valor)));
            if (!legenda || distancia < melhor) {
                legenda = l;
                melhor = distancia;
            }
        }
        Coluna c;
        c.campo = valor->dataField();
        // With no label on the caption line the field name serves as heading, so the column is
        // never left out.
        c.titulo = legenda ? tituloDoQuadro(legenda) + legenda->caption() : c.campo;
        c.formato = valor->displayFormat();
        c.soma = somados.contains(c.campo);
        lista.append(c);
    }
    return lista;
}

// The captions ending in ':' of a band, each with the value printed to its
// right on its line.
QList<Fato> fatos(const report::Band &band)
{
    QList<Fato> lista;
    for (const auto &e : band.elements()) {
        const auto *l = dynamic_cast<const report::Label *>(e.get());
        if (!l || !l->caption().endsWith(QLatin1Char(':')))
            continue;
        const report::Element *valor = nullptr;
        for (const auto &v : band.elements()) {
            const bool ehValor = dynamic_cast<const report::DBText *>(v.get()) ||
                                 dynamic_cast<const report::SystemVariable *>(v.get());
            // Half a millimetre of vertical difference still counts as the same line. Among the
            // values to the right of the caption the leftmost wins, so two caption and value pairs
            // on one line do not get mixed.
            if (!ehValor || std::abs(v->top() - l->top()) > 0.5 || v->left() < l->left())
                continue;
            if (!valor || v->left() < valor->left())
                valor = v.get();
        }
        // A caption without a value on its line is dropped; otherwise the closing colon is cut
        // off, as caption and value get separate cells.
        if (valor)
            lista.append({l->caption().chopped(1), valor});
    }
    return lista;
}

// Converts through the same addition that builds the column totals, so a cell and its total read
// the field's value in the same way.
double numero(const QVariant &value)
{
    numeric::Decimal d;
    report::DBCalc::add(d, value);
    return d.toDouble();
}

// Keeps the decimal form, for sums and comparisons that should not pick up binary rounding.
numeric::Decimal decimal(const QVariant &value)
{
    numeric::Decimal d;
    report::DBCalc::add(d, value);
    return d;
}

// Holds references to the caller's report and request, which must outlive it. One instance writes
// one workbook.
class Escritor
{
public:
    Escritor(SumarioInventarioRelatorio &relatorio, const SumarioPlanilha::Pedido &pedido,
             const QString &path)
        : m_relatorio(relatorio), m_pedido(pedido), m_layout(*relatorio.layout(pedido.custo)),
          m_q(*relatorio.Q_Relatorio), m_livro(path), m_colunas(colunas(m_layout))
    {}

    // The order of these calls is the order of the sheets in the workbook.
    void grava()
    {
        sumario();
        if (m_pedido.caixas)
            caixas();
        divergencias();
        m_livro.save();
    }

private:
    // Addresses the record by number, so callers can read rows in any order, as the divergence
    // sheet does after sorting.
    QVariant valor(int row, const QString &campo) const
    {
        return m_q.value(row, m_q.fieldByName(campo).index());
    }

    // Moves `linha` on to the next free row, so facts can be written one after another without the
    // caller counting them.
    void fato(int sheet, int &linha, const QString &titulo, const QString &texto)
    {
        m_livro.writeText(sheet, linha, 0, titulo, true);
        m_livro.writeText(sheet, linha, 1, texto);
        ++linha;
    }

    // Field values come from the first record, so a report without rows skips them and still gets
    // the issue date and the valuation basis. On return `linha` is the first row after the facts.
    void cabecalho(int sheet, int &linha)
    {
        const int linhas = m_q.recordCount();
        QList<Fato> lista = fatos(*m_layout.pageHeader());
        lista += fatos(*m_layout.pageFooter());
        // The company, which the pages do not print, as the report query reads it.
        if (const db::Field *empresa = m_q.findField(QStringLiteral("CODIGO_EMPRESA"))) {
            const QVariant codigo = linhas ? m_q.value(0, empresa->index()) : QVariant();
            if (!codigo.isNull())
                fato(sheet, linha, QStringLiteral("Empresa"), codigo.toString());
        }
        for (const Fato &f : lista) {
            if (const auto *t = dynamic_cast<const report::DBText *>(f.valor)) {
                const QVariant v = linhas ? valor(0, t->dataField()) : QVariant();
                if (v.isNull())
                    continue;
                m_livro.writeText(sheet, linha, 0, f.titulo, true);
                // A date and time stays a real date cell in the layout's format; other types go
                // out as their text.
                if (v.metaType().id() == QMetaType::QDateTime)
                    m_livro.writeDateTime(sheet, linha, 1, v.toDateTime(), t->displayFormat());
                else
                    m_livro.writeText(sheet, linha, 1, v.toString());
                ++linha;
            } else if (const auto *s = dynamic_cast<const report::SystemVariable *>(f.valor)) {
                // Other system variables, such as those that depend on the printed page, have no
                // place on a sheet and are passed over.
                if (s->kind() != report::SystemVariable::Kind::Date)
                    continue;
                m_livro.writeText(sheet, linha, 0, f.titulo, true);
                // The day the pages say they were issued.
                const QDateTime emissao = m_layout.printedAt().isValid()
                                              ? m_layout.printedAt()
                                              : QDateTime::currentDateTime();
                // The null time becomes midnight, so the cell holds the day alone.
                m_livro.writeDateTime(sheet, linha, 1, QDateTime(emissao.date(), QTime()),
                                      s->displayFormat().isEmpty()
                                          ? regional::RegionalSettings::libraryShortDateFormat()
                                          : s->displayFormat());
                ++linha;
            }
        }
        fato(sheet, linha, QStringLiteral("Base de valorização"),
             valuationBasisNames().value(static_cast<int>(m_pedido.custo)));
        if (m_pedido.custo == ValuationBasis::StockPriceTable) {
            // The description is null when no price table in use has the number; the number then
            // stands alone instead of being followed by a dash and the description.
            const QVariant descricao =
                SumarioInventarioRelatorio::tabelaPreco(m_pedido.tabelaPreco).descricao;
            fato(sheet, linha, QStringLiteral("Tabela de preço"),
                 descricao.isNull()
                     ? m_pedido.tabelaPreco
                     : m_pedido.tabelaPreco + QStringLiteral(" - ") + descricao.toString());
        }
    }

    // The number of facts varies, so row positions are derived from where they end. With six facts
    // in rows 0 to 5, row 6 stays blank, captions go in row 7 and data starts in row 8; three
    // records fill rows 8 to 10 and the total lands in row 11.
    void sumario()
    {
        const int sheet = m_livro.addSheet(QStringLiteral("Sumário"));
        int linha = 0;
        cabecalho(sheet, linha);
        ++linha;
        const int titulos = linha;
        for (int c = 0; c < m_colunas.size(); ++c) {
            m_livro.writeText(sheet, titulos, c, m_colunas[c].titulo, true);
            m_livro.setColumnWidth(sheet, c, c == 1 ? 45 : 16);
        }
        const int linhas = m_q.recordCount();
        // Set before the rows go out: a row once left is final.
        m_livro.freezeRows(sheet, titulos + 1);
        // The range ends at the last data row, which keeps the total out of filtering and sorting.
        m_livro.autoFilter(sheet, titulos, 0, titulos + linhas, int(m_colunas.size()) - 1);
        QList<numeric::Decimal> somas(m_colunas.size());
        for (int row = 0; row < linhas; ++row) {
            for (int c = 0; c < m_colunas.size(); ++c) {
                const Coluna &coluna = m_colunas[c];
                const QVariant v = valor(row, coluna.campo);
                // A null leaves the cell empty instead of showing zero, and adds nothing to the
                // total.
                if (v.isNull())
                    continue;
                if (coluna.formato.isEmpty()) {
                    m_livro.writeText(sheet, titulos + 1 + row, c, v.toString());
                } else {
                    m_livro.writeNumber(sheet, titulos + 1 + row, c, numero(v), coluna.formato);
                    if (coluna.soma)
                        report::DBCalc::add(somas[c], v);
                }
            }
        }
        const int total = titulos + 1 + linhas;
        m_livro.writeText(sheet, total, 1, QStringLiteral("Total"), true);
        for (int c = 0; c < m_colunas.size(); ++c) {
            if (!m_colunas[c].soma)
                continue;
            // With no records, total - 1 is the caption row and the range would run backwards over
            // it, so a constant zero is written instead.
            const QString formula = linhas ? QStringLiteral("=SUM(%1:%2)")
                                                 .arg(StreamingWorkbook::cellName(titulos + 1, c),
                                                      StreamingWorkbook::cellName(total - 1, c))
                                           : QStringLiteral("=0");
            // The sum computed here goes along with the formula as its value, next to the format
            // of the column it closes.
            m_livro.writeFormula(sheet, total, c, formula, somas[c].toDouble(),
                                 m_colunas[c].formato, true);
        }
    }

    // Lists the boxes product by product, going on to a further sheet when one is full. It runs
    // the shared box query itself, so it must not be mixed with a layout run that is using that
    // query.
    void caixas()
    {
        db::Query &q = *m_relatorio.Q_Caixas;
        const auto *peso = m_layout.element<report::DBText>(QStringLiteral("dbPesoCaixa"));
        const QString formatoPeso = peso ? peso->displayFormat() : QString();
        const QString codigo = m_colunas.value(0).titulo;
        const QString descricao = m_colunas.value(1).titulo;
        int sheet = -1;
        int partes = 0;
        int linha = 0;
        // Starts the next sheet with its own headings and resets `linha` to 1, just below them.
        // The first is named "Caixas", the following ones "Caixas 2", "Caixas 3" and so on.
        const auto novaPlanilha = [&] {
            ++partes;
            sheet = m_livro.addSheet(partes == 1 ? QStringLiteral("Caixas")
                                                 : QStringLiteral("Caixas %1").arg(partes));
            const QStringList titulos{codigo, descricao, QStringLiteral("Caixa"),
                                      QStringLiteral("Peso")};
            for (int c = 0; c < titulos.size(); ++c) {
                m_livro.writeText(sheet, 0, c, titulos[c], true);
                m_livro.setColumnWidth(sheet, c, c == 1 ? 45 : 16);
            }
            m_livro.freezeRows(sheet, 1);
            linha = 1;
        };
        novaPlanilha();
        const int produto = m_q.fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).index();
        const int linhas = m_q.recordCount();
        // The products in the order their footers print: where the product
        // group breaks.
        for (int row = 0; row < linhas; ++row) {
            const QVariant id = m_q.value(row, produto);
            // Skips ahead to the last row of a run of equal ids, so a product spread over several
            // rows has its boxes listed once. Ids 7, 7, 9 fetch boxes at rows 1 and 2. The bounds
            // test comes first so that the final row is not compared with one past the end.
            if (row + 1 < linhas && id == m_q.value(row + 1, produto))
                continue;
            // The query is closed before the parameter changes, and the new id takes effect with
            // the open that follows.
            q.close();
            q.paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO"))
                .setAsFloat(m_q.fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).floatOf(id));
            q.open();
            const int numeroCaixa = q.fieldByName(QStringLiteral("NUMERO_CAIXA")).index();
            const int pesoCaixa = q.fieldByName(QStringLiteral("PESO")).index();
            for (int caixa = 0; caixa < q.recordCount(); ++caixa) {
                // The limit counts the heading: with a limit of 5, a sheet holds the heading and
                // four boxes. Testing before the write means a new sheet starts only when there is
                // a box to put on it.
                if (linha == SumarioPlanilha::LinhasPorPlanilha)
                    novaPlanilha();
                m_livro.writeText(sheet, linha, 0, valor(row, m_colunas.value(0).campo).toString());
                m_livro.writeText(sheet, linha, 1, valor(row, m_colunas.value(1).campo).toString());
                m_livro.writeText(sheet, linha, 2, q.value(caixa, numeroCaixa).toString());
                const QVariant p = q.value(caixa, pesoCaixa);
                if (!p.isNull())
                    m_livro.writeNumber(sheet, linha, 3, numero(p), formatoPeso);
                ++linha;
            }
        }
        // Leaves the box query open under the id -1, not holding the boxes of the last product
        // listed.
        q.close();
        q.paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).setAsFloat(-1);
        q.open();
    }

    // Ranks the report's rows by the size of their divergence, whatever its sign, with each one's
    // share of the whole and the running share. Divergences of -50, 30 and 20 give a total of 100,
    // shares of 50%, 30% and 20%, and running shares of 50%, 80% and 100%.
    void divergencias()
    {
        const QString campo = m_pedido.custo == ValuationBasis::QuantitiesOnly
                                  ? QStringLiteral("DIVERGENCIA_KG")
                                  : QStringLiteral("VALOR_TOTAL_DIVERGENCIA");
        Coluna divergencia{campo, campo, QString(), false};
        for (const Coluna &c : std::as_const(m_colunas)) {
            if (c.campo == campo)
                divergencia = c;
        }
        struct Linha
        {
            // Record number in the report query, kept so that the product's columns can still be
            // read once the list is sorted.
            int row;
            numeric::Decimal valor;
            numeric::Decimal absoluto;
        };
        QList<Linha> ordem;
        numeric::Decimal soma;
        for (int row = 0; row < m_q.recordCount(); ++row) {
            const numeric::Decimal d = decimal(valor(row, campo));
            const numeric::Decimal a = d.compare(numeric::Decimal()) < 0 ? -d : d;
            ordem.append({row, d, a});
            // Absolute values are added so that surpluses and shortages do not cancel out. If an
            // addition yields no result, the sum keeps its previous value.
            soma = (soma + a).value_or(soma);
        }
        // Largest first; the stable sort keeps rows of equal size in report order, so the same
        // data gives the same sheet.
        std::stable_sort(ordem.begin(), ordem.end(), [](const Linha &a, const Linha &b) {
            return b.absoluto.compare(a.absoluto) < 0;
        });

        const int sheet = m_livro.addSheet(QStringLiteral("Divergências"));
        const QStringList titulos{m_colunas.value(0).titulo,
                                  m_colunas.value(1).titulo,
                                  divergencia.titulo,
                                  QStringLiteral("Divergência absoluta"),
                                  QStringLiteral("Participação"),
                                  QStringLiteral("Participação acumulada")};
        for (int c = 0; c < titulos.size(); ++c) {
            m_livro.writeText(sheet, 0, c, titulos[c], true);
            m_livro.setColumnWidth(sheet, c, c == 1 ? 45 : 18);
        }
        m_livro.freezeRows(sheet, 1);
        m_livro.autoFilter(sheet, 0, 0, int(ordem.size()), int(titulos.size()) - 1);
        const double total = soma.toDouble();
        numeric::Decimal acumulado;
        for (int i = 0; i < ordem.size(); ++i) {
            const Linha &l = ordem[i];
            acumulado = (acumulado + l.absoluto).value_or(acumulado);
            const int linha = i + 1;
            m_livro.writeText(sheet, linha, 0, valor(l.row, m_colunas.value(0).campo).toString());
            m_livro.writeText(sheet, linha, 1, valor(l.row, m_colunas.value(1).campo).toString());
            m_livro.writeNumber(sheet, linha, 2, l.valor.toDouble(), divergencia.formato);
            m_livro.writeNumber(sheet, linha, 3, l.absoluto.toDouble(), divergencia.formato);
            // The test avoids a division by zero when no row diverges; the shares are then 0.
            m_livro.writeNumber(sheet, linha, 4, total > 0 ? l.absoluto.toDouble() / total : 0,
                                kPercentual);
            m_livro.writeNumber(sheet, linha, 5, total > 0 ? acumulado.toDouble() / total : 0,
                                kPercentual);
        }
        // Without rows there is nothing to plot, and the chart ranges, which start at row 1, would
        // have no data. The sheet keeps its headings.
        if (ordem.isEmpty())
            return;
        // The charts cover the first rows, which after sorting are the largest divergences; a
        // shorter list is plotted whole.
        const int ultima =
            int(std::min<qsizetype>(ordem.size(), SumarioPlanilha::ProdutosNoGrafico));
        StreamingWorkbook::Chart barras;
        barras.kind = StreamingWorkbook::ChartKind::Column;
        barras.title = titulos[3];
        barras.series = {titulos[3], {sheet, 0, 1, ultima}, {sheet, 3, 1, ultima}};
        barras.valueFormat = divergencia.formato;
        // Both charts stand to the right of the table with one column left free; the second is
        // anchored 16 rows below the first.
        m_livro.insertChart(sheet, 1, int(titulos.size()) + 1, barras);
        StreamingWorkbook::Chart linha;
        linha.kind = StreamingWorkbook::ChartKind::Line;
        linha.title = titulos[5];
        linha.series = {titulos[5], {sheet, 0, 1, ultima}, {sheet, 5, 1, ultima}};
        linha.valueFormat = kPercentual;
        m_livro.insertChart(sheet, 17, int(titulos.size()) + 1, linha);
    }

    SumarioInventarioRelatorio &m_relatorio;
    const SumarioPlanilha::Pedido &m_pedido;
    const report::Report &m_layout;
    db::Query &m_q;
    // Must stay declared after `m_layout` together with `m_colunas`: members are initialised in
    // declaration order, and the columns are read from the layout.
    StreamingWorkbook m_livro;
    QList<Coluna> m_colunas;
};

} // namespace

// Expects the report query to be open already for the same inventory and valuation basis as the
// request, since the basis picks the layout whose fields are then looked up in that query.
void SumarioPlanilha::grava(SumarioInventarioRelatorio &relatorio, const Pedido &pedido,
                            const QString &path)
{
    Escritor(relatorio, pedido, path).grava();
}
