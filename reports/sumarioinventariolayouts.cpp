/*
 * Builds two landscape layouts of the physical inventory summary: one with quantities and weights,
 * the other with unit and total values added. Each builder describes its figures in a table of
 * columns and a table of heading frames, and passes them to shared helpers that fill the page
 * header, detail, product group, summary and page footer. One table row thus places a figure's
 * caption, its detail value and its sum. Columns must be listed from left to right, because the
 * room a figure may take is worked out from the one before it. The main report reads one pipeline
 * and the child report of counted boxes another. Positions and sizes are in millimetres.
 */
#include "sumarioinventariolayouts_p.h"

#include "report/band.h"
#include "report/dbcalc.h"
#include "report/dbtext.h"
#include "report/fittedvalue.h"
#include "report/group.h"
#include "report/label.h"
#include "report/line.h"
#include "report/report.h"
#include "report/shape.h"
#include "report/subreport.h"
#include "report/systemvariable.h"

using namespace report;

namespace {

// The printable width: the page's long side, 296.863, less 6.350 at the left and at the right.
constexpr double fullWidth = 284.163;
// The least space between two values printed side by side.
constexpr double valueGap = 0.8;

// One figure of the report in its three places: caption, detail line and sum. The tables fill it
// by position, so a member moved or inserted here shifts the numbers of every row without a
// compile error where the types still fit.
struct Column
{
    QString group; // heading frame it sits under, empty for none
    QString caption;
    // Also the tail of the element names ("lbl", "db" and "calc" before it), so a field should
    // occur once in a layout.
    QString field;
    // Used for the detail value and for the sum alike.
    QString format;
    // The top is given for each caption since a few sit at 40.481 and the others at 40.746.
    double captionLeft, captionWidth, captionTop;
    double detailLeft, detailWidth;
    bool detailAutoSize;
    double sumLeft, sumWidth; // sumWidth 0: no sum
    bool sumAutoSize;
};

// A box around a group of column captions, with its title. Top and height are common to the frames
// and set in pageHeader(); the title has its own left and width and is centred within those, not
// within the frame.
struct Frame
{
    QString title;
    double left, width, titleLeft, titleWidth;
};

// Shared by the main reports and the child report of boxes, so that both measure against the same
// page.
void pageSetup(Report &r)
{
    // Given upright, short side first; the orientation below turns it.
    r.setPaperSize(QSizeF(210.079, 296.863));
    r.setOrientation(Report::Orientation::Landscape);
    r.setMargins(6.350, 6.350, 6.350, 8.890);
    r.setDocumentName(QStringLiteral("Report"));
}

Label *label(Band *band, const QString &name, const QString &caption, double left, double top,
             double width, double points, bool bold = false, bool italic = false,
             Qt::Alignment align = Qt::AlignLeft)
{
    Label *l = band->add<Label>(name);
    l->setCaption(caption);
    l->setGeometry(left, top, width);
    l->setFont(points, bold, italic);
    l->setAlignment(align);
    return l;
}

// Returns the element so that a caller can go on setting it, as with the automatic width of the
// inventory number, or read its edges, as detail() does for the description.
DBText *dbText(Band *band, const QString &name, const QString &field, double left, double top,
               double width, double points, bool bold = false, bool italic = false,
               Qt::Alignment align = Qt::AlignLeft, const QString &format = {})
{
    DBText *t = band->add<DBText>(name);
    t->setDataField(field);
    t->setGeometry(left, top, width);
    t->setFont(points, bold, italic);
    t->setAlignment(align);
    t->setDisplayFormat(format);
    return t;
}

// Draws a horizontal line over the full printable width. The 0.265 is the height of the element's
// box; the thickness comes from the weight, and the line runs along the box's top edge.
Line *rule(Band *band, const QString &name, double top, double weight = 0.75)
{
    Line *l = band->add<Line>(name);
    l->setGeometry(0, top, fullWidth, 0.265);
    l->setPosition(Line::Position::Top);
    l->setWeight(weight);
    return l;
}

// Page header: title, inventory lines, heading frames and column captions.
void pageHeader(Report &r, const QString &bandName, const QString &baseCaptionName,
                const QString &baseValueName, const QList<Frame> &frames,
                const QList<Column> &columns)
{
    Band *b = r.pageHeader();
    b->setObjectName(bandName);
    b->setHeight(44.715);
    // The captions are aligned right so that they end just before their values. Those on the left
    // end at 17.727 (4.498 + 13.229 for the inventory number) and the values start at 18.256; a
    // caption given a new width needs a new left to keep that edge.
    const Qt::Alignment right = Qt::AlignRight;
    label(b, QStringLiteral("lblTitulo"), QStringLiteral("Sumário de Inventário"), 227.542, 3.704,
          55.563, 14, true, false, right);
    rule(b, QStringLiteral("linTitulo"), 10.583);
    label(b, QStringLiteral("lblInventario"), QStringLiteral("Inventário:"), 4.498, 12.171, 13.229,
          8, false, true, right);
    // The width of 0 is only a start: automatic sizing sets it from the number printed.
    dbText(b, QStringLiteral("dbInventario"), QStringLiteral("ID_INVENTARIO"), 18.256, 12.171, 0, 8,
           false, true)
        ->setAutoSize(true);
    label(b, QStringLiteral("lblData"), QStringLiteral("Data:"), 47.890, 12.171, 6.879, 8, false,
          true, right);
    dbText(b, QStringLiteral("dbData"), QStringLiteral("DATA"), 55.298, 12.171, 18.785, 8, false,
           true, Qt::AlignLeft, QStringLiteral("dd/mm/yyyy"));
    label(b, QStringLiteral("lblSituacao"), QStringLiteral("Situação:"), 5.821, 16.140, 11.906, 8,
          false, true, right);
    dbText(b, QStringLiteral("dbSituacao"), QStringLiteral("DESCRICAO_SITUACAO"), 18.256, 16.140,
           110.331, 8, false, true);
    label(b, QStringLiteral("lblAlmoxarifado"), QStringLiteral("Almoxarifado:"), 0.529, 20.108,
          17.198, 8, false, true, right);
    dbText(b, QStringLiteral("dbAlmoxarifado"), QStringLiteral("ALMOXARIFADO"), 18.256, 20.108,
           110.596, 8, false, true);
    // This pair takes its object names from the caller, as they differ between the two layouts;
    // the other fixed elements have the same names in both.
    label(b, baseCaptionName, QStringLiteral("Data Base:"), 3.439, 30.692, 14.288, 8, false, true,
          right);
    dbText(b, baseValueName, QStringLiteral("DATA_BASE_ESTOQUE"), 18.256, 30.692, 19.315, 8, false,
           true, Qt::AlignLeft, QStringLiteral("dd/mm/yyyy"));
    // The right-hand block follows the same scheme: its captions end at about 254.53 and its
    // values start at 255.059.
    label(b, QStringLiteral("lblInicioContagem"), QStringLiteral("Data Início Contagem:"), 226.219,
          12.171, 28.310, 8, false, true, right);
    dbText(b, QStringLiteral("dbInicioContagem"), QStringLiteral("DATA_INICIO_CONTAGEM"), 255.059,
           12.171, 27.252, 8, false, true, Qt::AlignLeft, QStringLiteral("dd/mm/yyyy hh:mm"));
    label(b, QStringLiteral("lblFimContagem"), QStringLiteral("Data Fim Contagem:"), 228.336,
          15.875, 26.194, 8, false, true, right);
    dbText(b, QStringLiteral("dbFimContagem"), QStringLiteral("DATA_FIM_CONTAGEM"), 255.059, 15.875,
           27.252, 8, false, true, Qt::AlignLeft, QStringLiteral("dd/mm/yyyy hh:mm"));

    int n = 0;
    // Numbered from 1 in table order, so the first frame gives shpGrupo1 and lblGrupo1. A frame
    // runs from 31.485 to 44.714, down to the foot of the band, and so encloses both its title and
    // the captions below it.
    for (const Frame &f : frames) {
        ++n;
        Shape *s = b->add<Shape>(QStringLiteral("shpGrupo%1").arg(n));
        s->setGeometry(f.left, 31.485, f.width, 13.229);
        label(b, QStringLiteral("lblGrupo%1").arg(n), f.title, f.titleLeft, 34.396, f.titleWidth, 8,
              true, false, Qt::AlignHCenter);
    }
    // Crosses the frames between their titles, at 34.396, and the column captions, at about 40.5.
    rule(b, QStringLiteral("linCabecalho"), 39.688);
    label(b, QStringLiteral("lblProduto"), QStringLiteral("Produto"), 3.059, 40.481, 9.906, 8,
          false, false, right);
    label(b, QStringLiteral("lblDescricao"), QStringLiteral("Descrição"), 14.288, 40.481, 12.615,
          8);
    // Named by field and not by caption, because captions such as "Qtde" and "Peso" come back in
    // each group.
    for (const Column &c : columns)
        label(b, QStringLiteral("lbl") + c.field, c.caption, c.captionLeft, c.captionTop,
              c.captionWidth, 8, false, false, right);
    // With its height of 0.265 this ends at 44.715, exactly the height of the band; moving it down
    // means raising the band too.
    rule(b, QStringLiteral("linColunas"), 44.450);
}

// Fills the line printed for a product: code and description at fixed places, then the figures of
// the table.
void detail(Report &r, const QString &bandName, const QList<Column> &columns)
{
    Band *b = r.detail();
    b->setObjectName(bandName);
    b->setHeight(4.498);
    dbText(b, QStringLiteral("dbCodigoProduto"), QStringLiteral("CODIGO_PRODUTO"), 0, 0.794, 12.965,
           7, true, false, Qt::AlignRight);
    // Kept for its right edge, from which the room of the first figure is measured.
    const DBText *descricao = dbText(b, QStringLiteral("dbDescricao"), QStringLiteral("DESCRICAO"),
                                     14.288, 0.794, 79.111, 7, true);
    // Each figure may take the room up to the figure on its left; the first,
    // up to the description. A figure wider than that shrinks.
    double roomLeft = descricao->left() + descricao->width() + valueGap;
    // In the value layout the description ends at 93.399, so the unit value, placed at 97.095, may
    // reach left to 94.199. It ends at 111.912, which lets the next quantity, placed at 115.355,
    // reach left to 112.712.
    for (const Column &c : columns) {
        auto *value = b->add<FittedValue<DBText>>(QStringLiteral("db") + c.field);
        value->setDataField(c.field);
        value->setGeometry(c.detailLeft, 0.794, c.detailWidth);
        value->setFont(7);
        value->setAlignment(Qt::AlignRight);
        value->setDisplayFormat(c.format);
        value->setAutoSize(c.detailAutoSize);
        // Must be set before roomLeft moves on to this column's own right edge in the next
        // statement.
        value->setRoomLeft(roomLeft);
        roomLeft = c.detailLeft + c.detailWidth + valueGap;
    }
}

// Prints the totals at the end of the report, between two rules. frameLeft bounds the first sum on
// the left, where no sum stands before it.
void summary(Report &r, const QString &bandName, const QList<Column> &columns, double frameLeft)
{
    Band *b = r.summary();
    b->setObjectName(bandName);
    b->setHeight(7.144);
    rule(b, QStringLiteral("linSomaTopo"), 0);
    // Each sum may take the room up to the sum on its left; the first, up to
    // the left edge of the column heading frames.
    double roomLeft = frameLeft;
    for (const Column &c : columns) {
        // Skipped without moving roomLeft, so a column with no sum takes no room from its
        // neighbours. In the value layout the first sum therefore has room from 113.477, the left
        // edge of the frames, although the unit value comes first in the table.
        if (c.sumWidth <= 0)
            continue;
        auto *sum = b->add<FittedValue<DBCalc>>(QStringLiteral("calc") + c.field);
        sum->setDataField(c.field);
        sum->setGeometry(c.sumLeft, 1.323, c.sumWidth);
        sum->setFont(8, true);
        sum->setAlignment(Qt::AlignRight);
        sum->setDisplayFormat(c.format);
        sum->setAutoSize(c.sumAutoSize);
        // The limit can lie inside the element's own box. In the quantities layout the last weight
        // sum starts at 247.121, while the sum before it ends at 254.530, so its limit is 255.330.
        sum->setRoomLeft(roomLeft);
        roomLeft = c.sumLeft + c.sumWidth + valueGap;
    }
    rule(b, QStringLiteral("linSomaBase"), 5.556);
}

void pageFooter(Report &r, const QString &bandName)
{
    Band *b = r.pageFooter();
    b->setObjectName(bandName);
    b->setHeight(5.027);
    rule(b, QStringLiteral("linRodape"), 0);
    label(b, QStringLiteral("lblFabricante"), QStringLiteral("TRIVANTA Software"), 0, 0.529, 29.422,
          9);
    label(b, QStringLiteral("lblUsuario"), QStringLiteral("Usuário:"), 73.290, 0.529, 14.817, 9,
          false, false, Qt::AlignRight);
    // Sized by the name printed, starting from a width of 0.
    dbText(b, QStringLiteral("dbUsuario"), QStringLiteral("USUARIO"), 88.371, 0.529, 0, 9)
        ->setAutoSize(true);
    label(b, QStringLiteral("lblEmissao"), QStringLiteral("Emissão:"), 224.103, 0.529, 14.023, 9);
    SystemVariable *date =
        b->add<SystemVariable>(QStringLiteral("varEmissao"), SystemVariable::Kind::Date);
    date->setGeometry(239.448, 0.529, 16.404);
    date->setFont(9);
    // Kept because the room for the page number is measured from this caption.
    Label *pagina =
        label(b, QStringLiteral("lblPagina"), QStringLiteral("Página:"), 264.584, 0.529, 10.837, 9);
    // The page number ends at the right end of the footer rule, and may take
    // the room back to the caption: four digits print at full size.
    auto *page = b->add<FittedValue<SystemVariable>>(QStringLiteral("varPagina"),
                                                     SystemVariable::Kind::PageNumber);
    // Only 3.440 wide by itself, hence the extra room given below.
    page->setGeometry(280.723, 0.529, fullWidth - 280.723);
    page->setFont(9);
    page->setAlignment(Qt::AlignRight);
    // Uses the measured width of the caption's text, not the 10.837 of its element: the text is
    // aligned left, so what remains of the element is free. The font must be set by then, which
    // label() has done.
    page->setRoomLeft(pagina->left() + TextMeasure::width(pagina->caption(), pagina->font()) +
                      valueGap);
}

// The product group, closed by a footer that holds the product's counted
// boxes in six columns across and then down.
void productGroup(Report &r, const QString &groupName, const QString &footerName,
                  const QString &subReportName, const QString &childName, bool keepTogether,
                  DataPipeline *pipelineCaixas)
{
    // A new group starts when this key changes. The box query takes the same key as its parameter,
    // so a footer goes with one product.
    Group *g = r.addGroup(groupName, QStringLiteral("ID_INVENTARIO_PRODUTO"));
    g->setKeepTogether(keepTogether);
    // Nothing is printed above the product's line; the group exists for its footer.
    g->header()->setHeight(0);
    Band *footer = g->footer();
    footer->setObjectName(footerName);
    footer->setHeight(3.969);
    // The footer grows with the number of boxes; the height above, 0.265 + 3.704, is where it
    // starts.
    footer->setPrintHeight(Band::PrintHeight::Dynamic);

    SubReport *sub = footer->add<SubReport>(subReportName);
    sub->setGeometry(0, 0.265, fullWidth, 3.704);
    Report *child = sub->report();
    child->setObjectName(childName);
    pageSetup(*child);
    // The boxes have their own pipeline, apart from that of the surrounding report.
    child->setPipeline(pipelineCaixas);
    // Six columns of 32.896 take 197.376 of the 284.163 available, so they fit without touching
    // the right margin.
    child->setColumns(6);
    child->setColumnWidth(32.896);

    Band *title = child->title();
    title->setHeight(0.529);
    rule(title, QStringLiteral("linCaixasTopo"), 0);
    // Empty column bands are set to no height, so that they add no gap above or below the boxes.
    child->columnHeader()->setHeight(0);
    child->columnFooter()->setHeight(0);

    Band *d = child->detail();
    d->setHeight(3.704);
    // Ends at 20.108, just before the weight at 20.638. The weight ends at 31.751, before the bar
    // at 32.279, and the bar stays within the column width of 32.896.
    dbText(d, QStringLiteral("dbNumeroCaixa"), QStringLiteral("NUMERO_CAIXA"), 0.529, 0.265, 19.579,
           7);
    // A weight wider than its element shrinks within it.
    auto *peso = d->add<FittedValue<DBText>>(QStringLiteral("dbPesoCaixa"));
    peso->setDataField(QStringLiteral("PESO"));
    peso->setGeometry(20.638, 0.265, 11.113);
    peso->setFont(7);
    peso->setAlignment(Qt::AlignRight);
    peso->setDisplayFormat(QStringLiteral("#,0.00"));
    // Its own left edge is the limit, because the box number stands directly beside it and leaves
    // no room to borrow.
    peso->setRoomLeft(peso->left());
    Line *bar = d->add<Line>(QStringLiteral("linCaixaColuna"));
    // As high as the detail band, so the bars of boxes printed one below another join into one
    // line.
    bar->setGeometry(32.279, 0, 0.265, 3.704);
    bar->setPosition(Line::Position::Left);
    bar->setWeight(0.75);

    Band *s = child->summary();
    // The rule sits at the top, and the rest of the height separates the boxes from the next
    // product.
    s->setHeight(2.646);
    rule(s, QStringLiteral("linCaixasBase"), 0);
}

// These strings are built while the library loads, so the builders must not be called from another
// file's static initialisation, whose order against this one is not fixed.
const QString kSaldo = QStringLiteral("Saldo Anterior");
const QString kLidas = QStringLiteral("Etiquetas Lidas");
const QString kVariacao = QStringLiteral("Variação");
// In these three formats the part after the semicolon is for negative numbers and writes the minus
// sign out.
const QString kInteiro = QStringLiteral("#,0;-#,0");
const QString kDuas = QStringLiteral("#,0.00;-#,0.00");
const QString kTres = QStringLiteral("#,0.000;-#,0.000");

} // namespace

