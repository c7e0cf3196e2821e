#pragma once

#include "base/error.h"

#include <QString>

namespace db {

// The one error type of the database layer. It carries the server's message
// text, the server's error code (0 when none) and a short context (which
// component or statement failed), the error's technical detail. Build it
// through make(): no bound value marked secret and no role password ever
// reaches one of its texts.
class DbError : public base::Error
{
public:
    static DbError make(const QString &serverText, int code = 0, const QString &context = {});

    // message() is the server's text as the server gave it.
    int code() const { return m_code; }
    QString context() const { return detail(); }

private:
    DbError(const QString &message, int code, const QString &context);

    int m_code;
};

} // namespace db
