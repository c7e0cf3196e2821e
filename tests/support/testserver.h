#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

// A server database for one test: a fresh file in a temporary folder with the
// server schema (and optionally the small demo data), a role password, and a
// host connection on it with the server objects loaded, as a host holds one.
// Making one registers the SQLite back end with the server's set-up, as the
// programs do, so the test's databases can connect and adopt handles.
class TestServer
{
public:
    enum Content
    {
        SchemaOnly,
        SmallDemo
    };

    explicit TestServer(Content content = SchemaOnly);
    ~TestServer();

    QString file() const { return m_file; }
    QString rolePassword() const { return QStringLiteral("ROLEPASSWORD0123456789ABCDEFG"); }
    sqlite3 *hostHandle() const { return m_host; }

    // Runs plain SQLite SQL on the host connection (fixtures); throws on error.
    void exec(const QString &sqliteSql);
    // First column of the first row of plain SQLite SQL, as text.
    QString scalar(const QString &sqliteSql);
    // Opens another connection to the same file with the server loaded.
    sqlite3 *openConnection();

    // Writes a settings file for the library's data module and points
    // SUMARIO_CONFIG at it; the role password is `password` when given.
    QString writeSettings(const QString &password = {});

private:
    QTemporaryDir m_dir;
    QString m_file;
    sqlite3 *m_host = nullptr;
    QList<sqlite3 *> m_others;
};
