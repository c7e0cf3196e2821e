/*
 * Builds the toolbar window that report parameter forms derive from and puts each preview or print
 * click behind one shared busy flag. Construction binds placeholder handlers, a derived
 * constructor may replace them, and FormCreate then swaps whatever is bound for the guarded
 * versions, so bindings must be in place before it runs. From there a click passes through
 * executaFilho into the saved handler, which can use the preview and export helpers further down.
 * Those helpers share one overwrite question and one success message, both worded through the
 * form's translation object.
 */
#include "forms/tf_print_form5.h"

#include "app/abort.h"
#include "app/dialogs.h"
#include "app/formerror.h"
#include "app/formlook.h"
#include "app/guard.h"
#include "app/ownedwindow.h"
#include "app/waitcursor.h"
#include "enterkeyrule_p.h"
#include "forms/exitvalidator.h"
#include "forms/printformlang.h"
#include "forms/toolbarpanel.h"
#include "forms/u_preview.h"
#include "keypreview_p.h"
#include "printdialog_p.h"
#include "report/report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPalette>

TF_Print_Form5 *F_Print_Form5 = nullptr;

// Delegates to the protected constructor and installs the guard at once, since a plain print form
// has no bindings of its own to wait for. Derived forms use the protected constructor directly,
// which leaves m_created false so that FormCreate can still pick up their handlers.
TF_Print_Form5::TF_Print_Form5(QWidget *owner) : TF_Print_Form5(owner, DerivedFormCreate())
{
    FormCreate(this);
}

TF_Print_Form5::TF_Print_Form5(QWidget *owner, DerivedFormCreate)
    : QDialog(owner), m_exitValidator(new ExitValidator(this))
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(481, 199);
    setFont(app::windowFont());
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);

    Panel_ToolBar = new ToolBarPanel(this);
    Bevel_Panel = Panel_ToolBar->Bevel_Panel;
    Panel_TopToolBar = Panel_ToolBar->Panel_TopToolBar;
    ToolBar1 = Panel_ToolBar->ToolBar1;
    B_Visualiza =
        Panel_ToolBar->addButton("B_Visualiza", QStringLiteral("&Visualiza"),
                                 QStringLiteral("Exibir o relatório em vídeo"), "visualiza");
    B_Imprime = Panel_ToolBar->addButton("B_Imprime", QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"), "imprime");
    B_Exportar = Panel_ToolBar->addButton("B_Exportar", QStringLiteral("E&xportar"),
                                          QStringLiteral("Exportar"), "exportar");
    B_Envia = Panel_ToolBar->addButton("B_Envia", QStringLiteral("&Envia"),
                                       QStringLiteral("Enviar E-mail"), "envia");
    B_Sair = Panel_ToolBar->addButton("B_Sair", QStringLiteral("&Sair"),
                                      QStringLiteral("Fechar a janela"), "sair");
    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);
    B_Visualiza->setOnClick(this, &TF_Print_Form5::B_VisualizaClick);
    B_Imprime->setOnClick(this, &TF_Print_Form5::B_ImprimeClick);
    B_Sair->setOnClick(this, &TF_Print_Form5::B_SairClick);

    PrintDialog1 = new PrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    PrintDialog1->setPageNumbers(true);

    siLang_F_Print_Form5 = new PrintFormLang(this);

    // Return and keypad Enter both reach the rule as character 13. The rule takes the key by
    // reference, and a key it has set to null is reported as handled; other keys are left alone.
    new KeyPreview(this, [this](QKeyEvent *event) {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            return false;
        QChar key(13);
        app::guard(this, [&] { FormKeyPress(this, key); });
        return key.isNull();
    });
}

TF_Print_Form5::~TF_Print_Form5()
{
    // Another print form may have taken over the global pointer, so it is cleared only when it
    // still refers to this one.
    if (F_Print_Form5 == this)
        F_Print_Form5 = nullptr;
}

void TF_Print_Form5::FormCreate(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_created)
        return;
    // Set before the events are processed, because one of them could show the form and enter here
    // again through showEvent. A second pass would save ExecutaVisualizaFilho as its own inner
    // handler: the click would set BotaoClicado, call itself, find the flag set and abort, so no
    // report would ever run.
    m_created = true;
    QCoreApplication::processEvents();

    EventoVisualizaFilho = B_Visualiza->onClick();
    EventoImprimeFilho = B_Imprime->onClick();
    B_Visualiza->setOnClick(this, &TF_Print_Form5::ExecutaVisualizaFilho);
    B_Imprime->setOnClick(this, &TF_Print_Form5::ExecutaImprimeFilho);
    BotaoClicado = false;

    // A derived form's own caption is not the print form's to translate.
    if (windowTitle() != QLatin1String("Relatorio"))
        siLang_F_Print_Form5->removeCaption(objectName());
    siLang_F_Print_Form5->link();
}

void TF_Print_Form5::FormKeyPress(QObject *sender, QChar &Key)
{
    Q_UNUSED(sender);
    forms::applyEnterKeyRule(this, Key);
}

// Not virtual: showEvent calls this version even when a derived form declares a method of the same
// name.
void TF_Print_Form5::FormShow(QObject *sender)
{
    Q_UNUSED(sender);
}

