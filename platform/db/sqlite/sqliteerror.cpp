#include "sqliteerror_p.h"

#include "db/sqlitedialect.h"

namespace db::sqlite {

DbError sqliteError(const QString &text, int sqliteCode)
{
    QString message = text;
    const QString noTable = QStringLiteral("no such table: ");
    const QString noFunction = QStringLiteral("no such function: ");
    const QString noColumn = QStringLiteral("no such column: ");
    if (message.startsWith(noTable))
        message = QStringLiteral("ORA-00942: table or view does not exist: ") +
                  SqliteDialect::unmangled(message.mid(noTable.size()));
    else if (message.startsWith(noColumn))
        message = QStringLiteral("ORA-00904: invalid identifier: ") + message.mid(noColumn.size());
    else if (message.startsWith(noFunction))
        message = QStringLiteral("ORA-00904: invalid identifier: ") +
                  SqliteDialect::unmangled(message.mid(noFunction.size()));

    int code = sqliteCode;
    if (message.startsWith(QStringLiteral("ORA-"))) {
        bool ok = false;
        const int ora = message.mid(4, 5).toInt(&ok);
        if (ok)
            code = ora;
    }
    return DbError::make(message, code, QStringLiteral("SQLITE"));
}

} // namespace db::sqlite
