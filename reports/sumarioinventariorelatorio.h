#pragma once

#include "reports/valuationbasis.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {
class FetchAhead;
class Query;
} // namespace db
namespace report {
class QueryPipeline;
class Report;
} // namespace report

// The physical inventory summary's data and layouts, as the report form holds
// them: the three queries on "Data_Base" with their stored texts, the two
// pipelines over them, both layouts, and the band events. The form binds the
// parameters and runs the layout; everything else lives here.
class SumarioInventarioRelatorio : public QObject
{
    Q_OBJECT
public:
    explicit SumarioInventarioRelatorio(QObject *parent = nullptr);
    ~SumarioInventarioRelatorio() override;

    db::Query *Q_Relatorio;
    db::Query *Q_Inventario;
    db::Query *Q_Caixas;
    std::unique_ptr<report::QueryPipeline> PipelineRelatorio;
    std::unique_ptr<report::QueryPipeline> PipelineCaixas;
    report::Report *ppReport;
    report::Report *ppReportValor;

    // Whether box details print; read at every product footer (the form's
    // check box "cbCaixas").
    std::function<bool()> caixasMarcadas;

    // A stock price table as the user names it, by its number.
    struct TabelaPreco
    {
        QVariant descricao;  // null when no table in use has the number
        QVariant sequencial; // SEQUENCIAL_TABELA_PRECO, the value the report binds
        // Whether the table exists and is not cancelled.
        bool emUso() const { return !descricao.isNull() && !descricao.toString().isEmpty(); }
    };

    // Reads one inventory's header into Q_Inventario (left open).
    void abreInventario(double idInventario);
    // Prepares a run: the report query for the inventory, valuation basis and
    // price-table sequential (0 when none), and the box query opened empty.
    void abreRelatorio(double idInventario, ValuationBasis custo, double sequencialTabelaPreco);
    // The layout of a valuation basis: quantities only, or valued.
    report::Report *layout(ValuationBasis custo) const;
    // The coming products' boxes being fetched on a worker thread while the
    // pages of a run are made, when box details print at the run's start;
    // null before a run and once Q_Relatorio closes.
    const db::FetchAhead *caixasAdiante() const { return m_caixasAdiante.get(); }

    // The price table in use (not cancelled) with the number `numero`.
    static TabelaPreco tabelaPreco(const QString &numero);
    // The sequential of a company's default stock price table; null when the
    // company has none.
    static QVariant sequencialTabelaPadrao(const QString &empresa);
    // The number of the price table with the sequential `sequencial`, in use
    // or not; null when there is none.
    static QVariant numeroTabela(const QVariant &sequencial);

    void ppReportBeforePrint(QObject *sender);
    void ppHeaderBand2BeforePrint(QObject *sender);
    void ppHeaderBand1BeforePrint(QObject *sender);
    void RodapeProdutoBeforePrint(QObject *sender);
    void ppGroupFooterBand1BeforePrint(QObject *sender);

private:
    void mostraDataBase(report::Report *layout, const QString &caption, const QString &value);
    void carregaCaixas(report::Report *layout, const QString &subReport);
    void buscaCaixasAdiante();

    // The boxes of the coming products, fetched on a worker thread while the
    // pages are laid out; the product footers' opens take them. One per run,
    // only while Q_Relatorio stays open.
    std::unique_ptr<db::FetchAhead> m_caixasAdiante;
};
