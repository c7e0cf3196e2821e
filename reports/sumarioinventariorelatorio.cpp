/*
 * Holds the runtime side of the physical inventory summary: three queries, two pipelines over them
 * and two layouts that read the same pipelines. A run begins with abreRelatorio, which binds and
 * opens the report query and resets both layouts; making pages of the layout chosen by layout()
 * then drives the rest through beforePrint signals. The report's own signal starts fetching boxes
 * ahead, page headers show or hide the base date, and each product footer reopens Q_Caixas for its
 * product. The list fetched ahead and the footers must agree on product ids and order.
 */
#include "reports/sumarioinventariorelatorio.h"

#include "data/u_korva.h"
#include "db/dberror.h"
#include "db/fetchahead.h"
#include "db/query.h"
#include "report/band.h"
#include "report/element.h"
#include "report/group.h"
#include "report/querypipeline.h"
#include "report/report.h"
#include "reports/rsumarioinventariofisico_sql.h"
#include "sumarioinventariolayouts_p.h"

namespace {

const QString kTabelaPreco = QStringLiteral("KORVA_VEN.TABELA_PRECO");

} // namespace

SumarioInventarioRelatorio::SumarioInventarioRelatorio(QObject *parent)
    : QObject(parent), Q_Relatorio(new db::Query(QStringLiteral("Data_Base"), this)),
      Q_Inventario(new db::Query(QStringLiteral("Data_Base"), this)),
      Q_Caixas(new db::Query(QStringLiteral("Data_Base"), this)),
      PipelineRelatorio(std::make_unique<report::QueryPipeline>(
          Q_Relatorio, QStringLiteral("PipelineRelatorio"))),
      PipelineCaixas(
          std::make_unique<report::QueryPipeline>(Q_Caixas, QStringLiteral("PipelineCaixas"))),
      ppReport(new report::Report(this)), ppReportValor(new report::Report(this))
{
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Inventario->setObjectName(QStringLiteral("Q_Inventario"));
    Q_Caixas->setObjectName(QStringLiteral("Q_Caixas"));
    Q_Relatorio->setSql(sqlRelatorio());
    Q_Inventario->setSql(sqlInventario());
    Q_Caixas->setSql(sqlCaixas());

    // The layouts must be built before the connections below, which look up their page headers and
    // take the first group's footer.
    buildLayoutQuantidades(*ppReport, PipelineRelatorio.get(), PipelineCaixas.get());
    buildLayoutValor(*ppReportValor, PipelineRelatorio.get(), PipelineCaixas.get());

    // Both layouts share the report handler; each band has its own.
    connect(ppReport, &report::Report::beforePrint, this,
            [this] { ppReportBeforePrint(ppReport); });
    connect(ppReportValor, &report::Report::beforePrint, this,
            [this] { ppReportBeforePrint(ppReportValor); });
    connect(ppReport->pageHeader(), &report::Band::beforePrint, this,
            [this] { ppHeaderBand2BeforePrint(ppReport->pageHeader()); });
    connect(ppReportValor->pageHeader(), &report::Band::beforePrint, this,
            [this] { ppHeaderBand1BeforePrint(ppReportValor->pageHeader()); });
    report::Band *rodapeProduto = ppReport->groups().front()->footer();
    report::Band *rodapeValor = ppReportValor->groups().front()->footer();
    connect(rodapeProduto, &report::Band::beforePrint, this,
            [this, rodapeProduto] { RodapeProdutoBeforePrint(rodapeProduto); });
    connect(rodapeValor, &report::Band::beforePrint, this,
            [this, rodapeValor] { ppGroupFooterBand1BeforePrint(rodapeValor); });
    // Each run of either layout fetches the boxes ahead from its first
    // product on; the boxes fetched belong to one opening of the report query.
    connect(ppReport, &report::Report::beforePrint, this, [this] { buscaCaixasAdiante(); });
    connect(ppReportValor, &report::Report::beforePrint, this, [this] { buscaCaixasAdiante(); });
    // Closing the report query ends the life of the fetched boxes, whoever closes it:
    // abreRelatorio before a new run, or a caller in the middle of one.
    connect(Q_Relatorio, &db::Query::afterClose, this, [this] { m_caixasAdiante.reset(); });
}

SumarioInventarioRelatorio::~SumarioInventarioRelatorio()
{
    // The object made by buscaCaixasAdiante was given a reference to Q_Caixas, so it goes first,
    // while that query still exists. The destructor stands here and not in the header because the
    // header only forward-declares the types its unique_ptr members delete.
    m_caixasAdiante.reset();
}

void SumarioInventarioRelatorio::abreInventario(double idInventario)
{
    Q_Inventario->close();
    Q_Inventario->paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario);
    Q_Inventario->open();
}

void SumarioInventarioRelatorio::abreRelatorio(double idInventario, ValuationBasis custo,
                                               double sequencialTabelaPreco)
{
    Q_Relatorio->close();
    Q_Relatorio->paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario);
    Q_Relatorio->paramByName(QStringLiteral("p_custo")).setAsInteger(static_cast<int>(custo));
    Q_Relatorio->paramByName(QStringLiteral("p_tabela_preco_estoque"))
        .setAsFloat(sequencialTabelaPreco);
    Q_Relatorio->open();

    // The box pipeline needs an open query before any footer has bound a product, and -1 serves as
    // the id that no product has.
    Q_Caixas->close();
    Q_Caixas->paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).setAsFloat(-1);
    Q_Caixas->open();

    // Both layouts are reset, not only the one about to print, since they share the query whose
    // rows have just changed.
    ppReport->reset();
    ppReportValor->reset();
}

