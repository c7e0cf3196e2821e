/*
 * Prepares a SQLite handle to answer as the server. Both openServerDatabase and the callback given
 * to the database layer first check for the server's tables, then register the server objects and
 * set the session user, so a foreign database is refused before anything is registered on it.
 */
#include "server/connectionsetup.h"

#include "db/dberror.h"
#include "db/sqlite/sqlitedriver.h"
#include "i18n/langdispatcher.h"
#include "server/server.h"

#include <sqlite3.h>

namespace server {

void setUpConnection(sqlite3 *db, const QStringList &params)
{
    registerServer(db);
    QString user;
    for (const QString &line : params) {
        // The name is matched in any case, and the value keeps later equals signs: "user name=a=b"
        // gives "a=b". The last matching line wins, even when its value is empty.
        if (line.section(QLatin1Char('='), 0, 0)
                .compare(QStringLiteral("USER NAME"), Qt::CaseInsensitive) == 0)
            user = line.section(QLatin1Char('='), 1);
    }
    if (!user.isEmpty())
        setSessionUser(db, user);
}

void checkServerDatabase(sqlite3 *db, const QString &file)
{
    // Tables every database of the server has, whatever its plant.
    static const char *const query =
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
        "('KORVA__ERRO_MENSAGEM', 'KORVA__ROLE_SENHA', 'KORVA_FIS__EMPRESA')";
    sqlite3_stmt *stmt = nullptr;
    // Stays -1 when the statement cannot be prepared or run, so an unreadable file is refused just
    // like one lacking a table.
    int found = -1;
    if (sqlite3_prepare_v2(db, query, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        found = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    // Must equal the number of names in the query's list.
    if (found == 3)
        return;
    throw db::DbError::make(
        i18n::LangDispatcher::pick(
            QStringLiteral("O arquivo \"%1\" é um banco de dados de outro programa: não tem as "
                           "tabelas do servidor."),
            QStringLiteral("El archivo \"%1\" es una base de datos de otro programa: no tiene "
                           "las tablas del servidor."),
            QStringLiteral("The file \"%1\" is a database of another program: it lacks the "
                           "server's tables."))
            .arg(file),
        0, QStringLiteral("SQLITE"));
}

sqlite3 *openServerDatabase(const QString &file, const QStringList &params)
{
    sqlite3 *db = db::sqlite::openDatabaseFile(file);
    try {
        checkServerDatabase(db, file);
        setUpConnection(db, params);
    } catch (...) {
        // Until the return the handle belongs to this function, so any failure closes it before
        // the same exception goes on; afterwards the caller owns it.
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

QStringList schemas()
{
    return {QStringLiteral("KORVA"), QStringLiteral("KORVA_FIS"), QStringLiteral("KORVA_MAT"),
            QStringLiteral("KORVA_PCP"), QStringLiteral("KORVA_VEN")};
}

void registerSqliteBackEnd()
{
    db::sqlite::registerDriver({[](sqlite3 *db, const QStringList &params) {
                                    // Needed only for the refusal message; a null name becomes an
                                    // empty one.
                                    const char *file = sqlite3_db_filename(db, "main");
                                    checkServerDatabase(db, QString::fromUtf8(file ? file : ""));
                                    setUpConnection(db, params);
                                },
                                schemas()});
}

} // namespace server
