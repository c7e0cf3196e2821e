#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// The one error type of the database layer. It carries the server's message
// text, the server's error code (0 when none) and a short context (which
// component or statement failed). Build it through make(): no bound value marked
// secret and no role password ever reaches one of its texts.
class DbError : public std::runtime_error
{
public:
    static DbError make(const QString &serverText, int code = 0, const QString &context = {});

    QString message() const { return m_message; }
    int code() const { return m_code; }
    QString context() const { return m_context; }

private:
    DbError(const QString &message, int code, const QString &context);

    QString m_message;
    int m_code;
    QString m_context;
};

} // namespace db
