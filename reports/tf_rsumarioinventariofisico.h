#pragma once

#include "forms/tf_print_form5.h"
#include "reports/valuationbasis.h"

#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class SumarioInventarioRelatorio;

namespace db {
class Query;
}

// "Relatório - Sumário de Inventário": the physical inventory summary's
// parameter form. The user enters or looks up an inventory, chooses the basis
// of the unit value (and for the price-table basis a price table), whether the
// counted boxes are listed, and previews or prints.
class TF_RSumarioInventarioFisico : public TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_RSumarioInventarioFisico(QWidget *owner = nullptr);
    ~TF_RSumarioInventarioFisico() override;

    QLabel *Label1;
    QLineEdit *edtInventario;
    QToolButton *bPsqInventario;
    QLabel *lbl1;
    QLabel *lblAlmoxarifado;
    QLabel *lbl2;
    QLabel *lblData;
    QLabel *Label6;
    QWidget *RadioGroup1;
    QLineEdit *Ed_TabelaPreco;
    QToolButton *Btn_TabelaPreco;
    QLabel *L_DescricaoTabela;
    QCheckBox *cbCaixas;

    // The report's data and layouts (Q_Relatorio, Q_Inventario, Q_Caixas,
    // ppReport, ppReportValor and their band events).
    SumarioInventarioRelatorio *Relatorio;
    db::Query *Q_Relatorio;
    db::Query *Q_Inventario;
    db::Query *Q_Caixas;

    // The sequential of the price table in Ed_TabelaPreco: null until one is
    // read, 0 when the edit is left empty or a table is refused.
    QVariant nSeq_TabelaPreco;

    // The chosen item of RadioGroup1 (the valuation basis).
    int itemIndex() const;
    void setItemIndex(int index);
    ValuationBasis valuationBasis() const;

    void edtInventarioKeyPress(QObject *sender, QChar &Key);
    void edtInventarioKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift);
    void edtInventarioExit(QObject *sender);
    void bPsqInventarioClick(QObject *sender);
    void RadioGroup1Click(QObject *sender);
    void Ed_TabelaPrecoKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift);
    void Ed_TabelaPrecoExit(QObject *sender);
    void Btn_TabelaPrecoClick(QObject *sender);
    void VisualizaImprime(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *m_items;
};

// The report form created last.
extern TF_RSumarioInventarioFisico *F_RSumarioInventarioFisico;
