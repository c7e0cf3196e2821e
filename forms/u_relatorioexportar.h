#pragma once

#include "app/dialogs.h"
#include "forms/tf_consult_form5.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class TF_Print_Form5;

namespace db {
class Query;
}
namespace report {
class Report;
}

// The export dialog: writes the rows of a query to a spreadsheet ("Excel") or
// a report to a PDF file ("PDF"), at the path typed or chosen with the folder
// button. "&Salvar" exports and leaves the dialog open for another export;
// "&Sair" or Esc closes it. The exports run on a hidden print form that lives
// as long as the dialog.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *owner = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by the creator before the dialog is shown.
    db::Query *Q_Registro = nullptr;
    report::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    QLabel *Label1;
    QComboBox *cxComboFormaExportar;
    QLabel *Label11;
    QLineEdit *caminho;
    SpeedButton *b_arquivo;
    app::Dialogs::SaveFile SaveDialog1;

    // The hidden print form that runs the exports.
    TF_Print_Form5 *printForm() const { return m_printForm; }

    // The base create handler, then the hidden print form.
    void FormCreate(QObject *sender);
    // Releases the hidden print form.
    void FormDestroy(QObject *sender);
    // Selects the format "Excel".
    void FormShow(QObject *sender);
    // The save dialog; a confirmed file goes into the path box.
    void b_arquivoClick(QObject *sender);
    // Leaves the focused field, then exports in the chosen format.
    void B_LocalizaClick(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<TF_Print_Form5> m_printForm;
};

// The export dialog created last through it.
extern TF_RelatorioExportar *F_RelatorioExportar;
