#include "characterwidths_p.h"

#include "report/textmeasure.h"

namespace report {

namespace {

// Kerning and shaping move a text's width from the sum of its characters'
// by far less than this.
constexpr double Slack = 0.02;

} // namespace

CharacterWidths::CharacterWidths(const QFont &font)
{
    for (int c = 0; c < int(m_advances.size()); ++c)
        m_advances[c] = TextMeasure::width(QString(QChar(c)), font);
}

bool CharacterWidths::surelyFits(const QString &text, double width) const
{
    double sum = 0;
    for (const QChar c : text) {
        if (c.unicode() >= m_advances.size())
            return false;
        sum += m_advances[c.unicode()];
    }
    return sum * (1 + Slack) <= width;
}

} // namespace report
