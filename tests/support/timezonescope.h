#pragma once

#include <QByteArray>
#include <ctime>

// Runs the enclosing scope in the time zone `zone` (an IANA name) and gives
// the process back the zone it had, unset included.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const QByteArray &zone) : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previous);
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    QByteArray m_previous;
};