void SumarioInventarioRelatorio::buscaCaixasAdiante()
{
    // The previous run's boxes go before the check, so a run started with box details off is left
    // with null and not with old data.
    m_caixasAdiante.reset();
    if (!Q_Relatorio->isActive() || !caixasMarcadas || !caixasMarcadas())
        return;
    // The products in the order their footers print: the last row of each run
    // of rows with one ID_INVENTARIO_PRODUTO (where the product group breaks),
    // each read as the footer reads it.
    try {
        const db::Field &produto =
            Q_Relatorio->fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO"));
        const int rows = Q_Relatorio->recordCount();
        QList<QVariant> produtos;
        // Looks one row ahead. For rows 1001, 1002, 1002, 1003 the second row is skipped because
        // the third has the same id, and the list becomes 1001, 1002, 1003. Only neighbours are
        // compared, so an id that came back after another one would be listed again, as its footer
        // would print again.
        for (int row = 0; row < rows; ++row) {
            const QVariant id = Q_Relatorio->value(row, produto.index());
            if (row + 1 == rows || id != Q_Relatorio->value(row + 1, produto.index()))
                produtos.append(produto.floatOf(id));
        }
        // Assigned only once the whole list is read, so a DbError on the way leaves the pointer
        // null from the reset above.
        m_caixasAdiante = std::make_unique<db::FetchAhead>(
            *Q_Caixas, QStringLiteral("ID_INVENTARIO_PRODUTO"), produtos);
    } catch (const db::DbError &) {
        // Nothing fetched ahead: the footers' own opens run and say what fails.
    }
}

report::Report *SumarioInventarioRelatorio::layout(ValuationBasis custo) const
{
    return custo == ValuationBasis::QuantitiesOnly ? ppReport : ppReportValor;
}

SumarioInventarioRelatorio::TabelaPreco
SumarioInventarioRelatorio::tabelaPreco(const QString &numero)
{
    const QString chave = QStringLiteral("NUMERO_TABELA");
    const QString emUso = QStringLiteral("CANCELADO = 0");
    // The two values must stay in the order of TabelaPreco's fields. Both lookups carry the same
    // CANCELADO condition, so a cancelled table yields neither a description nor a sequential.
    return {
        BuscaCampo(kTabelaPreco, QStringLiteral("DESCRICAO"), chave, emUso, numero),
        BuscaCampo(kTabelaPreco, QStringLiteral("SEQUENCIAL_TABELA_PRECO"), chave, emUso, numero)};
}

QVariant SumarioInventarioRelatorio::sequencialTabelaPadrao(const QString &empresa)
{
    return BuscaCampo(QStringLiteral("KORVA_VEN.PARAMETROS"),
                      QStringLiteral("tabela_preco_estoque"), QStringLiteral("codigo_empresa"),
                      QString(), empresa);
}

QVariant SumarioInventarioRelatorio::numeroTabela(const QVariant &sequencial)
{
    return BuscaCampo(kTabelaPreco, QStringLiteral("NUMERO_TABELA"),
                      QStringLiteral("SEQUENCIAL_TABELA_PRECO"), QString(), sequencial);
}

// Does nothing at the start of a report. The box fetch hangs on the same signal by a later
// connection and so runs after this handler.
void SumarioInventarioRelatorio::ppReportBeforePrint(QObject *) {}

void SumarioInventarioRelatorio::mostraDataBase(report::Report *layout, const QString &caption,
                                                const QString &value)
{
    // Visibility is set both ways on each page header, because the elements outlive a run: after
    // an inventory without a base date, the next one that has it must show the line again. Both
    // names must exist in the layout passed.
    const bool temDataBase =
        !Q_Relatorio->fieldByName(QStringLiteral("DATA_BASE_ESTOQUE")).isNull();
    layout->findElement(caption)->setVisible(temDataBase);
    layout->findElement(value)->setVisible(temDataBase);
}

void SumarioInventarioRelatorio::ppHeaderBand2BeforePrint(QObject *)
{
    mostraDataBase(ppReport, QStringLiteral("ppLabel7"), QStringLiteral("ppDBText23"));
}

void SumarioInventarioRelatorio::ppHeaderBand1BeforePrint(QObject *)
{
    mostraDataBase(ppReportValor, QStringLiteral("ppLabelDataBase"),
                   QStringLiteral("ppDBTextDataBase"));
}

void SumarioInventarioRelatorio::carregaCaixas(report::Report *layout, const QString &subReport)
{
    // Asked again at each footer, so a change of the setting during a run takes effect from the
    // next product on. With no callback set, box details count as off and Q_Caixas is left as it
    // was.
    const bool marcadas = caixasMarcadas && caixasMarcadas();
    layout->findElement(subReport)->setVisible(marcadas);
    if (!marcadas)
        return;
    // Read as a float, the way buscaCaixasAdiante reads its list, so that the id bound here
    // matches the one fetched ahead.
    const double produto =
        Q_Relatorio->fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).asFloat();
    Q_Caixas->close();
    Q_Caixas->paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).setAsFloat(produto);
    Q_Caixas->open();
}

void SumarioInventarioRelatorio::RodapeProdutoBeforePrint(QObject *)
{
    carregaCaixas(ppReport, QStringLiteral("subRelatorioCaixas"));
}

void SumarioInventarioRelatorio::ppGroupFooterBand1BeforePrint(QObject *)
{
    carregaCaixas(ppReportValor, QStringLiteral("subRelatorioCaixasValor"));
}
