/*
 * Supplies the parts that pipelines share: versions for field positions, default reading by
 * position, and a cursor walk of first(), eof() and next().
 */
#include "report/datapipeline.h"

namespace report {

DataPipeline::~DataPipeline() = default;

quint64 DataPipeline::nextFieldsVersion()
{
    static std::atomic<quint64> last{0};
    // fetch_add() returns the old value, so versions start at 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void DataPipeline::fieldsChanged()
{
    m_fieldsVersion.store(nextFieldsVersion(), std::memory_order_relaxed);
}

int DataPipeline::fieldIndex(const QString &fieldName) const
{
    const QStringList names = fieldNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant DataPipeline::fieldValue(int row, int column) const
{
    const QStringList names = fieldNames();
    if (column < 0 || column >= names.size())
        return {};
    return valueAt(row, names.at(column));
}

void DataPipeline::first()
{
    m_pastEnd = false;
    if (recordCount() > 0)
        setRecNo(0);
}

void DataPipeline::next()
{
    // On the last row the cursor stays where it is and only the flag changes, so eof() turns true
    // while that row can still be read.
    if (recNo() + 1 < recordCount())
        setRecNo(recNo() + 1);
    else
        m_pastEnd = true;
}

bool DataPipeline::eof() const
{
    return m_pastEnd || recordCount() == 0;
}

} // namespace report
