/*
 * Reads one column of a query's current row and converts the value to the type asked for. The
 * argument-free readers start from asVariant(), which asks the query for the cell at call time, so
 * results follow its current row. Conversion goes by the type the value holds, not by m_type.
 */
#include "db/field.h"

#include "db/dberror.h"
#include "db/query.h"
#include "regional/datetimetext.h"

#include <cmath>

namespace db {

Field::Field(Query *query, int index, const QString &name, FieldType type)
    : m_query(query), m_index(index), m_name(name), m_type(type)
{}

QVariant Field::asVariant() const
{
    // Without a current row the value is null, so isNull() answers true and the typed readers give
    // their empty values.
    if (!m_query->isActive() || m_query->recNo() < 0)
        return {};
    return m_query->value(m_query->recNo(), m_index);
}

bool Field::isNull() const
{
    return asVariant().isNull();
}

QString Field::asString() const
{
    const QVariant v = asVariant();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The bound keeps the cast within qint64's range; 42.0 gives "42" and -0.0 gives "0".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3".
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime:
        return regional::DateTimeText::plain(v.toDateTime());
    default:
        return v.toString();
    }
}

double Field::asFloat() const
{
    return floatOf(asVariant());
}

double Field::floatOf(const QVariant &v) const
{
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QDateTime)
        return toDayNumber(v.toDateTime());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw DbError::make(
                QStringLiteral("'%1' is not a valid floating point value for field '%2'")
                    .arg(v.toString(), m_name));
        return d;
    }
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = asVariant();
    if (v.isNull())
        return 0;
    // Text must be a whole number: "2.5" throws here, though asFloat() accepts it.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError::make(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                                    .arg(v.toString(), m_name));
        return n;
    }
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3. A date-time gives its rounded day
    // number.
    return qint64(std::llround(asFloat()));
}

QDateTime Field::asDateTime() const
{
    const QVariant v = asVariant();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return wallClock(v.toDateTime());
    // Numbers count as day numbers; text is not parsed and throws.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::Int)
        return fromDayNumber(v.toDouble());
    throw DbError::make(QStringLiteral("'%1' is not a valid date and time for field '%2'")
                            .arg(v.toString(), m_name));
}

void Field::setCachedValue(const QVariant &value)
{
    m_query->setCachedValue(m_query->recNo(), m_index, value);
}

} // namespace db
