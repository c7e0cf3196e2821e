#pragma once

#include "app/dialogs.h"
#include "i18n/dialogtexts.h"
#include "i18n/langdispatcher.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// The print form's translations, siLang_F_Print_Form5: the captions and
// hints of the form's components and the titles and button labels of the
// standard message dialogs, in the languages 1 "Portuguese", 2 "Spanish" and
// 3 "English". The texts go to the components by component name.
//
// link() attaches it to the application's language dispatcher, found by name
// (the child "siLangDispatcher_Main" of the data module "DataModule_Library"):
// it then takes the dispatcher's language at once and on every change, so one
// switch reaches every linked form. A language number it does not know keeps
// the texts shown.
class PrintFormLang : public QObject
{
    Q_OBJECT
public:
    enum Language
    {
        Portuguese = 1,
        Spanish = 2,
        English = 3,
    };
    using DialogText = i18n::DialogTexts::Text;
    // One text in the three languages, in language order.
    using Texts = QStringList;

    explicit PrintFormLang(QWidget *form);
    ~PrintFormLang() override;

    QStringList languageNames() const;
    int numOfLanguages() const { return 3; }
    int activeLanguage() const { return m_activeLanguage; }
    // Shows the texts of `language`; a number outside 1-3 changes nothing.
    void setActiveLanguage(int language);

    // The caption and hint texts of a component (the form itself goes by
    // its object name). A derived form adds its own or replaces these;
    // removeCaption() lets a component keep whatever text it has.
    void setCaption(const QString &component, const Texts &texts);
    void setHint(const QString &component, const Texts &texts);
    void removeCaption(const QString &component);
    QString caption(const QString &component, int language) const;
    QString hint(const QString &component, int language) const;

    // A message dialog title or button label in the active language.
    QString dialogText(DialogText text) const;
    static QString dialogText(DialogText text, int language);
    // The language of the library's dialog texts whose words these are, for
    // the buttons of a box whose caption comes from here.
    int dialogLanguage() const;
    // Shows a message box whose title and buttons speak this table's words.
    app::Dialogs::Button messageBox(QWidget *parent, const QString &caption, const QString &text,
                                    app::Dialogs::Icon icon, app::Dialogs::Buttons buttons,
                                    app::Dialogs::Button defaultButton) const;

    // Attaches to the application's dispatcher; false when there is none.
    bool link();
    i18n::LangDispatcher *dispatcher() const { return m_dispatcher; }

    // The dispatcher of the shared data module, looked up by name.
    static i18n::LangDispatcher *findMainDispatcher();

private:
    void apply();

    QWidget *m_form;
    QHash<QString, Texts> m_captions;
    QHash<QString, Texts> m_hints;
    QPointer<i18n::LangDispatcher> m_dispatcher;
    int m_activeLanguage = Portuguese;
};