// Sets up the layout without prices: quantity and weight for the previous balance, the labels read
// and the difference. Weights have two decimals here, against three in the value layout.
void buildLayoutQuantidades(Report &r, DataPipeline *pipelineRelatorio,
                            DataPipeline *pipelineCaixas)
{
    r.setObjectName(QStringLiteral("ppReport"));
    pageSetup(r);
    r.setPipeline(pipelineRelatorio);
    const QString qtde = QStringLiteral("Qtde");
    const QString peso = QStringLiteral("Peso");
    // Read a row as caption left, width and top, then detail left, width and automatic size, then
    // the same three for the sum. Detail and sum of a column end at the same place, so
    // right-aligned digits line up: the first ends at 139.436 + 12.700 = 152.136, and its sum at
    // 136.790 + 15.346 = 152.136. Change a left and its width together to keep that.
    const QList<Column> columns{
        {kSaldo, qtde, QStringLiteral("SALDO_ANTERIOR_UN"), kInteiro, 146.050, 6.138, 40.746,
         139.436, 12.700, false, 136.790, 15.346, false},
        {kSaldo, peso, QStringLiteral("SALDO_ANTERIOR_KG"), kDuas, 171.980, 6.350, 40.746, 153.988,
         24.342, false, 153.459, 24.871, false},
        {kLidas, qtde, QStringLiteral("CONTAGEM_UN"), kInteiro, 196.321, 6.085, 40.746, 191.823,
         10.583, false, 192.617, 9.790, false},
        {kLidas, peso, QStringLiteral("CONTAGEM_KG"), kDuas, 222.780, 6.350, 40.746, 207.434,
         21.696, false, 206.640, 22.490, false},
        {kVariacao, qtde, QStringLiteral("DIVERGENCIA_UN"), kInteiro, 248.444, 6.085, 40.746,
         241.300, 13.229, false, 242.888, 11.642, false},
        {kVariacao, peso, QStringLiteral("DIVERGENCIA_KG"), kDuas, 273.844, 6.350, 40.746, 258.763,
         21.431, true, 247.121, 33.073, true},
    };
    // Neighbouring frames overlap by about one line: the first ends at 183.357 and the second
    // starts at 183.092, so they appear to share a border.
    const QList<Frame> frames{
        {kSaldo, 132.557, 50.800, 132.821, 50.271},
        {kLidas, 183.092, 50.800, 183.621, 50.006},
        {kVariacao, 233.628, 50.800, 233.892, 50.271},
    };
    pageHeader(r, QStringLiteral("ppHeaderBand2"), QStringLiteral("ppLabel7"),
               QStringLiteral("ppDBText23"), frames, columns);
    detail(r, QStringLiteral("ppDetailBand3"), columns);
    // The true asks for a product's line and its boxes to be kept together on a page; the value
    // layout passes false.
    productGroup(r, QStringLiteral("ppGroup1"), QStringLiteral("RodapeProduto"),
                 QStringLiteral("subRelatorioCaixas"), QStringLiteral("ppChildReport1"), true,
                 pipelineCaixas);
    // Takes the first frame as the leftmost one, so the table must not be empty and must stay in
    // order from left to right.
    summary(r, QStringLiteral("ppSummaryBand1"), columns, frames.first().left);
    pageFooter(r, QStringLiteral("ppFooterBand2"));
}

