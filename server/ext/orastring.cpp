/*
** Character functions of the server that SQLite has under the same name with
** another meaning. Positions and lengths count characters (code points).
**
**   LENGTH(x)               characters of x; a number counts as the server
**                           writes it (LENGTH(0.5) is 2, ".5"); NULL stays NULL
**   SUBSTR(s, p [, n])      from position p (0 counts as 1; negative counts from
**                           the end), n characters; NULL where nothing is left,
**                           n < 1 or p before the start
**   INSTR(s, t [, p [, k]]) position of the k-th t from position p (negative p
**                           searches backwards from the end); 0 when not found
**
** Positions and counts are numbers truncated to integers. An empty result is
** NULL, as the server has no empty strings.
*/
#include "ext_p.h"
#include "korva_ext_p.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <string>

namespace server::ext {

namespace {

void resultError(sqlite3_context *ctx, const char *message)
{
    sqlite3_result_error(ctx, message, -1);
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// The value as the server turns it into text.
std::u32string characters(sqlite3_value *v)
{
    QByteArray text;
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        text = QByteArray::number(sqlite3_value_int64(v));
    else if (sqlite3_value_type(v) == SQLITE_FLOAT)
        text = numberText(sqlite3_value_double(v));
    else
        text = QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                          sqlite3_value_bytes(v));
    return QString::fromUtf8(text).toStdU32String();
}

// A whole-number argument, truncated toward zero as the server does.
bool integerArgument(sqlite3_context *ctx, sqlite3_value *v, long long &out)
{
    const int type = sqlite3_value_numeric_type(v);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        resultError(ctx, "ORA-01722: invalid number");
        return false;
    }
    const double d = std::trunc(sqlite3_value_double(v));
    out = d > 4e18 ? 4000000000000000000LL : d < -4e18 ? -4000000000000000000LL : (long long)d;
    return true;
}

void resultCharacters(sqlite3_context *ctx, const std::u32string &text)
{
    if (text.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = QString::fromStdU32String(text).toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void lengthFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u32string text = characters(argv[0]);
    if (text.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, sqlite3_int64(text.size()));
}

void substrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u32string text = characters(argv[0]);
    const auto size = (long long)text.size();
    long long position = 0;
    if (!integerArgument(ctx, argv[1], position))
        return;
    long long count = size;
    if (argc == 3 && !integerArgument(ctx, argv[2], count))
        return;
    if (position == 0)
        position = 1;
    if (position < 0)
        position += size + 1;
    if (position < 1 || position > size || count < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    resultCharacters(ctx, text.substr(std::size_t(position - 1), std::size_t(count)));
}

void instrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u32string text = characters(argv[0]);
    const std::u32string sought = characters(argv[1]);
    long long position = 1;
    long long occurrence = 1;
    if (argc >= 3 && !integerArgument(ctx, argv[2], position))
        return;
    if (argc == 4 && !integerArgument(ctx, argv[3], occurrence))
        return;
    if (occurrence < 1) {
        resultError(ctx, "ORA-01428: argument is out of range (INSTR occurrence)");
        return;
    }
    const auto size = (long long)text.size();
    long long found = 0;
    if (position > 0) {
        std::size_t from = std::size_t(position - 1);
        for (long long k = 0; k < occurrence && from <= text.size(); ++k) {
            const std::size_t at = text.find(sought, from);
            if (at == std::u32string::npos) {
                found = 0;
                break;
            }
            found = (long long)at + 1;
            from = at + 1;
        }
    } else if (position < 0 && size + position >= 0) {
        // Backwards: the occurrence starts at or before the position counted from the end.
        long long from = size + position;
        for (long long k = 0; k < occurrence && from >= 0; ++k) {
            const std::size_t at = text.rfind(sought, std::size_t(from));
            if (at == std::u32string::npos) {
                found = 0;
                break;
            }
            found = (long long)at + 1;
            from = (long long)at - 1;
        }
    }
    sqlite3_result_int64(ctx, sqlite3_int64(found));
}

const Function kFunctions[] = {
    {"LENGTH", 1, kPure, lengthFunc}, {"SUBSTR", 2, kPure, substrFunc},
    {"SUBSTR", 3, kPure, substrFunc}, {"INSTR", 2, kPure, instrFunc},
    {"INSTR", 3, kPure, instrFunc},   {"INSTR", 4, kPure, instrFunc},
};

} // namespace

int registerString(sqlite3 *db, Session *, const char **failedName)
{
    return registerFunctions(db, kFunctions, nullptr, failedName);
}

} // namespace server::ext
