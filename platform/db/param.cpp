/*
 * Stores or drops a parameter's value; binding keeps the secret mark, while clearing removes it.
 */
#include "db/param.h"

namespace db {

void Param::set(FieldType type, const QVariant &value)
{
    m_type = type;
    m_value = value;
    m_bound = true;
}

void Param::clear()
{
    m_type = FieldType::Unknown;
    m_value = QVariant();
    m_bound = false;
    m_secret = false;
}

} // namespace db
