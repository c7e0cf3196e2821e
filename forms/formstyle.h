#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

namespace forms {

// The window font of the library's forms: "MS Sans Serif" at 8 points. Where
// that family is missing the system's sans font stands in for it.
QFont windowFont();
// The toolbar buttons' font: the window font in bold.
QFont buttonFont();
// A toolbar glyph of our own, by name (e.g. "sair", "visualiza").
QIcon glyph(const QString &name);

} // namespace forms
