/*
 * Classifies result columns by value kind; a ColumnInfo starts as Unknown.
 */
#pragma once

namespace db {

enum class FieldType
{
    Unknown,
    String,
    Float,
    Integer,
    DateTime
};

const char *fieldTypeName(FieldType type);

} // namespace db
