#include "app/windowfont.h"

#include <QFontDatabase>
#include <QStringList>

namespace app {

namespace {

const QString &windowFamily()
{
    static const QString family = QStringLiteral("MS Sans Serif");
    static const bool substituted = [] {
        if (QFontDatabase::hasFamily(family))
            return true;
        // The stand-in must not be wider than the original, or captions laid
        // out for it no longer fit their controls.
        for (const QString &alike : {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}) {
            if (QFontDatabase::hasFamily(alike)) {
                QFont::insertSubstitution(family, alike);
                return true;
            }
        }
        QFont::insertSubstitution(family,
                                  QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        return true;
    }();
    Q_UNUSED(substituted);
    return family;
}

} // namespace

QFont windowFont()
{
    QFont font(windowFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QString windowFontFamily()
{
    const QStringList substitutes = QFont::substitutes(windowFamily());
    return substitutes.isEmpty() ? windowFamily() : substitutes.constFirst();
}

} // namespace app
