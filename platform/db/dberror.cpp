/*
 * Builds the database layer's errors: the context becomes the base error's detail, the code stays
 * here.
 */
#include "db/dberror.h"

namespace db {

DbError::DbError(const QString &message, int code, const QString &context)
    : base::Error(message, context), m_code(code)
{}

DbError DbError::make(const QString &serverText, int code, const QString &context)
{
    return DbError(serverText, code, context);
}

} // namespace db
