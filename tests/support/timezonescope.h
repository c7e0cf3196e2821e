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
    // Zones whose rules have moved stored dates: São Paulo and Berlin with
    // summer time, Recife and Buenos Aires with odd histories, and UTC.
    static constexpr const char *testZones[] = {"America/Sao_Paulo", "America/Recife",
                                                "America/Buenos_Aires", "Europe/Berlin", "UTC"};

    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    QByteArray m_previous;
};
