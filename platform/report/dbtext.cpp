#include "report/dbtext.h"

#include "report/datapipeline.h"
#include "report/displayformat.h"

namespace report {

QString DBText::text(const RenderContext &context) const
{
    const DataPipeline *source = m_pipeline ? m_pipeline : context.pipeline;
    if (!source)
        return {};
    return DisplayFormat::format(source->value(m_dataField), displayFormat(),
                                 context.settings ? *context.settings
                                                  : RegionalSettings::current());
}

} // namespace report
