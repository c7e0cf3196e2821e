/*
** Built-ins of the server's dialect whose SQLite namesakes are missing or
** mean something else.
**
**   NVL(a, b)                    a, or b where a is NULL
**   DECODE(x, s1, r1, ..., [d])  r of the first s equal to x (NULL matches NULL;
**                                numbers compare by value, text exactly, text
**                                against a number by its numeric value), else d
**                                or NULL; fewer than three arguments fail with
**                                "ORA-00938: not enough arguments for function
**                                DECODE"
**   TRUNC(x [, fmt|digits])      toward zero: a day number to its midnight;
**                                'DD', 'DDD' or 'J' likewise; digits: decimals
**                                kept, on the decimal x stands for (negative: tens,
**                                hundreds...). Text that is no number fails with
**                                "ORA-01722: invalid number", another format
**                                with "ORA-01821: date format not recognized"
**   UPPER(s), LOWER(s)           Unicode case mapping ('ação' -> 'AÇÃO')
**   ORA_CONCAT(a, b, ...)        the || operator: NULLs skipped, numbers written
**                                as the server writes them, '' becomes NULL
**   TO_CHAR(x)                   a number as the server writes it, text as it is
**   TO_CHAR(date, mask)          a day number in the mask's terms YYYY, MM, DD,
**                                HH24, MI and SS; the rest of the mask is copied
**   ORA_SYSDATE()                SYSDATE: local date-time now as a day number;
**                                the environment variable SUMARIO_SERVER_NOW
**                                ("yyyy-MM-dd HH:mm:ss") pins it
**   RAISE_APPLICATION_ERROR(n, text)  fails with "ORA<n>: text" (n is negative,
**                                so "ORA-20001: text"); n outside -20999..-20000
**                                fails with ORA-21000
**
** A NULL argument gives NULL except in NVL, DECODE and ORA_CONCAT.
*/
#include "ext_p.h"
#include "helpers_p.h"
#include "korva_ext_p.h"

#include "db/daynumber.h"
#include "numeric/decimal.h"

#include <QDateTime>
#include <QString>

#include <cmath>
#include <optional>
#include <utility>

namespace server::ext {

namespace {

void nvlFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// Equality as DECODE sees it: NULL matches NULL, numbers by value, text and
// blobs byte for byte, and text against a number by the text's numeric value.
bool decodeEquals(sqlite3_value *a, sqlite3_value *b)
{
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return ta == tb;
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    if (isNumber(ta) && isNumber(tb))
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    if (isNumber(ta) != isNumber(tb)) {
        bool ok = false;
        const double textNumber = valueBytes(isNumber(ta) ? b : a).trimmed().toDouble(&ok);
        return ok && textNumber == sqlite3_value_double(isNumber(ta) ? a : b);
    }
    return valueBytes(a) == valueBytes(b);
}

void decodeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function DECODE"));
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

// x truncated to `digits` decimals (negative: to tens, hundreds...), on the
// decimal that x stands for, so 1.15 keeps 1.1 and not 1.14999...
double truncDigits(double x, int digits)
{
    const std::optional<numeric::Decimal> value = numeric::Decimal::fromDouble(x);
    if (!value)
        return x;
    const std::optional<numeric::Decimal> truncated = value->truncated(digits);
    return truncated ? truncated->toDouble() : x;
}

void truncFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (!isNumber(type)) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
    int digits = 0;
    if (argc == 2) {
        if (isNumber(sqlite3_value_numeric_type(argv[1]))) {
            digits = sqlite3_value_int(argv[1]);
        } else {
            const QByteArray format = valueBytes(argv[1]).trimmed().toUpper();
            if (format != "DD" && format != "DDD" && format != "J") {
                resultError(ctx, QStringLiteral("ORA-01821: date format not recognized"));
                return;
            }
        }
    }
    if (type == SQLITE_INTEGER && digits >= 0) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    sqlite3_result_double(ctx, digits == 0 ? std::trunc(x) : truncDigits(x, digits));
}

void upperFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, serverText(argv[0]).toUpper().toUtf8());
}

void lowerFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, serverText(argv[0]).toLower().toUtf8());
}

// A number value as the server writes it in text (see numberText).
QByteArray valueNumberText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QByteArray::number(sqlite3_value_int64(v));
    return numberText(sqlite3_value_double(v));
}

void concatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL)
            continue;
        out += isNumber(type) ? valueNumberText(argv[i]) : valueBytes(argv[i]);
    }
    if (out.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, out);
}

// TO_CHAR(x): a number as the server writes it, text as it is.
// TO_CHAR(date, 'mask'): a DATE (day number) in the mask's terms: YYYY, MM,
// DD, HH24, MI and SS; anything else in the mask is copied. The lookup dialogs
// compare date columns through it, as the server compares dates in text.
void toCharFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1 || !isNumber(type)) {
        resultText(ctx, isNumber(type) ? valueNumberText(argv[0]) : valueBytes(argv[0]));
        return;
    }
    const QDateTime at = db::fromDayNumber(sqlite3_value_double(argv[0]));
    const QString mask = valueString(argv[1]).toUpper();
    const std::pair<QString, QString> tokens[] = {{QStringLiteral("YYYY"), QStringLiteral("yyyy")},
                                                  {QStringLiteral("HH24"), QStringLiteral("HH")},
                                                  {QStringLiteral("MM"), QStringLiteral("MM")},
                                                  {QStringLiteral("DD"), QStringLiteral("dd")},
                                                  {QStringLiteral("MI"), QStringLiteral("mm")},
                                                  {QStringLiteral("SS"), QStringLiteral("ss")}};
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        bool matched = false;
        for (const auto &[token, qtFormat] : tokens) {
            if (mask.mid(i, token.size()) == token) {
                out += at.toString(qtFormat);
                i += token.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += mask[i++];
    }
    resultText(ctx, out.toUtf8());
}

void sysdateFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, sysdate());
}

void raiseApplicationErrorFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const sqlite3_int64 code = sqlite3_value_int64(argv[0]);
    if (code < -20999 || code > -20000) {
        resultError(ctx, QStringLiteral("ORA-21000: error number argument to "
                                        "raise_application_error of %1 is out of range")
                             .arg(code));
        return;
    }
    resultError(ctx, QStringLiteral("ORA%1: %2").arg(code).arg(valueString(argv[1])));
}

const Function kFunctions[] = {
    {"NVL", 2, kPure, nvlFunc},
    {"DECODE", -1, kPure, decodeFunc},
    {"TRUNC", 1, kPure, truncFunc},
    {"TRUNC", 2, kPure, truncFunc},
    {"UPPER", 1, kPure, upperFunc},
    {"LOWER", 1, kPure, lowerFunc},
    {"ORA_CONCAT", -1, kPure, concatFunc},
    {"TO_CHAR", 1, kPure, toCharFunc},
    {"TO_CHAR", 2, kPure, toCharFunc},
    {"ORA_SYSDATE", 0, 0, sysdateFunc},
    {"RAISE_APPLICATION_ERROR", 2, 0, raiseApplicationErrorFunc},
};

} // namespace

int registerBuiltins(sqlite3 *db, Session *state, const char **failedName)
{
    return registerFunctions(db, kFunctions, state, failedName);
}

} // namespace server::ext
