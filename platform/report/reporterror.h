#pragma once

#include <QString>
#include <stdexcept>

namespace report {

// A failure of report output, such as a file that cannot be written.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace report
