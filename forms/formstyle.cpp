#include "formstyle.h"

#include "windowfont.h"

#include <QWidget>

static void initGlyphResources()
{
    Q_INIT_RESOURCE(family);
}

namespace forms {

QFont windowFont()
{
    return frame::windowFont();
}

QString windowFontFamily()
{
    return frame::windowFontFamily();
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

QColor navy()
{
    return QColor(0, 0, 128);
}

void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
    widget->setPalette(palette);
}

} // namespace forms
