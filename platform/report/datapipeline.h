#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>

namespace report {

// Rows that a report walks. A pipeline only moves over rows that its source
// already holds; it never opens, closes or reloads the source.
class DataPipeline
{
public:
    DataPipeline() = default;
    virtual ~DataPipeline();
    DataPipeline(const DataPipeline &) = delete;
    DataPipeline &operator=(const DataPipeline &) = delete;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString userName() const { return m_userName.isEmpty() ? m_name : m_userName; }
    void setUserName(const QString &name) { m_userName = name; }

    // A child report over a pipeline without rows prints nothing at all.
    bool skipWhenNoRecords() const { return m_skipWhenNoRecords; }
    void setSkipWhenNoRecords(bool skip) { m_skipWhenNoRecords = skip; }

    virtual QStringList fieldNames() const = 0;
    virtual int recordCount() const = 0;
    virtual int recNo() const = 0; // 0-based; -1 without rows
    virtual void setRecNo(int row) = 0;
    // NULL for an unknown field or a row out of range.
    virtual QVariant valueAt(int row, const QString &fieldName) const = 0;

    // Reading by position, for a field read on every row: fieldIndex() finds
    // a field by name (without regard to case; -1 when unknown) and
    // fieldValue() reads it. A position holds as long as fieldsVersion() stays
    // the same; the versions of all pipelines are distinct, so a pipeline
    // made where another was never repeats one. The defaults go through
    // fieldNames() and valueAt().
    virtual int fieldIndex(const QString &fieldName) const;
    virtual QVariant fieldValue(int row, int column) const;
    quint64 fieldsVersion() const { return m_fieldsVersion.load(std::memory_order_relaxed); }

    QVariant value(const QString &fieldName) const { return valueAt(recNo(), fieldName); }
    bool isEmpty() const { return recordCount() == 0; }
    void first();
    void next();
    bool eof() const;

protected:
    // Tells the readers of positions that the fields may have changed.
    void fieldsChanged();

private:
    static quint64 nextFieldsVersion();

    std::atomic<quint64> m_fieldsVersion{nextFieldsVersion()};
    QString m_name;
    QString m_userName;
    bool m_skipWhenNoRecords = true;
    bool m_pastEnd = false;
};

} // namespace report
