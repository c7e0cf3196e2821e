/*
 * Makes icons from the glyph files in the compiled-in resources, which are registered once, on
 * first use.
 */
#include "formstyle_p.h"

// Stands outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void initGlyphResources()
{
    Q_INIT_RESOURCE(family);
}

namespace forms {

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