// Sets up the layout with prices. It has ten figures instead of six, so most elements are
// narrower, and the frames start further left, at 113.477 instead of 132.557.
void buildLayoutValor(Report &r, DataPipeline *pipelineRelatorio, DataPipeline *pipelineCaixas)
{
    r.setObjectName(QStringLiteral("ppReportValor"));
    pageSetup(r);
    r.setPipeline(pipelineRelatorio);
    const QString qtde = QStringLiteral("Qtde");
    const QString peso = QStringLiteral("Peso");
    const QString total = QStringLiteral("Valor Total");
    // The unit value stands outside the frames, ending at 111.912 before the first one begins. Its
    // sum width of 0 leaves it out of the summary, since unit prices of different products do not
    // add up to anything useful.
    const QList<Column> columns{
        {QString(), QStringLiteral("Valor Un."), QStringLiteral("VALOR_UNITARIO"), kDuas, 100.006,
         11.906, 40.481, 97.095, 14.817, false, 0, 0, false},
        {kSaldo, qtde, QStringLiteral("SALDO_ANTERIOR_UN"), kInteiro, 119.550, 6.138, 40.746,
         115.355, 10.319, false, 115.355, 10.319, false},
        {kSaldo, peso, QStringLiteral("SALDO_ANTERIOR_KG"), kTres, 141.770, 6.350, 40.746, 129.372,
         18.785, false, 129.372, 18.785, false},
        {kSaldo, total, QStringLiteral("VALOR_TOTAL_ANTERIOR"), kDuas, 155.046, 13.759, 40.746,
         150.020, 18.785, false, 150.020, 18.785, false},
        {kLidas, qtde, QStringLiteral("CONTAGEM_UN"), kInteiro, 177.506, 6.085, 40.746, 173.273,
         10.320, false, 174.067, 10.320, false},
        {kLidas, peso, QStringLiteral("CONTAGEM_KG"), kTres, 199.460, 6.350, 40.746, 187.029,
         18.786, false, 186.235, 18.786, false},
        {kLidas, total, QStringLiteral("VALOR_TOTAL_OONTAGEM"), kDuas, 212.727, 13.758, 40.481,
         207.725, 18.786, false, 207.726, 18.786, false},
        {kVariacao, qtde, QStringLiteral("DIVERGENCIA_UN"), kInteiro, 234.929, 6.085, 40.746,
         230.700, 10.320, false, 230.698, 10.320, false},
        {kVariacao, peso, QStringLiteral("DIVERGENCIA_KG"), kTres, 256.354, 6.350, 40.746, 243.923,
         18.786, false, 243.941, 18.786, false},
        {kVariacao, total, QStringLiteral("VALOR_TOTAL_DIVERGENCIA"), kDuas, 269.082, 13.758,
         40.746, 264.081, 18.232, false, 264.055, 18.233, false},
    };
    const QList<Frame> frames{
        {kSaldo, 113.477, 57.404, 115.331, 53.716},
        {kLidas, 170.637, 57.404, 173.021, 52.656},
        {kVariacao, 227.798, 56.609, 229.652, 53.451},
    };
    pageHeader(r, QStringLiteral("ppHeaderBand1"), QStringLiteral("ppLabelDataBase"),
               QStringLiteral("ppDBTextDataBase"), frames, columns);
    detail(r, QStringLiteral("ppDetailBand2"), columns);
    // The false lets a product's boxes run on to the next page instead of moving the whole product
    // there.
    productGroup(r, QStringLiteral("ppGroup2"), QStringLiteral("ppGroupFooterBand1"),
                 QStringLiteral("subRelatorioCaixasValor"), QStringLiteral("ppChildReport2"), false,
                 pipelineCaixas);
    summary(r, QStringLiteral("ppSummaryBand3"), columns, frames.first().left);
    pageFooter(r, QStringLiteral("ppFooterBand1"));
}
