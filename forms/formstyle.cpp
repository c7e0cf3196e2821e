#include "formstyle.h"

#include <QFontDatabase>
#include <QGuiApplication>

static void initGlyphResources()
{
    Q_INIT_RESOURCE(family);
}

namespace forms {

namespace {

const QString &windowFamily()
{
    static const QString family = QStringLiteral("MS Sans Serif");
    static const bool substituted = [] {
        if (!QFontDatabase::hasFamily(family)) {
            QFont::insertSubstitution(
                family, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        }
        return true;
    }();
    Q_UNUSED(substituted);
    return family;
}

} // namespace

QFont windowFont()
{
    QFont font(windowFamily());
    font.setPointSize(8);
    return font;
}

QFont buttonFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}

QIcon glyph(const QString &name)
{
    static const bool initialised = [] {
        initGlyphResources();
        return true;
    }();
    Q_UNUSED(initialised);
    return QIcon(QStringLiteral(":/forms/glyphs/%1.svg").arg(name));
}

} // namespace forms
