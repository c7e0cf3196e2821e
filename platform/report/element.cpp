/*
 * Holds what printed elements have in common: their box, their font and the measurements taken
 * from it. Fonts pass through shared(), so equal ones use one copy, and line height and character
 * widths are worked out on first use and kept until setFont() drops them.
 */
#include "report/element.h"

#include "characterwidths_p.h"

#include "report/textmeasure.h"

#include <QMutex>

namespace report {

namespace {

// One copy of each font the elements use. A report has a handful; beyond a
// generous number fonts are kept as they come.
QFont shared(const QFont &font)
{
    static QMutex mutex;
    static QList<QFont> fonts;
    const QMutexLocker lock(&mutex);
    for (const QFont &known : std::as_const(fonts)) {
        // The point size is compared besides QFont's own equality, so a font is never swapped for
        // one of another point size.
        if (known == font && known.pointSizeF() == font.pointSizeF())
            return known;
    }
    if (fonts.size() < 256)
        fonts.append(font);
    return font;
}

QFont defaultFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    return shared(font);
}

} // namespace

Element::Element(const QString &name) : m_name(name), m_font(defaultFont()) {}

Element::~Element() = default;

void Element::setGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void Element::setFont(const QFont &font)
{
    m_font = shared(font);
    // Both measurements belong to the old font; kept, they would give wrong heights and fits.
    m_fontLineHeight = -1;
    m_characterWidths.reset();
}

void Element::setFont(double pointSize, bool bold, bool italic)
{
    // Starts from the current font, so the family stays as it was.
    QFont font = m_font;
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    setFont(font);
}

double Element::fontLineHeight() const
{
    // Negative means not measured yet.
    if (m_fontLineHeight < 0)
        m_fontLineHeight = TextMeasure::lineHeight(m_font);
    return m_fontLineHeight;
}

bool Element::surelyFits(const QString &text, double width) const
{
    if (!m_characterWidths)
        m_characterWidths = std::make_shared<const CharacterWidths>(m_font);
    return m_characterWidths->surelyFits(text, width);
}

double Element::designedBottom() const
{
    return m_top + m_height;
}

} // namespace report
