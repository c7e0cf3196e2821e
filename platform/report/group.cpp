/*
 * Creates a group's header and footer bands with it, so both exist from the start.
 */
#include "report/group.h"

namespace report {

Group::Group(const QString &name, const QString &breakField)
    : m_name(name), m_breakField(breakField),
      m_header(std::make_unique<Band>(Band::Type::GroupHeader)),
      m_footer(std::make_unique<Band>(Band::Type::GroupFooter))
{}

} // namespace report
