/*
 * Opens an SQLite connection for tests, registers the server extension on it and returns query
 * results as text. rows binds the parameters, steps the statement and renders each value; value
 * takes its answer from rows. These two report SQL errors as text to compare, while the
 * constructor and exec throw.
 */
#include "serverdb.h"

#include "server/server.h"

#include <stdexcept>

namespace {

QString render(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return QStringLiteral("NULL");
    case SQLITE_INTEGER:
        return QStringLiteral("i:") + QString::number(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives r:0.3. A real 1.0 gives
        // r:1, still distinct from the integer's i:1.
        return QStringLiteral("r:") + QString::number(sqlite3_column_double(stmt, column), 'g', 15);
    default:
        return QStringLiteral("t:") +
               QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

void bind(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    // Tested before the types, so that an empty QVariant reaches SQL as NULL and not as the empty
    // text of the last branch.
    if (v.isNull()) {
        sqlite3_bind_null(stmt, index);
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_bind_double(stmt, index, v.toDouble());
    } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        sqlite3_bind_int64(stmt, index, v.toLongLong());
    } else {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

} // namespace

ServerDb::ServerDb(const QString &file, bool withSchema)
{
    if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    server::registerServer(m_db);
    if (withSchema)
        server::createSchema(m_db);
}

ServerDb::~ServerDb()
{
    sqlite3_close(m_db);
}

void ServerDb::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

QList<QStringList> ServerDb::rows(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {{QStringLiteral("error:") + QString::fromUtf8(sqlite3_errmsg(m_db))}};
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < params.size(); ++i)
        bind(stmt, i + 1, params.at(i));
    QList<QStringList> result;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row << render(stmt, c);
        result << row;
    }
    // A failure midway discards the rows already read, so the caller gets either the full result
    // or the one error row.
    if (rc != SQLITE_DONE)
        result = {{QStringLiteral("error:") + QString::fromUtf8(sqlite3_errmsg(m_db))}};
    sqlite3_finalize(stmt);
    return result;
}

QString ServerDb::value(const QString &sql, const QVariantList &params)
{
    const QList<QStringList> result = rows(sql, params);
    // A failure is a row here too, so its error text is returned; "none" means success without
    // rows.
    return result.isEmpty() ? QStringLiteral("none") : result.first().first();
}