void TF_Print_Form5::B_VisualizaClick(QObject *sender)
{
    Q_UNUSED(sender);
}

void TF_Print_Form5::B_ImprimeClick(QObject *sender)
{
    Q_UNUSED(sender);
}

// FormCreate does not wrap this button, so the handler itself neither validates the focused field
// nor checks BotaoClicado.
void TF_Print_Form5::B_SairClick(QObject *sender)
{
    Q_UNUSED(sender);
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject *sender)
{
    Q_UNUSED(sender);
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *sender)
{
    Q_UNUSED(sender);
    PrintDialog1->Execute();
}

void TF_Print_Form5::ExecutaVisualizaFilho(QObject *sender)
{
    executaFilho(EventoVisualizaFilho, sender);
}

void TF_Print_Form5::ExecutaImprimeFilho(QObject *sender)
{
    executaFilho(EventoImprimeFilho, sender);
}

void TF_Print_Form5::executaFilho(const SpeedButton::NotifyEvent &handler, QObject *sender)
{
    if (!m_exitValidator->leaveActiveControl())
        app::abort();
    // Both report buttons share the flag, so a print click during a preview run is dropped too.
    // The check comes before the Clear object exists; a dropped click therefore leaves the flag of
    // the running report set.
    if (BotaoClicado)
        app::abort();
    BotaoClicado = true;
    // Resets the flag in a destructor so that it also clears when the handler throws; otherwise
    // one failed report would block both buttons for the life of the form.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{BotaoClicado};
    if (handler)
        handler(sender);
}

void TF_Print_Form5::Preview(QObject *sender, report::Report *report)
{
    Q_UNUSED(sender);
    app::OwnedWindow<TF_Preview> window;
    F_Preview = window.get();
    window->Execute(report);
}

bool TF_Print_Form5::confirmaSobrescrita(const QString &caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    const auto answer = siLang_F_Print_Form5->messageBox(
        this, siLang_F_Print_Form5->dialogText(PrintFormLang::DialogText::Warning),
        QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo "
                       "existente?"),
        app::Dialogs::Icon::Warning, app::Dialogs::Yes | app::Dialogs::No, app::Dialogs::Yes);
    // Any answer other than Yes counts as a refusal.
    return answer == app::Dialogs::Yes;
}

void TF_Print_Form5::exportar_pdf(report::Report *ppRelatorio, const QString &caminho)
{
    // Checked first, so the user is not asked to replace a file when there is nothing to write.
    if (!ppRelatorio)
        throw app::FormError(QStringLiteral("No report to export"));
    if (!confirmaSobrescrita(caminho))
        return;
    // Device and file name must be set before print(), which takes no arguments. If it throws, the
    // success message is skipped.
    ppRelatorio->setDeviceType(report::Report::deviceTypeFromName(QStringLiteral("PDFFile")));
    ppRelatorio->setOutputFileName(caminho);
    ppRelatorio->print();
    avisaExportado();
}

void TF_Print_Form5::avisaExportado()
{
    siLang_F_Print_Form5->messageBox(
        this, siLang_F_Print_Form5->dialogText(PrintFormLang::DialogText::Information),
        QStringLiteral("Relatório exportado com sucesso"), app::Dialogs::Icon::Information,
        app::Dialogs::Ok, app::Dialogs::Ok);
}

void TF_Print_Form5::ofereceSalvarPlanilha(TF_Preview &preview, const QString &nome,
                                           std::function<void(const QString &)> grava)
{
    const int language = siLang_F_Print_Form5->activeLanguage();
    const QString button = QStringLiteral("B_Planilha");
    QWidget *owner = &preview;
    // The callback runs after this method has returned, so it holds its own copies of the name and
    // writer. It also holds plain pointers to this form and the preview, and both must still exist
    // when the button is clicked.
    preview.setSaveWorkbook(
        [this, owner, nome, grava = std::move(grava)] { salvaPlanilha(owner, nome, grava); },
        siLang_F_Print_Form5->caption(button, language),
        siLang_F_Print_Form5->hint(button, language));
}

void TF_Print_Form5::salvaPlanilha(QWidget *owner, const QString &nome,
                                   const std::function<void(const QString &)> &grava)
{
    const QString caminho = app::dialogs().saveFileName(
        owner, {siLang_F_Print_Form5->hint(QStringLiteral("B_Planilha"),
                                           siLang_F_Print_Form5->activeLanguage()),
                nome, QStringLiteral("xlsx"), QStringLiteral("Excel (*.xlsx)")});
    // An empty name means the dialog was cancelled; it is tested first, so no overwrite question
    // follows.
    if (caminho.isEmpty() || !confirmaSobrescrita(caminho))
        return;
    {
        // The inner scope ends the wait cursor before the success message appears, and also when
        // the writer throws.
        const app::WaitCursor wait;
        grava(caminho);
    }
    avisaExportado();
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    // Covers derived forms that never called FormCreate: their constructors have finished by now,
    // so their bindings are the ones saved. Later shows skip this but still run FormShow.
    if (!m_created)
        FormCreate(this);
    QDialog::showEvent(event);
    app::guard(this, [this] { FormShow(this); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *event)
{
    // Esc is no command of this form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would close the window on Esc; accepting the event here also keeps it from
        // travelling on to the parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
