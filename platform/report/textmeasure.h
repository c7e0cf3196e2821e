#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace report {

// Text sizes in millimetres, measured at a fixed resolution so that a layout
// comes out the same whatever device it is painted on later.
class TextMeasure
{
public:
    static double width(const QString &text, const QFont &font);
    static double lineHeight(const QFont &font);
    // Breaks text into lines no wider than `width`: at its own line breaks
    // (empty lines kept), then between words; a word wider than a line is
    // broken between characters.
    static QStringList wrap(const QString &text, const QFont &font, double width);
    // The longest beginning of `text`, in whole characters, no wider than
    // `width`: where a text that does not fit its element is cut.
    static QString cut(const QString &text, const QFont &font, double width);
};

} // namespace report
