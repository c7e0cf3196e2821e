/*
 * Keeps one language number for the whole process, written by whichever dispatcher set a language
 * last and read by the static lookups. Setting a language updates that shared state, then Qt's
 * catalogue, then tells listeners.
 */
#include "i18n/langdispatcher.h"

#include "i18n/qttranslations.h"

namespace i18n {

namespace {

struct UiLanguage
{
    const LangDispatcher *speaker = nullptr;
    int language = 1;
};

UiLanguage &ui()
{
    static UiLanguage state;
    return state;
}

} // namespace

LangDispatcher::LangDispatcher(QObject *parent)
    : QObject(parent), m_languageNames{QStringLiteral("Português"), QStringLiteral("Español"),
                                       QStringLiteral("English")}
{}

LangDispatcher::~LangDispatcher()
{
    UiLanguage &state = ui();
    // Destroying a dispatcher that is not the last speaker leaves the language alone.
    if (state.speaker == this) {
        state.speaker = nullptr;
        state.language = 1;
        QtTranslations::remove();
    }
}

void LangDispatcher::setLanguageNames(const QStringList &names)
{
    m_languageNames = names;
}

void LangDispatcher::setActiveLanguage(int language)
{
    m_activeLanguage = language;
    UiLanguage &state = ui();
    state.speaker = this;
    // Only the shared number is clamped: for 7, uiLanguage() gives 1 while activeLanguage() and
    // the signal carry 7.
    state.language = language >= 1 && language <= 3 ? language : 1;
    QtTranslations::apply(state.language);
    // Emitted last, so slots that call pick() already get the new language.
    Q_EMIT languageChanged(language);
}

int LangDispatcher::uiLanguage()
{
    return ui().language;
}

int LangDispatcher::languageOfLocale(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Portuguese:
        return 1;
    case QLocale::Spanish:
        return 2;
    default:
        return 3;
    }
}

QString LangDispatcher::pick(const QString &portuguese, const QString &spanish,
                             const QString &english)
{
    switch (uiLanguage()) {
    case 2:
        return spanish;
    case 3:
        return english;
    default:
        return portuguese;
    }
}

} // namespace i18n
