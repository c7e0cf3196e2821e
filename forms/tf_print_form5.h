#pragma once

#include "forms/formcreate.h"
#include "forms/speedbutton.h"

#include <QChar>
#include <QDialog>

#include <functional>

class ExitValidator;
class PrintDialog;
class PrintFormLang;
class QFrame;
class TF_Preview;
class ToolBarPanel;

namespace db {
class Query;
}
namespace report {
class Report;
}

// The base of the report parameter forms: the toolbar with "&Visualiza",
// "&Imprime", "E&xportar" and "&Envia" (both hidden) and "&Sair", the Enter-key
// rule, exit validation of the fields, a guard around the report work of the
// derived form, the preview and the PDF export, and the translations of its
// texts (siLang_F_Print_Form5, linked to the application's language switch).
//
// A derived report form:
//
//     TF_RMyReport::TF_RMyReport(QWidget *owner)
//         : TF_Print_Form5(owner, DerivedFormCreate())
//     {
//         ... caption, size, parameter controls ...
//         exitValidator()->setExitHandler(edtInventario, this, &TF_RMyReport::edtInventarioExit);
//         B_Visualiza->setOnClick(this, &TF_RMyReport::VisualizaImprime);
//         B_Imprime->setOnClick(this, &TF_RMyReport::VisualizaImprime);
//         FormCreate(this); // last: installs the guard around the bindings above
//     }
//
// FormCreate saves the report buttons' handlers in EventoVisualizaFilho and
// EventoImprimeFilho and binds ExecutaVisualizaFilho / ExecutaImprimeFilho in
// their place. A click (or Alt+V, Alt+I) then leaves the focused field first,
// so its exit handler runs (a refusal stops the click), drops the click
// silently while another run of this form is in progress, and otherwise calls
// the saved handler with the button as sender. Errors from it go on to the
// application-wide handler; the silent abort ends the run quietly. A derived
// form that does not call FormCreate gets it when first shown.
class TF_Print_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *owner = nullptr);
    ~TF_Print_Form5() override;

    ToolBarPanel *Panel_ToolBar;
    QFrame *Bevel_Panel;
    QFrame *Panel_TopToolBar;
    QWidget *ToolBar1;
    SpeedButton *B_Visualiza;
    SpeedButton *B_Imprime;
    SpeedButton *B_Exportar;
    SpeedButton *B_Envia;
    SpeedButton *B_Sair;
    QWidget *ToolButton1;
    PrintDialog *PrintDialog1;
    PrintFormLang *siLang_F_Print_Form5;

    ExitValidator *exitValidator() const { return m_exitValidator; }
    // True while a preview or print run of the derived form is in progress.
    bool botaoClicado() const { return BotaoClicado; }

    // Processes the pending window messages once, installs the guard around
    // the report buttons and links the translations. Runs once per form.
    void FormCreate(QObject *sender);
    // The Enter-key rule of the library's forms.
    void FormKeyPress(QObject *sender, QChar &Key);
    void FormShow(QObject *sender);
    // The report buttons' handlers when a derived form binds none: nothing.
    void B_VisualizaClick(QObject *sender);
    void B_ImprimeClick(QObject *sender);
    void B_SairClick(QObject *sender);
    // Not bound to a control here: closes the form.
    void ToolButton6Click(QObject *sender);
    // Not bound to a control here: the printer set-up (PrintDialog1).
    void B_ConfiguraClick(QObject *sender);

    // Shows `report` (device type "Screen", data open) in a preview window,
    // modally; the window is released when it closes.
    void Preview(QObject *sender, report::Report *report);
    // Writes `ppRelatorio` to the PDF file `caminho`, asking before it
    // replaces an existing file. The report keeps the device type "PDFFile"
    // and the file name afterwards.
    void exportar_pdf(report::Report *ppRelatorio, const QString &caminho);

    // Gives `preview` its "save as workbook" button, in this form's
    // language, running salvaPlanilha(nome, grava).
    void ofereceSalvarPlanilha(TF_Preview &preview, const QString &nome,
                               std::function<void(const QString &)> grava);
    // Asks for a workbook file through the save dialog over `owner` (a name starting from
    // `nome`), asks before it replaces an existing file, has `grava` write
    // it and tells of success. A cancelled dialog or a refused replacement
    // writes nothing.
    void salvaPlanilha(QWidget *owner, const QString &nome,
                       const std::function<void(const QString &)> &grava);

    // The export dialog and the spreadsheet exports. They are defined with
    // the export dialog (u_relatorioexportar), which keeps the state they need
    // on the form as child objects.
    void exportar_relatorio(db::Query *Q_Registro, report::Report *ppRelatorio,
                            int NumeroTotalColunas);
    void exportar_excel2(db::Query *Q_Registro, const QString &caminho);
    void exportar_excel(db::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas);

protected:
    TF_Print_Form5(QWidget *owner, DerivedFormCreate);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ExecutaVisualizaFilho(QObject *sender);
    void ExecutaImprimeFilho(QObject *sender);
    void executaFilho(const SpeedButton::NotifyEvent &handler, QObject *sender);
    // Whether the export may write `caminho`: true when no file is there or
    // the user agrees to replace it.
    bool confirmaSobrescrita(const QString &caminho);
    // Tells the user the export is done.
    void avisaExportado();

    bool BotaoClicado = false;
    SpeedButton::NotifyEvent EventoVisualizaFilho;
    SpeedButton::NotifyEvent EventoImprimeFilho;
    ExitValidator *m_exitValidator;
    bool m_created = false;
};

// The print form created last through it.
extern TF_Print_Form5 *F_Print_Form5;
