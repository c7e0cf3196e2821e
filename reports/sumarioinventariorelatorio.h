#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace db {
class Query;
}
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

    // Reads one inventory's header into Q_Inventario (left open).
    void abreInventario(double idInventario);
    // Prepares a run: the report query for the inventory, valuation basis and
    // price-table sequential (0 when none), and the box query opened empty.
    void abreRelatorio(double idInventario, int custo, double sequencialTabelaPreco);
    // The layout of a valuation basis: quantities only for 4, valued otherwise.
    report::Report *layout(int custo) const;

    void ppReportBeforePrint(QObject *sender);
    void ppHeaderBand2BeforePrint(QObject *sender);
    void ppHeaderBand1BeforePrint(QObject *sender);
    void RodapeProdutoBeforePrint(QObject *sender);
    void ppGroupFooterBand1BeforePrint(QObject *sender);

private:
    void mostraDataBase(report::Report *layout, const QString &caption, const QString &value);
    void carregaCaixas(report::Report *layout, const QString &subReport);
};
