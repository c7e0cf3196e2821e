#pragma once

#include "db/dberror.h"

#include <QString>

namespace db::sqlite {

// Turns SQLite's wording of the common faults into the server's, so that the
// error translation on the server side recognises them; other texts pass as
// they are. The code is the server's error number when the text carries one,
// SQLite's result code otherwise; the context is "SQLITE".
DbError sqliteError(const QString &text, int sqliteCode);

} // namespace db::sqlite
