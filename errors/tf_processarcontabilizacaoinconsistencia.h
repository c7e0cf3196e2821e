#pragma once

#include "forms/tf_single_form5.h"

#include <QString>
#include <memory>

class QAbstractTableModel;
class QLabel;
class QTableView;

namespace db {
class Query;
}
namespace report {
class Label;
class QueryPipeline;
class Report;
} // namespace report

// The inconsistencies the server recorded for a failed accounting posting: a
// grid with a count in its footer, and a button that prints them as a report.
// The error handler creates it, shows it when there are rows and releases it.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QWidget *ToolButton1;
    SpeedButton *B_Imprime;
    QWidget *cxGrid1;
    QTableView *cxGrid1DBTableView1;
    // The footer summary under the first column: the count of CODIGO_EMPRESA.
    QLabel *cxGrid1DBTableView1Footer;
    QAbstractTableModel *DS_Inconsistencia;
    db::Query *Q_Inconsistencia;
    report::Report *Relatorio;
    report::QueryPipeline *Q_Relatorio;
    report::Label *pplbEmpresa;
    report::Label *pplbPeriodo;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject *sender);
    void B_ImprimeClick(QObject *sender);
    void RelatorioBeforePrint(QObject *sender);

    // The footer text for a number of rows ("Total:5").
    static QString totalText(int count);

private:
    void montaRelatorio();
    void atualizaRodape();

    std::unique_ptr<report::QueryPipeline> m_pipeline;
};

// The list created last by the error handler.
extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
