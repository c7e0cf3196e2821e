/*
 * Runs server SQL through db::Query on a connection handle the caller supplies, and turns results
 * into text that tests can compare across back ends. The constructor sets up the database object
 * under a name of its own, and each call makes a fresh query on that name. Failures pass through
 * as exceptions, except in error, which returns their message.
 */
#include "serversql.h"

#include "db/query.h"

#include <QDateTime>
#include <QLocale>

#include <exception>

ServerSql::ServerSql(TestServer &server, void *handle)
{
    static int instances = 0;
    // The counter keeps the names apart ("ServerSql 1", "ServerSql 2"), since the queries are
    // given their connection by name alone.
    m_database.setDatabaseName(QStringLiteral("ServerSql %1").arg(++instances));
    m_database.setDriverName(server.serverBackEnd() == TestServer::BackEnd::Sqlite
                                 ? QStringLiteral("SQLITE")
                                 : QStringLiteral("POSTGRES"));
    m_database.setHandle(handle);
}

void ServerSql::run(const QString &serverSql)
{
    db::Query query(m_database.databaseName());
    query.setSqlText(serverSql);
    query.execSql();
}

QList<QStringList> ServerSql::rows(const QString &serverSql)
{
    db::Query query(m_database.databaseName());
    query.setSqlText(serverSql);
    query.open();
    QList<QStringList> out;
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList values;
        for (int c = 0; c < query.fieldCount(); ++c)
            values << text(query.value(row, c));
        out << values;
    }
    return out;
}

QString ServerSql::value(const QString &serverSql)
{
    const QList<QStringList> all = rows(serverSql);
    return all.isEmpty() ? QStringLiteral("none") : all.first().first();
}

QString ServerSql::error(const QString &serverSql)
{
    try {
        db::Query query(m_database.databaseName());
        query.setSqlText(serverSql);
        // Text that begins with SELECT, in either case and after blanks, is opened for rows; a
        // block or other statement is executed.
        if (serverSql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
            query.open();
        else
            query.execSql();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

QString ServerSql::text(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Integers go through double so that 2 and 2.0 both read "2"; whole numbers stay exact up
        // to 2^53.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}
