#pragma once

#include "db/dberror.h"

#include <QString>

struct sqlite3;

namespace db::sqlite {

// Turns SQLite's wording of the common faults into the server's, so that the
// error translation on the server side recognises them; other texts pass as
// they are. The code is the server's error number when the text carries one,
// SQLite's result code otherwise; the context is "SQLITE".
DbError sqliteError(const QString &text, int sqliteCode);

// The error of `sqliteCode` on `db`: a lock that did not come within the
// wait, and a file that is not a database or is damaged, are said in the
// user's language naming the database file; the rest as sqliteError() says
// them.
DbError sqliteError(sqlite3 *db, int sqliteCode);

// What is wrong with a database file before or while it is opened.
enum class FileFault
{
    Folder,
    NotARegularFile,
    Empty,
    CannotOpen,
    NotADatabase,
    Busy,
};

// The error for `fault` on `file`, in the user's language.
DbError fileError(const QString &file, FileFault fault);

} // namespace db::sqlite
