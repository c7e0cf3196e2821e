#pragma once

#include <QObject>
#include <QStringList>

namespace i18n {

// The application-wide language switch. Languages are numbered from 1
// (1 Portuguese, 2 Spanish, 3 English); the active number is passed on as
// given, so linked translators must cope with numbers they do not know.
class LangDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LangDispatcher(QObject *parent = nullptr);

    QStringList languageNames() const { return m_languageNames; }
    void setLanguageNames(const QStringList &names);
    int numOfLanguages() const { return int(m_languageNames.size()); }

    int activeLanguage() const { return m_activeLanguage; }
    void setActiveLanguage(int language);

Q_SIGNALS:
    void languageChanged(int language);

private:
    QStringList m_languageNames;
    int m_activeLanguage = 1;
};

} // namespace i18n
