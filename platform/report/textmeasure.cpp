#include "report/textmeasure.h"

#include "base/boundedcache.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextBoundaryFinder>

namespace report {

namespace {

constexpr int Resolution = 600; // dots per inch of the measuring device
constexpr double MillimetresPerDot = 25.4 / Resolution;

const QImage &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = qRound(Resolution / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

QFontMetricsF metrics(const QFont &font)
{
    return QFontMetricsF(font, &measuringDevice());
}

} // namespace

double TextMeasure::width(const QString &text, const QFont &font)
{
    return metrics(font).horizontalAdvance(text) * MillimetresPerDot;
}

double TextMeasure::lineHeight(const QFont &font)
{
    // A layout asks this for every text it prints, of a handful of fonts;
    // measuring builds a font engine each time, so the heights are kept.
    // One cache for the process: all layout runs on the user-interface thread,
    // and a thread_local with a destructor would keep the library from
    // unloading.
    static base::BoundedCache<QFont, double> measured(32, 32);
    if (const double *height = measured.find(font))
        return *height;
    const double height = metrics(font).height() * MillimetresPerDot;
    measured.insert(font, height, 1);
    return height;
}

QString TextMeasure::cut(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF fm = metrics(font);
    const double limit = width / MillimetresPerDot + 1e-6;
    if (fm.horizontalAdvance(text) <= limit)
        return text;
    // Ends of whole characters (an accent stays with its letter, a pair of
    // surrogates is never split), then the last of them that still fits.
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        ends.append(at);
    qsizetype low = 0;
    qsizetype high = ends.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (fm.horizontalAdvance(text.left(ends.at(middle))) <= limit)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? QString() : text.left(ends.at(low - 1));
}

QStringList TextMeasure::wrap(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF fm = metrics(font);
    const double limit = width / MillimetresPerDot + 1e-6;
    QStringList lines;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            line.clear();
            for (const QChar c : word) {
                if (!line.isEmpty() && fm.horizontalAdvance(line + c) > limit) {
                    lines.append(line);
                    line.clear();
                }
                line += c;
            }
        }
        lines.append(line);
    }
    return lines;
}

} // namespace report
