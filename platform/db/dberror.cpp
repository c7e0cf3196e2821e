#include "dberror.h"

namespace db {

namespace {

QString composeWhat(const QString &message, const QString &context)
{
    if (context.isEmpty())
        return message;
    return message + QStringLiteral("\n[") + context + QLatin1Char(']');
}

} // namespace

DbError::DbError(const QString &message, int code, const QString &context)
    : std::runtime_error(composeWhat(message, context).toStdString()), m_message(message),
      m_code(code), m_context(context)
{}

DbError DbError::make(const QString &serverText, int code, const QString &context)
{
    return DbError(serverText, code, context);
}

} // namespace db
