#include "forms/u_relatorioexportar.h"

#include "app/formerror.h"
#include "app/guard.h"
#include "app/libraryapplication.h"
#include "forms/printformlang.h"
#include "forms/speedbutton.h"
#include "forms/tf_print_form5.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>

TF_RelatorioExportar *F_RelatorioExportar = nullptr;

namespace {

// Places a right-aligned caption in a column ending at x = 72, eight pixels before the fields at x
// = 80. `top` is the same as that of the field beside it.
QLabel *makeLabel(QWidget *form, const char *name, const QString &caption, int top)
{
    auto *label = new QLabel(caption, form);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(8, top, 64, 21);
    return label;
}

} // namespace

// The tag leaves the call of FormCreate to this constructor, which makes it last, when the
// controls are ready.
TF_RelatorioExportar::TF_RelatorioExportar(QWidget *owner)
    : TF_Consult_Form5(owner, DerivedFormCreate())
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    // "&Sair" comes first and takes Alt+S; "&Salvar" keeps the underline
    // only, so that the key is not claimed twice (which would fire neither).
    B_Localiza->setShortcut(QKeySequence());
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Formato"), 60);
    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->setEditable(true);
    // Text typed by the user is not added to the list, so the indexes stay fixed: 0 for Excel and
    // 1 for PDF. B_LocalizaClick depends on the first.
    cxComboFormaExportar->setInsertPolicy(QComboBox::NoInsert);
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(80, 60, 219, 21);

    Label11 = makeLabel(this, "Label11", QStringLiteral("Caminho"), 94);
    caminho = new QLineEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(80, 94, 331, 21);
    setTabOrder(cxComboFormaExportar, caminho);

    b_arquivo = new SpeedButton(this);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_arquivo->setFixedSize(20, 22);
    b_arquivo->move(413, 93);

    SaveDialog1.defaultSuffix = QStringLiteral("xlsx");

    b_arquivo->setOnClick(this, &TF_RelatorioExportar::b_arquivoClick);
    // Binds the button to this class's handler, which calls the inherited one itself.
    B_Localiza->setOnClick(this, &TF_RelatorioExportar::B_LocalizaClick);
    FormCreate(this);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Runs while the members still exist, since m_printForm is needed to find the form to delete.
    app::guard(this, [this] { FormDestroy(this); });
    if (F_RelatorioExportar == this)
        F_RelatorioExportar = nullptr;
}

void TF_RelatorioExportar::FormCreate(QObject *sender)
{
    TF_Consult_Form5::FormCreate(sender);
    // Owned by the application and released with the dialog; the dialog's
    // child, so that the boxes of its exports open over the dialog.
    auto *form = new TF_Print_Form5(this);
    app::LibraryApplication::instance().own(form);
    F_Print_Form5 = form;
    m_printForm = form;
}

void TF_RelatorioExportar::FormDestroy(QObject *sender)
{
    Q_UNUSED(sender);
    // Deleting a null pointer does nothing, so an empty m_printForm needs no check.
    delete m_printForm.data();
}

void TF_RelatorioExportar::FormShow(QObject *sender)
{
    Q_UNUSED(sender);
    // Each new showing starts with Excel; the path is left as it was.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::showEvent(QShowEvent *event)
{
    TF_Consult_Form5::showEvent(event);
    // Once per showing: restoring the minimised dialog shows it again, from
    // the window system, and keeps the chosen format.
    if (!event->spontaneous())
        app::guard(this, [this] { FormShow(this); });
}

void TF_RelatorioExportar::b_arquivoClick(QObject *sender)
{
    Q_UNUSED(sender);
    const QString chosen = app::dialogs().saveFileName(this, SaveDialog1);
    // An empty answer means no file was chosen, and both the path and the remembered name stay
    // unchanged.
    if (chosen.isEmpty())
        return;
    // Stored so that the next call of the file dialog is given the last choice.
    SaveDialog1.fileName = chosen;
    caminho->setText(chosen);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *sender)
{
    TF_Consult_Form5::B_LocalizaClick(sender);
    if (caminho->text().isEmpty()) {
        // The dialog's boxes all speak the words of its print form's table.
        const PrintFormLang *lang = m_printForm->siLang_F_Print_Form5;
        lang->messageBox(
            this, lang->dialogText(PrintFormLang::DialogText::Information),
            QStringLiteral(
                "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            app::Dialogs::Icon::Information, app::Dialogs::Ok, app::Dialogs::Ok);
        caminho->setFocus();
        return;
    }
    // The selected item is the one whose text the box shows; text typed into
    // the box that matches no item counts as "PDF".
    const int format =
        cxComboFormaExportar->findText(cxComboFormaExportar->currentText(), Qt::MatchFixedString);
    if (format == 0) {
        m_printForm->exportar_excel2(Q_Registro, caminho->text());
        return;
    }
    if (!ppRelatorio)
        throw app::FormError(QStringLiteral("No report to export"));
    m_printForm->exportar_pdf(ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
}
