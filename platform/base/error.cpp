/*
 * Joins message and detail in one helper, so what() and text() agree, and lets a handler get
 * either text from any standard exception.
 */
#include "base/error.h"

namespace base {

namespace {

QString compose(const QString &message, const QString &detail)
{
    if (detail.isEmpty())
        return message;
    return message + QStringLiteral("\n[") + detail + QLatin1Char(']');
}

} // namespace

Error::Error(const QString &message, const QString &detail)
    : std::runtime_error(compose(message, detail).toStdString()), m_message(message),
      m_detail(detail)
{}

QString Error::text() const
{
    return compose(m_message, m_detail);
}

QString Error::messageOf(const std::exception &error)
{
    // The dynamic type decides, so an Error caught as std::exception still gives its message
    // without the detail that what() carries.
    if (const auto *known = dynamic_cast<const Error *>(&error))
        return known->message();
    return QString::fromUtf8(error.what());
}

QString Error::textOf(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const Error *>(&error))
        return known->text();
    return QString::fromUtf8(error.what());
}

} // namespace base
