#pragma once

#include <QString>
#include <QVariant>

#include <sqlite3.h>

// A test connection with the server extension registered and, unless asked
// otherwise, the server schema created.
class ServerDb
{
public:
    explicit ServerDb(const QString &file = QStringLiteral(":memory:"), bool withSchema = true);
    ~ServerDb();
    ServerDb(const ServerDb &) = delete;
    ServerDb &operator=(const ServerDb &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Runs statements without results. Throws std::runtime_error on failure.
    void exec(const QString &sql);

    // Runs one statement and returns its rows, each value rendered with its
    // storage class ("NULL", "i:7", "r:1.5", "t:text"); a failure is returned
    // as a single row "error:<message>".
    QList<QStringList> rows(const QString &sql, const QVariantList &params = {});

    // The first column of the first row, rendered as above; "none" when no row.
    QString value(const QString &sql, const QVariantList &params = {});

private:
    sqlite3 *m_db = nullptr;
};
