#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace base {

// The base of the library's own errors. It carries two texts:
//   message()  what the user reads, in the language the user interface had
//              when the error was made (the thrower picks the text);
//   detail()   the technical detail for the error dialog's technical part and
//              for logs (which component or statement failed, the cause the
//              operating system or a library gave); may be empty.
// what() is the message followed, when there is a detail, by the detail in
// brackets on a line of its own. Neither text ever holds a secret: a thrower
// never puts a password or a value marked secret into either of them.
//
// Each layer derives its own type (db::DbError, report::ReportError,
// xlsx::Error, app::FormError), so a handler can tell them apart and still
// treat them all alike through this class.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, const QString &detail = {});

    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    // what() as text: the message, then "[detail]" on its own line.
    QString text() const;

    // message() of an Error, what() of any other exception.
    static QString messageOf(const std::exception &error);
    // text() of an Error, what() of any other exception.
    static QString textOf(const std::exception &error);

private:
    QString m_message;
    QString m_detail;
};

} // namespace base
