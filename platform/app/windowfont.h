#pragma once

#include <QFont>
#include <QString>

namespace app {

// The window font of the library's windows: "MS Sans Serif" at 8 points.
// Where that family is missing, a family of like widths stands in for it
// (Liberation Sans or Arial, else the system's sans font), so captions laid
// out for it keep fitting their controls. The stand-in is registered for the
// whole process the first time this is called.
QFont windowFont();
// The family the window font is drawn with, after substitution.
QString windowFontFamily();

} // namespace app
