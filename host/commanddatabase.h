#pragma once

#include <QString>
#include <memory>

class HostConnection;
class TDataModule_Library;

// The database a command works on, named "Data_Base": a SQLite file opened as
// a host opens it (--db FILE), or else the database the settings name (SQLite
// or PostgreSQL), connected by the library's data module as the plug-in's is,
// with the role, the session and the company set after connecting.
class CommandDatabase
{
public:
    // With `file` empty the settings' database; throws UsageError starting
    // with `missing` when the settings name none, or name an unknown driver.
    CommandDatabase(const QString &file, const QString &missing);
    ~CommandDatabase();
    CommandDatabase(const CommandDatabase &) = delete;
    CommandDatabase &operator=(const CommandDatabase &) = delete;

private:
    std::unique_ptr<HostConnection> m_host;
    std::unique_ptr<TDataModule_Library> m_dataModule;
};
