#include "server/connectionsetup.h"

#include "db/sqlite/sqlitedriver.h"
#include "server/server.h"

namespace server {

void setUpConnection(sqlite3 *db, const QStringList &params)
{
    registerServer(db);
    QString user;
    for (const QString &line : params) {
        if (line.section(QLatin1Char('='), 0, 0)
                .compare(QStringLiteral("USER NAME"), Qt::CaseInsensitive) == 0)
            user = line.section(QLatin1Char('='), 1);
    }
    if (!user.isEmpty())
        setSessionUser(db, user);
}

QStringList schemas()
{
    return {QStringLiteral("KORVA"), QStringLiteral("KORVA_FIS"), QStringLiteral("KORVA_MAT"),
            QStringLiteral("KORVA_PCP"), QStringLiteral("KORVA_VEN")};
}

void registerSqliteBackEnd()
{
    db::sqlite::registerDriver({&setUpConnection, schemas()});
}

} // namespace server
