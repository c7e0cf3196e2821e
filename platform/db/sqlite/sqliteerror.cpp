/*
 * Builds the DbError for a failed SQLite call or an unusable database file. Given a handle, the
 * result code chooses the path: locks and unreadable files go to fileError(), which names the file
 * in the user's language, and the rest go with SQLite's own text to the text overload, which
 * rewords it as a server error. The errors are returned, not thrown, so a caller can build one
 * while the handle is still open, close the handle and throw last.
 */
#include "sqliteerror_p.h"

#include "base/nativepath.h"
#include "db/sqlite/sqlitedriver.h"
#include "db/sqlitedialect.h"
#include "i18n/langdispatcher.h"

#include <sqlite3.h>

namespace db::sqlite {

// Matches by prefix: a text is reworded only when it begins with SQLite's exact phrase, and the
// same phrase further inside is left alone.
DbError sqliteError(const QString &text, int sqliteCode)
{
    QString message = text;
    const QString noTable = QStringLiteral("no such table: ");
    const QString noFunction = QStringLiteral("no such function: ");
    const QString noColumn = QStringLiteral("no such column: ");
    // Table and function names are turned back from their SQLite spelling into the server's, so a
    // missing table reads KORVA_PCP.NAO_EXISTE. A column name stays as SQLite wrote it.
    if (message.startsWith(noTable))
        message = QStringLiteral("ORA-00942: table or view does not exist: ") +
                  SqliteDialect::unmangled(message.mid(noTable.size()));
    else if (message.startsWith(noColumn))
        message = QStringLiteral("ORA-00904: invalid identifier: ") + message.mid(noColumn.size());
    else if (message.startsWith(noFunction))
        message = QStringLiteral("ORA-00904: invalid identifier: ") +
                  SqliteDialect::unmangled(message.mid(noFunction.size()));

    // Read from the finished message, so a text that already arrived with an ORA- prefix gives its
    // number just as a reworded one does.
    int code = sqliteCode;
    if (message.startsWith(QStringLiteral("ORA-"))) {
        bool ok = false;
        // The five characters after "ORA-": "ORA-00942: ..." gives "00942", read in base ten as
        // 942. When they are not a number the conversion fails and SQLite's code stays.
        const int ora = message.mid(4, 5).toInt(&ok);
        if (ok)
            code = ora;
    }
    return DbError::make(message, code, QStringLiteral("SQLITE"));
}

DbError sqliteError(sqlite3 *db, int sqliteCode)
{
    // A lambda, so the name is looked up only in the branches that put it in the message. Without
    // a handle or a name it gives an empty string.
    const auto file = [db] {
        const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
        return name ? base::NativePath::decode(name) : QString();
    };
    // The low byte is the primary result code, so extended codes take the same branch:
    // SQLITE_BUSY_SNAPSHOT, 517, masks to 5, SQLITE_BUSY.
    switch (sqliteCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return fileError(file(), FileFault::Busy);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return fileError(file(), FileFault::NotADatabase);
    default:
        // sqlite3_errmsg() tells of the latest call on the handle, so this has to run before
        // another call on it replaces the text. Without a handle the generic text for the code is
        // used. The code is passed on unmasked.
        return sqliteError(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(sqliteCode)),
                           sqliteCode);
    }
}

DbError fileError(const QString &file, FileFault fault)
{
    using i18n::LangDispatcher;
    QString text;
    // Stays 0 for a folder, a special file and an empty file: openDatabaseFile() finds these
    // before it calls SQLite, so there is no result code to report.
    int code = 0;
    switch (fault) {
    case FileFault::Folder:
        text = LangDispatcher::pick(
            QStringLiteral(
                "O arquivo de banco de dados \"%1\" é uma pasta, não um banco de dados."),
            QStringLiteral("El archivo de base de datos \"%1\" es una carpeta, no una base de "
                           "datos."),
            QStringLiteral("The database file \"%1\" is a folder, not a database."));
        break;
    case FileFault::NotARegularFile:
        text = LangDispatcher::pick(
            QStringLiteral("O arquivo de banco de dados \"%1\" não é um arquivo comum (é um "
                           "dispositivo ou outro arquivo especial), não um banco de dados."),
            QStringLiteral("El archivo de base de datos \"%1\" no es un archivo común (es un "
                           "dispositivo u otro archivo especial), no una base de datos."),
            QStringLiteral("The database file \"%1\" is not a regular file (a device or another "
                           "special file), not a database."));
        break;
    case FileFault::Empty:
        text = LangDispatcher::pick(
            QStringLiteral("O arquivo de banco de dados \"%1\" está vazio (0 bytes), não é um "
                           "banco de dados."),
            QStringLiteral("El archivo de base de datos \"%1\" está vacío (0 bytes), no es una "
                           "base de datos."),
            QStringLiteral("The database file \"%1\" is empty (0 bytes), not a database."));
        break;
    case FileFault::CannotOpen:
        text = LangDispatcher::pick(
            QStringLiteral("Não foi possível abrir o arquivo de banco de dados \"%1\" para "
                           "leitura e gravação."),
            QStringLiteral("No se pudo abrir el archivo de base de datos \"%1\" para lectura y "
                           "escritura."),
            QStringLiteral("The database file \"%1\" cannot be opened for reading and writing."));
        code = SQLITE_CANTOPEN;
        break;
    case FileFault::NotADatabase:
        text = LangDispatcher::pick(
            QStringLiteral("O arquivo \"%1\" não é um banco de dados ou está danificado."),
            QStringLiteral("El archivo \"%1\" no es una base de datos o está dañado."),
            QStringLiteral("The file \"%1\" is not a database or is damaged."));
        code = SQLITE_NOTADB;
        break;
    case FileFault::Busy:
        // The server's number for a lock not obtained in time, so that the
        // error dialog's table says it in its words too.
        text = QStringLiteral("ORA-00054: ") +
               LangDispatcher::pick(
                   QStringLiteral("O banco de dados \"%1\" está em uso por outro usuário: o "
                                  "bloqueio não foi liberado após %2 segundos de espera. Tente "
                                  "novamente em instantes."),
                   QStringLiteral("La base de datos \"%1\" está en uso por otro usuario: el "
                                  "bloqueo no se liberó tras %2 segundos de espera. Inténtelo de "
                                  "nuevo en unos instantes."),
                   QStringLiteral("The database \"%1\" is in use by another user: its lock was "
                                  "not released after waiting %2 seconds. Try again in a "
                                  "moment."));
        // Both values go in with one arg() call, so a "%2" inside the file name is not taken for
        // the placeholder of the seconds. The wait is shown in whole seconds: 10000 ms gives 10.
        text = text.arg(base::NativePath::readable(file), QString::number(busyTimeoutMs / 1000));
        // Returns here because both placeholders are filled; the return below the switch fills
        // only "%1". The 54 must agree with the ORA-00054 in the text.
        return DbError::make(text, 54, QStringLiteral("SQLITE"));
    }
    return DbError::make(text.arg(base::NativePath::readable(file)), code,
                         QStringLiteral("SQLITE"));
}

} // namespace db::sqlite
