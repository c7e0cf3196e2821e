#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>

class QWidget;

namespace forms {

// The window font of the library's forms: "MS Sans Serif" at 8 points, with
// its stand-in where the family is missing (frame::windowFont()).
QFont windowFont();
// The family the window font is drawn with, after substitution.
QString windowFontFamily();
// The toolbar buttons' font: the window font in bold.
QFont buttonFont();
// A toolbar glyph of our own, by name (e.g. "sair", "visualiza").
QIcon glyph(const QString &name);
// The size the glyphs are drawn at.
constexpr int GlyphSize = 16;

// The navy of captions and values: clNavy.
QColor navy();
// Draws the text of `widget` (the colour role `role`) in `color` while it is
// enabled; disabled, it greys out as any disabled control does.
void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);

} // namespace forms
