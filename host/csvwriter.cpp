/*
 * Turns each value into text by its type, then quotes that text where CSV needs it.
 */
#include "csvwriter.h"

#include <QDateTime>
#include <cmath>

QString CsvWriter::field(const QVariant &value)
{
    QString text;
    if (value.isNull()) {
        return {};
    } else if (value.typeId() == QMetaType::QDateTime) {
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } else if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // The bound keeps the cast within qint64: 1500.0 gives "1500", while 1e15 takes the other
        // branch and gives "1e+15".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            text = QString::number(qint64(d));
        else
            text = QString::number(d, 'g', 15);
    } else {
        text = value.toString();
    }
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    // Inner quotes are doubled before the outer pair is added, which must stay single: 5" becomes
    // "5""".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void CsvWriter::writeRow(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            m_out << ',';
        m_out << field(values[i]);
    }
    m_out << '\n';
}
