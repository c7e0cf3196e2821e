/*
 * Moves text between SQLite values and Qt strings for the SQL functions, and gives them the
 * current time as a day number.
 */
#include "helpers_p.h"

#include "db/daynumber.h"
#include "korva_ext_p.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace server::ext {

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

void resultText(sqlite3_context *ctx, const QByteArray &utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, as callers pass temporaries.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QByteArray valueBytes(sqlite3_value *v)
{
    // The text is fetched before its length: this call may convert the value to UTF-8, and
    // sqlite3_value_bytes() then measures that form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QByteArray(text, sqlite3_value_bytes(v));
}

QString valueString(sqlite3_value *v)
{
    return QString::fromUtf8(valueBytes(v));
}

QString serverText(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    // Integers need no special case, as SQLite's text for them has no fraction.
    if (type == SQLITE_FLOAT)
        return QString::fromLatin1(numberText(sqlite3_value_double(v)));
    return valueString(v);
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

double sysdate()
{
    const QString pinned = qEnvironmentVariable("SUMARIO_SERVER_NOW");
    if (!pinned.isEmpty()) {
        const QDate date = QDate::fromString(pinned.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(pinned.mid(11), QStringLiteral("HH:mm:ss"));
        // A pin failing any check is ignored and the machine's clock used.
        if (date.isValid() && time.isValid() && pinned.size() == 19)
            return db::toDayNumber(date, time);
    }
    // Read once, so date and time agree across midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return db::toDayNumber(now.date(),
                           QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

} // namespace server::ext
