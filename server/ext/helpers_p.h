#pragma once

// Small helpers on SQL values and results used by the features of the extension.

#include "ext_p.h"

#include <QByteArray>
#include <QString>

namespace server::ext {

inline Value dup(sqlite3_value *v)
{
    return Value(sqlite3_value_dup(v));
}

void resultError(sqlite3_context *ctx, const QString &message);
void resultText(sqlite3_context *ctx, const QByteArray &utf8);

QByteArray valueBytes(sqlite3_value *v);
QString valueString(sqlite3_value *v);

// The value as the server turns it into text: a number as it writes numbers
// (18, not SQLite's 18.0; .5, not 0.5).
QString serverText(sqlite3_value *v);

inline bool isNumber(int type)
{
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

bool anyNull(int argc, sqlite3_value **argv);

// The server's current date and time as a day number: the machine's local wall
// clock, as it reads, in whole seconds. SUMARIO_SERVER_NOW ("yyyy-MM-dd
// HH:mm:ss", a wall-clock value) pins it.
double sysdate();

// Whether `text` matches the LIKE `pattern` (% and _, case-sensitive, no
// escape character), as like() sees it (like.cpp).
bool likeText(const QString &pattern, const QString &text);

} // namespace server::ext
