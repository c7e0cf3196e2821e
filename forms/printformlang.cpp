/*
 * Keeps two tables of three-language texts, captions and tooltips, keyed by object name, and
 * writes the active language's entries into the form's title and buttons. The constructor fills
 * the tables but shows nothing; texts reach the form when setActiveLanguage() accepts a number,
 * called directly or by the dispatcher that link() connects. Changing an entry later touches only
 * the table, so it shows at the next accepted language call. Dialog words take another path: the
 * active language is reduced to Spanish or English and looked up in the library's own texts.
 */
#include "forms/printformlang.h"

#include "data/datamodule_library.h"
#include "i18n/langdispatcher.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

// Guards the `language - 1` indexing below. It relies on the enum running without gaps from
// Portuguese to English.
bool known(int language)
{
    return language >= PrintFormLang::Portuguese && language <= PrintFormLang::English;
}

// The language whose dialog words a language of the table speaks: the
// Portuguese ones are the platform's own words, which are English.
int wordsOf(int language)
{
    // 1 gives 3, 2 gives 2 and 3 gives 3; an unknown number also ends at English.
    return language == PrintFormLang::Spanish ? PrintFormLang::Spanish : PrintFormLang::English;
}

// The argument order fixes each text's place: language n is read at index n - 1.
PrintFormLang::Texts texts(const char *pt, const char *es, const char *en)
{
    return {QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)};
}

} // namespace

PrintFormLang::PrintFormLang(QWidget *form) : QObject(form), m_form(form)
{
    setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    // The title is filed under the name the form has now, so the form must be named before this
    // object is made.
    m_captions.insert(form->objectName(), texts("Relatorio", "Reporte", "Report"));
    m_captions.insert(QStringLiteral("B_Visualiza"), texts("&Visualiza", "&Ver", "&View"));
    m_captions.insert(QStringLiteral("B_Imprime"), texts("&Imprime", "&Imprime", "&Print"));
    m_captions.insert(QStringLiteral("B_Envia"), texts("&Envia", "&Envia", "&Send"));
    m_captions.insert(QStringLiteral("B_Planilha"), texts("&Planilha", "&Planilla", "&Workbook"));
    m_captions.insert(QStringLiteral("B_Sair"), texts("&Sair", "&Salir", "E&xit"));
    m_hints.insert(QStringLiteral("B_Visualiza"),
                   texts("Exibir o relatório em vídeo", "Vea el informe en video",
                         "View the report on video"));
    m_hints.insert(QStringLiteral("B_Imprime"),
                   texts("Imprimir o relatório", "Imprimir el informe", "Print the report"));
    m_hints.insert(QStringLiteral("B_Planilha"),
                   texts("Salvar o relatório como planilha", "Guardar el informe como planilla",
                         "Save the report as a workbook"));
    m_hints.insert(QStringLiteral("B_Envia"),
                   texts("Enviar E-mail", "Enviar correo", "Send E-mail"));
    m_hints.insert(QStringLiteral("B_Sair"),
                   texts("Fechar a janela", "Cierre la ventana", "Close the window"));
}

PrintFormLang::~PrintFormLang() = default;

QStringList PrintFormLang::languageNames() const
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void PrintFormLang::setActiveLanguage(int language)
{
    if (!known(language))
        return;
    // There is no test for an unchanged language, so setting the current one again pushes edited
    // table entries to the form.
    m_activeLanguage = language;
    apply();
}

void PrintFormLang::setCaption(const QString &component, const Texts &texts)
{
    m_captions.insert(component, texts);
}

void PrintFormLang::setHint(const QString &component, const Texts &texts)
{
    m_hints.insert(component, texts);
}

void PrintFormLang::removeCaption(const QString &component)
{
    // apply() no longer visits the component, and the text last written to it stays.
    m_captions.remove(component);
}

QString PrintFormLang::caption(const QString &component, int language) const
{
    // An unknown component yields an empty list, so the size test turns it into an empty string.
    const Texts found = m_captions.value(component);
    return known(language) && language <= found.size() ? found.at(language - 1) : QString();
}

QString PrintFormLang::hint(const QString &component, int language) const
{
    const Texts found = m_hints.value(component);
    return known(language) && language <= found.size() ? found.at(language - 1) : QString();
}

QString PrintFormLang::dialogText(DialogText text) const
{
    return dialogText(text, m_activeLanguage);
}

QString PrintFormLang::dialogText(DialogText text, int language)
{
    return i18n::DialogTexts::text(text, wordsOf(language));
}

int PrintFormLang::dialogLanguage() const
{
    return wordsOf(m_activeLanguage);
}

app::Dialogs::Button PrintFormLang::messageBox(QWidget *parent, const QString &caption,
                                               const QString &text, app::Dialogs::Icon icon,
                                               app::Dialogs::Buttons buttons,
                                               app::Dialogs::Button defaultButton) const
{
    return app::dialogs().messageBox(parent, caption, text, icon, buttons, defaultButton,
                                     dialogLanguage());
}

bool PrintFormLang::link()
{
    // The QPointer clears itself when the dispatcher dies, so a later call searches again; while
    // it lives, no second connection is made.
    if (m_dispatcher)
        return true;
    m_dispatcher = findMainDispatcher();
    if (!m_dispatcher)
        return false;
    connect(m_dispatcher, &i18n::LangDispatcher::languageChanged, this,
            &PrintFormLang::setActiveLanguage);
    // The signal reports only later changes, so the current language has to be fetched here.
    setActiveLanguage(m_dispatcher->activeLanguage());
    return true;
}

i18n::LangDispatcher *PrintFormLang::findMainDispatcher()
{
    QObject *module = DataModule_Library;
    if (!module || module->objectName() != QLatin1String("DataModule_Library"))
        return nullptr;
    return module->findChild<i18n::LangDispatcher *>(QStringLiteral("siLangDispatcher_Main"),
                                                     Qt::FindDirectChildrenOnly);
}

void PrintFormLang::apply()
{
    const int i = m_activeLanguage - 1;
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it) {
        // The form is matched by name because findChild() looks only at its descendants. Names
        // without a button are skipped.
        if (it.key() == m_form->objectName()) {
            m_form->setWindowTitle(it.value().at(i));
        } else if (auto *button = m_form->findChild<QAbstractButton *>(it.key())) {
            button->setText(it.value().at(i));
        }
    }
    for (auto it = m_hints.cbegin(); it != m_hints.cend(); ++it) {
        if (auto *button = m_form->findChild<QAbstractButton *>(it.key()))
            button->setToolTip(it.value().at(i));
    }
}
