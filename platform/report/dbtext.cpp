/*
 * Turns the field's current value into text with the context's regional settings, or the current
 * ones where the context carries none.
 */
#include "report/dbtext.h"

#include "report/datapipeline.h"

namespace report {

QString DBText::text(const RenderContext &context) const
{
    const DataPipeline *source = m_pipeline ? m_pipeline : context.pipeline;
    if (!source)
        return {};
    return formatted(m_field.value(*source),
                     context.settings ? *context.settings : RegionalSettings::current());
}

} // namespace report
