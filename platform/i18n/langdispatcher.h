#pragma once

#include <QLocale>
#include <QObject>
#include <QStringList>

namespace i18n {

// The application-wide language switch. Languages are numbered from 1
// (1 Portuguese, 2 Spanish, 3 English); the active number is passed on as
// given, so linked translators must cope with numbers they do not know.
//
// The dispatcher that set a language last speaks for the whole library: its
// number is uiLanguage(), which the message boxes and the library's own
// messages follow, and it keeps Qt's own translations (the texts of the print
// set-up and file dialogs) in that language. When it is destroyed the library
// is back to Portuguese and Qt's translations are removed.
class LangDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LangDispatcher(QObject *parent = nullptr);
    ~LangDispatcher() override;

    QStringList languageNames() const { return m_languageNames; }
    void setLanguageNames(const QStringList &names);
    int numOfLanguages() const { return int(m_languageNames.size()); }

    int activeLanguage() const { return m_activeLanguage; }
    void setActiveLanguage(int language);

    // The library's user-interface language: 1, 2 or 3 (a number outside
    // that range counts as 1, Portuguese).
    static int uiLanguage();
    // The language a program that has no host speaks in `locale`, the
    // regional settings' locale: 1 for Portuguese, 2 for Spanish, 3 for
    // English and any other language (the C locale's included).
    static int languageOfLocale(const QLocale &locale);
    // The one of three texts that belongs to uiLanguage().
    static QString pick(const QString &portuguese, const QString &spanish, const QString &english);

Q_SIGNALS:
    void languageChanged(int language);

private:
    QStringList m_languageNames;
    int m_activeLanguage = 1;
};

} // namespace i18n
