#include "report/datapipeline.h"

namespace report {

DataPipeline::~DataPipeline() = default;

void DataPipeline::first()
{
    m_pastEnd = false;
    if (recordCount() > 0)
        setRecNo(0);
}

void DataPipeline::next()
{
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
