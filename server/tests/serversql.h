#pragma once

#include "db/database.h"
#include "tests/support/testserver.h"

#include <QList>
#include <QString>
#include <QStringList>

// Server SQL on one connection of a TestServer's database (its host handle
// or one from openConnection), with the rows as text that reads the same
// from either back end: NULL as "NULL", numbers in their shortest decimal
// form, date-times as "yyyy-MM-dd HH:mm:ss".
class ServerSql
{
public:
    ServerSql(TestServer &server, void *handle);
    explicit ServerSql(TestServer &server) : ServerSql(server, server.hostHandle()) {}

    // Runs a statement or a BEGIN ... END; block; throws on failure.
    void run(const QString &serverSql);
    QList<QStringList> rows(const QString &serverSql);
    // The first column of the first row; "none" without a row.
    QString value(const QString &serverSql);
    // The message of a statement that is to fail; empty when it succeeds.
    QString error(const QString &serverSql);

    // The value's text as rows() gives it.
    static QString text(const QVariant &value);

private:
    db::Database m_database;
};
