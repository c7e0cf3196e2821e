#pragma once

#include "db/daynumber.h"
#include "db/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// A named parameter of a query. It is unbound until a value (or NULL) is set;
// opening a query with an unbound parameter fails.
class Param
{
public:
    explicit Param(const QString &name) : m_name(name) {}

    QString name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    bool isBound() const { return m_bound; }
    bool isNull() const { return m_bound && m_value.isNull(); }
    QVariant value() const { return m_value; }
    bool isSecret() const { return m_secret; }

    void setAsFloat(double value) { set(FieldType::Float, value); }
    void setAsInteger(qint64 value) { set(FieldType::Integer, value); }
    void setAsString(const QString &value) { set(FieldType::String, value); }
    // Binds the date and time of `value` as they read (a wall-clock value).
    void setAsDateTime(const QDateTime &value) { set(FieldType::DateTime, wallClock(value)); }
    void setNull(FieldType type = FieldType::Unknown) { set(type, QVariant()); }
    // Marks the value as secret: it never appears in an error or a log.
    void setSecret(bool secret) { m_secret = secret; }
    void clear();

private:
    void set(FieldType type, const QVariant &value);

    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    bool m_bound = false;
    bool m_secret = false;
};

} // namespace db
