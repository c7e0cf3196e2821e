#pragma once

#include "db/database.h"

#include <QString>
#include <sqlite3.h>

// A connection opened as a host opens it: its own handle on the database file
// with the server's set-up, adopted by the database "Data_Base" through the
// SQLite back end (registered here) as this program's own, which helper
// threads may share. The database lets the handle go before it
// is closed here.
class HostConnection
{
public:
    explicit HostConnection(const QString &file);
    ~HostConnection();
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    sqlite3 *handle() const { return m_handle; }
    db::Database &database() { return m_database; }

private:
    sqlite3 *m_handle = nullptr;
    db::Database m_database;
};
