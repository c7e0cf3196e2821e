#pragma once

#include "db/daynumber.h"
#include "db/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Query;

// A result column of an open query, read at the query's current row. NULL is
// explicit: isNull() tells it, asVariant() gives a null QVariant, and the typed
// readers give the type's empty value (0, empty text, invalid date-time).
class Field
{
public:
    Field(Query *query, int index, const QString &name, FieldType type);

    int index() const { return m_index; }
    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }

    bool isNull() const;
    QVariant asVariant() const;
    // Dates in the library's short date format, with the time unless midnight.
    QString asString() const;
    double asFloat() const;
    // `value`, a value of this column, as asFloat() reads it.
    double floatOf(const QVariant &value) const;
    qint64 asInteger() const;
    // A wall-clock value in the carrier of db::wallClock() (no zone).
    QDateTime asDateTime() const;

    // Changes the value in the query's cached copy of the current row only;
    // nothing is written back to the database.
    void setCachedValue(const QVariant &value);

private:
    Query *m_query;
    int m_index;
    QString m_name;
    FieldType m_type;
    QString m_displayLabel;
};

} // namespace db
