/*
 * Keeps at most one Qt catalogue installed, in static state the functions share. Its name is
 * recorded only after a successful load, so an empty name means none is installed.
 */
#include "i18n/qttranslations.h"

#include "qtcatalogue_p.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace i18n {

namespace {

struct Installed
{
    std::unique_ptr<QTranslator> translator;
    QString name;
};

Installed &current()
{
    static Installed state;
    return state;
}

QString catalogue(int language)
{
    switch (language) {
    case 1:
        return QStringLiteral("qtbase_pt_BR");
    case 2:
        return QStringLiteral("qtbase_es");
    default:
        return {};
    }
}

} // namespace

bool QtTranslations::apply(int language)
{
    const QString name = catalogue(language);
    Installed &state = current();
    // English's empty name would match the empty state, hence the first test.
    if (!name.isEmpty() && name == state.name)
        return true;
    // Removed first, so a failed load leaves Qt's English texts, not the previous language.
    remove();
    if (name.isEmpty() || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QtCatalogue>();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    state.translator = std::move(translator);
    state.name = name;
    return true;
}

void QtTranslations::remove()
{
    Installed &state = current();
    if (state.translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(state.translator.get());
    // Qt takes no ownership of an installed translator, so it is deleted here, after the
    // application has let go of it.
    state.translator.reset();
    state.name.clear();
}

QString QtTranslations::installed()
{
    return current().name;
}

} // namespace i18n
