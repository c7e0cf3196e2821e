#pragma once

#include "app/windowfont.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;
class QToolButton;
class QWidget;

// The look every window of the library shares: the window font (windowfont.h)
// and its bold cut, the navy of captions and values, and the flat toolbar
// button with its glyph above a bold navy caption. Forms, the preview, the
// search dialogs and the error dialog take their look from here and nowhere
// else.
namespace app {

// The window font in bold: toolbar captions and the values a form shows.
QFont boldWindowFont();

// The navy of captions and values: clNavy.
QColor navy();

// The size toolbar glyphs are drawn at.
constexpr int GlyphSize = 16;

// Draws the text of `widget` (the colour role `role`) in `color` while it is
// enabled; disabled, it greys out as any disabled control does.
void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);

// A flat toolbar button that takes no focus, its glyph (GlyphSize) above its
// caption in the bold window font, navy while enabled.
void setToolbarButtonLook(QToolButton *button);

// A value the form fills in (a warehouse, a date, a description): bold navy.
void setValueLabelLook(QLabel *label);

// Fills the background of `widget` in white: toolbar strips, the error dialog.
void setWhiteBackground(QWidget *widget);

} // namespace app
