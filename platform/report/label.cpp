/*
 * Prints the caption as it stands, whatever the render context holds.
 */
#include "report/label.h"

namespace report {

QString Label::text(const RenderContext &) const
{
    return m_caption;
}

} // namespace report
