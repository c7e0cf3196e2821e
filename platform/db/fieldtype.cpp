/*
 * Maps each FieldType to a fixed lower-case name; Unknown and values outside the enumeration come
 * out as "unknown".
 */
#include "db/fieldtype.h"

namespace db {

const char *fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return "string";
    case FieldType::Float:
        return "float";
    case FieldType::Integer:
        return "integer";
    case FieldType::DateTime:
        return "datetime";
    case FieldType::Unknown:
        break;
    }
    return "unknown";
}

} // namespace db
