#pragma once

#include <QString>
#include <QTextStream>
#include <QVariant>

// Writes query results as CSV: comma-separated, fields quoted only when they
// hold a comma, a quote or a line break; dates as yyyy-MM-dd HH:mm:ss, numbers
// with '.' and no grouping, NULL as an empty field.
class CsvWriter
{
public:
    explicit CsvWriter(QTextStream &out) : m_out(out) {}

    void writeRow(const QVariantList &values);
    static QString field(const QVariant &value);

private:
    QTextStream &m_out;
};
