#pragma once

#include <QIcon>
#include <QString>

// The forms' own glyph set. The rest of the look (fonts, navy, the toolbar
// button) is shared by every window of the library: see formlook.h.
namespace forms {

// A toolbar glyph of our own, by name (e.g. "sair", "visualiza").
QIcon glyph(const QString &name);

} // namespace forms
