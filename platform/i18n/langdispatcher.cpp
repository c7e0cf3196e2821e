#include "langdispatcher.h"

namespace i18n {

LangDispatcher::LangDispatcher(QObject *parent)
    : QObject(parent), m_languageNames{QStringLiteral("Português"), QStringLiteral("Español"),
                                       QStringLiteral("English")}
{}

void LangDispatcher::setLanguageNames(const QStringList &names)
{
    m_languageNames = names;
}

void LangDispatcher::setActiveLanguage(int language)
{
    m_activeLanguage = language;
    Q_EMIT languageChanged(language);
}

} // namespace i18n
