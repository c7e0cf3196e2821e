/*
** korva_ext: the server objects of the KORVA schemas (KORVA, KORVA_FIS, KORVA_MAT,
** KORVA_PCP, KORVA_VEN) for SQLite, so that the report library's SQL, translated
** to SQLite as DIALECT.md describes, runs against a local database file.
**
** What a connection gets from sqlite3_korvaext_init():
**
**   Built-ins of the server's dialect
**     NVL(a, b)                    a, or b where a is NULL
**     DECODE(x, s1, r1, ..., [d])  r of the first s equal to x (NULL matches NULL;
**                                  numbers compare by value, text exactly), else d
**     TRUNC(x [, fmt|digits])      toward zero: a day number to its midnight;
**                                  'DD', 'DDD' or 'J' likewise; digits: decimals kept
**     UPPER(s), LOWER(s)           Unicode case mapping ('ação' -> 'AÇÃO')
**     like(p, s [, esc])           LIKE with % and _, case-sensitive
**     ORA_CONCAT(a, b, ...)        the || operator: NULLs skipped, numbers written
**                                  as the server writes them, '' becomes NULL
**     ORA_SYSDATE()                local date-time now as a day number; the
**                                  environment variable SUMARIO_SERVER_NOW
**                                  ("yyyy-MM-dd HH:mm:ss") pins it
**     ORA_USER(), ORA_SET_USER(u)  the session user (default 'KORVA')
**     ORA_SET_ROLE(role, pw)       SET ROLE ... IDENTIFIED BY, checked against
**                                  the salted hash in KORVA__ROLE_SENHA
**     RAISE_APPLICATION_ERROR(n, text)  fails with "ORA-<n>: text"
**     ORA_ADD, ORA_SUB, ORA_MUL, ORA_DIV, ORA_SUM, ORA_AVG, ROUND, MOD
**                                  NUMBER arithmetic, exact in decimal (oranumber.cpp)
**     LENGTH, SUBSTR, INSTR        the server's character functions (orastring.cpp)
**
**   Session objects
**     temp.KORVA__KORVA_SESSION    the connection's own session parameter rows
**     KORVA__SET_NLS_PARAMETERS()  session set-up; nothing to adjust here
**     KORVA__PKG_KORVA__SET_EMPRESA(code), KORVA__PKG_KORVA__GET_EMPRESA()
**                                  the session's company; NULL until set
**     KORVA__PKG_ERRO__MENSAGEM_ERRO(text)  error text -> message for the user
**
**   Accounting posting
**     KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(empresa, documento)
**     KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()
**     KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()
**
**   Inventory report routines
**     KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(inventario, modo)  (table)
**     KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(produto, data, almoxarifado)
**     KORVA_MAT__CUSTO_MEDIO(material, data, empresa)
**     KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(tabela, produto, data)
**     KORVA_MAT__F_VALOR_ULTIMA_ENTRADA(material, data, empresa, almoxarifado)
**
** Procedures are functions that return NULL, called as SELECT proc(args).
** The tables the routines read are created by server::createSchema().
**
** Loading: in the sqlite3 shell, ".load ./libkorva_ext"; from a program,
** sqlite3_load_extension(db, "libkorva_ext", 0, &err) once loading is enabled.
** Linked statically (library korva_server, built with SQLITE_CORE), call
** sqlite3_korvaext_init(db, &err, 0) or server::registerServer(db) on each
** connection. All state is per connection and freed when it closes.
**
** Routines that read tables prepare their statement on each call. A statement
** kept prepared beyond the call would keep the connection from closing:
** sqlite3_close() refuses while statements exist and sqlite3_close_v2() waits for
** them, and SQLite has no hook at close time that could finalize them first.
*/
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "daynumber.h"
#include "korva_ext.h"
#include "korva_ext_p.h"
#include "oranumber_p.h"
#include "orastring_p.h"

#include "decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Small RAII helpers

struct ValueFree
{
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
using Value = std::unique_ptr<sqlite3_value, ValueFree>;

Value dup(sqlite3_value *v)
{
    return Value(sqlite3_value_dup(v));
}

// A statement prepared for one call and finalized when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

void resultText(sqlite3_context *ctx, const QByteArray &utf8)
{
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QByteArray valueBytes(sqlite3_value *v)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QByteArray(text, sqlite3_value_bytes(v));
}

QString valueString(sqlite3_value *v)
{
    return QString::fromUtf8(valueBytes(v));
}

// The value as the server turns it into text: a number as it writes numbers
// (18, not SQLite's 18.0; .5, not 0.5).
QString serverText(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_FLOAT)
        return QString::fromLatin1(server::detail::numberText(sqlite3_value_double(v)));
    return valueString(v);
}

bool isNumber(int type)
{
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// The server's current date and time as a day number: the machine's local wall
// clock, as it reads, in whole seconds. SUMARIO_SERVER_NOW ("yyyy-MM-dd
// HH:mm:ss", a wall-clock value) pins it.
double sysdate()
{
    const QString pinned = qEnvironmentVariable("SUMARIO_SERVER_NOW");
    if (!pinned.isEmpty()) {
        const QDate date = QDate::fromString(pinned.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(pinned.mid(11), QStringLiteral("HH:mm:ss"));
        if (date.isValid() && time.isValid() && pinned.size() == 19)
            return db::toDayNumber(date, time);
    }
    const QDateTime now = QDateTime::currentDateTime();
    return db::toDayNumber(now.date(), QTime(now.time().hour(), now.time().minute(),
                                             now.time().second()));
}

// ---------------------------------------------------------------------------
// Per-connection state, the user data of every function. Owned by the
// internal function KORVA__SESSION_STATE, whose destroy callback frees it when
// the connection closes (or when the extension is registered again).

using InconsistencyRow = std::array<Value, 6>; // CODIGO_EMPRESA .. DESCRICAO_ERRO

struct Session
{
    QByteArray user = "KORVA";
    QByteArray role;
    std::optional<double> empresa; // unset until SET_EMPRESA
    bool nlsSet = false;
    std::vector<InconsistencyRow> pendingInconsistencies;
};

Session *session(sqlite3_context *ctx)
{
    return static_cast<Session *>(sqlite3_user_data(ctx));
}

void destroySession(void *p)
{
    delete static_cast<Session *>(p);
}

void sessionStateFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_null(ctx);
}

// ---------------------------------------------------------------------------
// LIKE, case-sensitive, over Unicode code points

struct LikeToken
{
    enum Kind
    {
        Char,
        One,
        Many
    } kind;
    char32_t ch;
};

// Tokenizes a pattern; returns false where the escape character ends it.
bool likeTokens(const std::u32string &pattern, std::optional<char32_t> escape,
                std::vector<LikeToken> &tokens)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char32_t c = pattern[i];
        if (escape && c == *escape) {
            if (++i == pattern.size())
                return false;
            tokens.push_back({LikeToken::Char, pattern[i]});
        } else if (c == U'%') {
            if (tokens.empty() || tokens.back().kind != LikeToken::Many)
                tokens.push_back({LikeToken::Many, 0});
        } else if (c == U'_') {
            tokens.push_back({LikeToken::One, 0});
        } else {
            tokens.push_back({LikeToken::Char, c});
        }
    }
    return true;
}

// Greedy match that backtracks only to the last '%': linear in practice.
bool likeMatch(const std::vector<LikeToken> &tokens, const std::u32string &text)
{
    std::size_t t = 0, s = 0;
    std::size_t starToken = std::u32string::npos, starText = 0;
    while (s < text.size()) {
        if (t < tokens.size() && (tokens[t].kind == LikeToken::One ||
                                  (tokens[t].kind == LikeToken::Char && tokens[t].ch == text[s]))) {
            ++t;
            ++s;
        } else if (t < tokens.size() && tokens[t].kind == LikeToken::Many) {
            starToken = t++;
            starText = s;
        } else if (starToken != std::u32string::npos) {
            t = starToken + 1;
            s = ++starText;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == LikeToken::Many)
        ++t;
    return t == tokens.size();
}

std::u32string toU32(const QString &s)
{
    const QList<uint> ucs4 = s.toUcs4();
    return std::u32string(ucs4.cbegin(), ucs4.cend());
}

bool likeText(const QString &pattern, const QString &text)
{
    std::vector<LikeToken> tokens;
    likeTokens(toU32(pattern), std::nullopt, tokens);
    return likeMatch(tokens, toU32(text));
}

void likeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::optional<char32_t> escape;
    if (argc == 3) {
        const std::u32string esc = toU32(valueString(argv[2]));
        if (esc.size() != 1) {
            resultError(ctx, QStringLiteral("ORA-01425: escape character must be character "
                                            "string of length 1"));
            return;
        }
        escape = esc.front();
    }
    std::vector<LikeToken> tokens;
    if (!likeTokens(toU32(serverText(argv[0])), escape, tokens)) {
        resultError(ctx, QStringLiteral("ORA-01424: missing or illegal character following "
                                        "the escape character"));
        return;
    }
    sqlite3_result_int(ctx, likeMatch(tokens, toU32(serverText(argv[1]))) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Dialect built-ins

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

// A number as the server writes it in text (see detail::numberText).
QByteArray numberText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QByteArray::number(sqlite3_value_int64(v));
    return server::detail::numberText(sqlite3_value_double(v));
}

void concatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL)
            continue;
        out += isNumber(type) ? numberText(argv[i]) : valueBytes(argv[i]);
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
        resultText(ctx, isNumber(type) ? numberText(argv[0]) : valueBytes(argv[0]));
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

void userFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, session(ctx)->user);
}

// User names are kept in capitals, as the server keeps unquoted names.
void setUserFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        resultError(ctx, QStringLiteral("ORA-01005: null user name given"));
        return;
    }
    session(ctx)->user = valueString(argv[0]).trimmed().toUpper().toUtf8();
    sqlite3_result_null(ctx);
}

// SET ROLE role IDENTIFIED BY password. An unknown role and a wrong password
// give the same error, which names the role and never the password.
void setRoleFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QByteArray role = sqlite3_value_type(argv[0]) == SQLITE_NULL
                                ? QByteArray()
                                : valueString(argv[0]).trimmed().toUpper().toUtf8();
    bool granted = false;
    if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        Statement st(sqlite3_context_db_handle(ctx),
                     "SELECT SALT, HASH FROM KORVA__ROLE_SENHA WHERE ROLE_NAME = ?1");
        if (st.ok()) {
            sqlite3_bind_text(st.get(), 1, role.constData(), int(role.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st.get()) == SQLITE_ROW) {
                const QByteArray salt(
                    reinterpret_cast<const char *>(sqlite3_column_blob(st.get(), 0)),
                    sqlite3_column_bytes(st.get(), 0));
                const QByteArray stored(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)),
                    sqlite3_column_bytes(st.get(), 1));
                const QByteArray given =
                    server::detail::rolePasswordHash(salt, valueBytes(argv[1]));
                granted = !stored.isEmpty() && given == stored.toLower();
            }
        }
    }
    if (!granted) {
        resultError(ctx, QStringLiteral("ORA-01979: missing or invalid password for role '%1'")
                             .arg(QString::fromUtf8(role)));
        return;
    }
    session(ctx)->role = role;
    sqlite3_result_null(ctx);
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

// ---------------------------------------------------------------------------
// KORVA.SET_NLS_PARAMETERS and KORVA.PKG_KORVA

// The session's language settings: dates already travel as day numbers and
// numbers as numbers here, so there is nothing to change; the call is recorded.
void setNlsParametersFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    session(ctx)->nlsSet = true;
    sqlite3_result_null(ctx);
}

void setEmpresaFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type != SQLITE_NULL && !isNumber(type)) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
    Session *s = session(ctx);
    if (type == SQLITE_NULL)
        s->empresa.reset();
    else
        s->empresa = sqlite3_value_double(argv[0]);
    sqlite3_result_null(ctx);
}

// The session's company as SET_EMPRESA left it, a whole number where it is
// one; NULL before the first call.
void getEmpresaFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    const std::optional<double> &empresa = session(ctx)->empresa;
    if (!empresa)
        sqlite3_result_null(ctx);
    else if (*empresa == std::trunc(*empresa) && std::fabs(*empresa) < 9.0e18)
        sqlite3_result_int64(ctx, sqlite3_int64(*empresa));
    else
        sqlite3_result_double(ctx, *empresa);
}

// ---------------------------------------------------------------------------
// KORVA.PKG_ERRO.MENSAGEM_ERRO

// The error text without its technical prefix ("ORA-00001: ", "PLS-00201: ")
// and without surrounding blank space.
QString errorDetail(const QString &text)
{
    static const QRegularExpression prefix(QStringLiteral("^\\s*[A-Z]{2,3}-\\d{5}:\\s*"));
    QString detail = text;
    detail.remove(prefix);
    return detail.trimmed();
}

// Turns an error text into the message the user sees. The rows of
// KORVA__ERRO_MENSAGEM are tried in the order of SEQUENCIA: PADRAO is a
// case-sensitive LIKE pattern over the whole text; the first that matches gives
// MENSAGEM (may span several lines), in which "&1" stands for the text without
// its technical prefix; an empty MENSAGEM gives that text itself. With no
// match, or without the table, the text without its prefix is the message.
void mensagemErroFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = valueString(argv[0]);
    const QString detail = errorDetail(text);
    QString message = detail;
    Statement st(sqlite3_context_db_handle(ctx),
                 "SELECT PADRAO, MENSAGEM FROM KORVA__ERRO_MENSAGEM ORDER BY SEQUENCIA");
    if (st.ok()) {
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const auto column = [&](int c) {
                return QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.get(), c)),
                    sqlite3_column_bytes(st.get(), c));
            };
            if (!likeText(column(0), text))
                continue;
            const QString translated = column(1);
            if (!translated.isEmpty())
                message = QString(translated).replace(QStringLiteral("&1"), detail);
            break;
        }
    }
    if (message.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, message.toUtf8());
}

// ---------------------------------------------------------------------------
// Accounting posting and its inconsistencies

// Demo posting of a fiscal document: KORVA_FIS__DOCUMENTO_PENDENCIA lists, per
// company and document, what the accounting rules find wrong with it. A
// document without such rows posts (nothing else to do here). Otherwise the
// rows are kept as the connection's pending inconsistencies (added to those
// already pending) and the posting fails with an ORA-20100 error carrying the
// CTB_ONLINE marker. Pending rows live in connection memory because the
// failing statement, and any table write it made, is rolled back.
void contabilizaDocumentoFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv)) {
        resultError(ctx, QStringLiteral("ORA-20101: Empresa e documento devem ser informados "
                                        "para a contabilização."));
        return;
    }
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    Statement st(db, "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
                     "  FROM KORVA_FIS__DOCUMENTO_PENDENCIA"
                     " WHERE CODIGO_EMPRESA = ?1 AND DOCUMENTO = ?2"
                     " ORDER BY SEQUENCIA");
    if (!st.ok()) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    sqlite3_bind_value(st.get(), 1, argv[0]);
    sqlite3_bind_value(st.get(), 2, argv[1]);
    std::vector<InconsistencyRow> found;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        InconsistencyRow row;
        for (int c = 0; c < 6; ++c)
            row[std::size_t(c)] = dup(sqlite3_column_value(st.get(), c));
        found.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    if (found.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const int count = int(found.size());
    auto &pending = session(ctx)->pendingInconsistencies;
    for (auto &row : found)
        pending.push_back(std::move(row));
    resultError(ctx, QStringLiteral("ORA-20100: CTB_ONLINE - Contabilização não efetuada: "
                                    "documento %1 da empresa %2 com %3 inconsistência(s).")
                         .arg(valueString(argv[1]), valueString(argv[0]))
                         .arg(count));
}

// Writes the connection's pending inconsistencies into
// KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO, with the session user and the
// current date-time. They stay pending until ZERA_INCONSISTENCIA.
void gravaInconsistenciaFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    Session *s = session(ctx);
    if (s->pendingInconsistencies.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    Statement st(db, "INSERT INTO KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO"
                     " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO,"
                     "  USUARIO, DATA_REGISTRO)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!st.ok()) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    const double now = sysdate();
    for (const InconsistencyRow &row : s->pendingInconsistencies) {
        sqlite3_reset(st.get());
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_value(st.get(), c + 1, row[std::size_t(c)].get());
        sqlite3_bind_text(st.get(), 7, s->user.constData(), int(s->user.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st.get(), 8, now);
        if (sqlite3_step(st.get()) != SQLITE_DONE) {
            resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
            return;
        }
    }
    sqlite3_result_null(ctx);
}

void zeraInconsistenciaFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    session(ctx)->pendingInconsistencies.clear();
    sqlite3_result_null(ctx);
}

// ---------------------------------------------------------------------------
// Unit value routines. Each returns one value of its records table: the latest
// record at or before the given date-time for its keys. Any NULL argument, the
// date included, or no such record gives NULL.

void latestValue(sqlite3_context *ctx, int argc, sqlite3_value **argv, const char *sql)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    Statement st(db, sql);
    if (!st.ok()) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(st.get(), i + 1, argv[i]);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(st.get(), 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
}

// custo_produto(produto, data, almoxarifado): the product's unit cost in the
// warehouse, from KORVA_PCP__CUSTO_PRODUTO, the record with the latest DATA at
// or before the date.
void custoProdutoFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    latestValue(ctx, argc, argv,
                "SELECT CUSTO_UNITARIO FROM KORVA_PCP__CUSTO_PRODUTO"
                " WHERE SEQUENCIAL_PRODUTO = ?1 AND CODIGO_ALMOXARIFADO = ?3 AND DATA <= ?2"
                " ORDER BY DATA DESC LIMIT 1");
}

// custo_medio(material, data, empresa): the material's weighted average cost in
// the company, from KORVA_MAT__CUSTO_MEDIO_HISTORICO, the record with the latest
// DATA at or before the date.
void custoMedioFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    latestValue(ctx, argc, argv,
                "SELECT CUSTO_MEDIO FROM KORVA_MAT__CUSTO_MEDIO_HISTORICO"
                " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?3 AND DATA <= ?2"
                " ORDER BY DATA DESC LIMIT 1");
}

// preco_calculado_data(tabela, produto, data): the product's price in the price
// table (by SEQUENCIAL_TABELA_PRECO) at the date, from KORVA_VEN__TABELA_PRECO_ITEM.
// Of the items in force at the date (DATA_INICIO_VIGENCIA at or before it, and
// DATA_FIM_VIGENCIA empty or on the same day or later: the end day counts
// whole) the one with the latest start gives PRECO adjusted by its
// PERCENTUAL_AJUSTE (PRECO * (1 + PERCENTUAL_AJUSTE / 100); none: PRECO).
// A cancelled table still answers; the report form keeps it from being chosen.
void precoCalculadoDataFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    latestValue(
        ctx, argc, argv,
        "SELECT CAST(ORA_MUL(PRECO, ORA_ADD(1, ORA_DIV(COALESCE(PERCENTUAL_AJUSTE, 0), 100)))"
        " AS REAL)"
        "  FROM KORVA_VEN__TABELA_PRECO_ITEM"
        " WHERE SEQUENCIAL_TABELA_PRECO = ?1 AND SEQUENCIAL_PRODUTO = ?2"
        "   AND DATA_INICIO_VIGENCIA <= ?3"
        "   AND (DATA_FIM_VIGENCIA IS NULL OR DATA_FIM_VIGENCIA >= CAST(?3 AS INTEGER))"
        " ORDER BY DATA_INICIO_VIGENCIA DESC LIMIT 1");
}

// f_valor_ultima_entrada(material, data, empresa, almoxarifado): the unit value
// of the material's last entry into the warehouse of the company, from
// KORVA_MAT__ENTRADA_MATERIAL: latest DATA_ENTRADA at or before the date, the
// higher ID_ENTRADA among entries of the same date-time.
void valorUltimaEntradaFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    latestValue(ctx, argc, argv,
                "SELECT VALOR_UNITARIO FROM KORVA_MAT__ENTRADA_MATERIAL"
                " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?3"
                "   AND CODIGO_ALMOXARIFADO = ?4 AND DATA_ENTRADA <= ?2"
                " ORDER BY DATA_ENTRADA DESC, ID_ENTRADA DESC LIMIT 1");
}

// ---------------------------------------------------------------------------
// KORVA_PCP.PKG_INVENTARIO.PPL_SALDO_ANTERIOR(inventario, modo)
//
// The stock held before the count, per inventory product, from the boxes of
// KORVA_PCP__LOTE_ENTRADA:
//   - the balance date-time is the inventory's stock base date's day plus
//     0.99998 of a day (23:59:58); without a base date, DATA_FIM_CONTAGEM;
//     with neither, the current date-time (ORA_SYSDATE);
//   - a box is in stock at that date-time when it belongs to the inventory's
//     warehouse (CODIGO_ALMOXARIFADO), was labelled at or before it
//     (DATA_ETIQUETA) and had not left stock by then (DATA_MOVIMENTACAO_SAIDA
//     empty or later);
//   - for each product of KORVA_PCP__INVENTARIO_PRODUTO of the inventory, its
//     boxes in stock are summed per description: PESO_ESTOQUE is the sum of
//     their weights, QUANTIDADE_ESTOQUE their number. The description is the
//     box's label text (DESCRICAO_ETIQUETA) where it has one, else the product's
//     DESCRICAO, so a product whose labels name it differently gets a row under
//     that name; product code, material and sequential come from
//     KORVA_VEN__PRODUTO.
// modo 0: only rows with stock (an inventory product with no box in stock
//         gives no row);
// modo 1: besides, one row with weight 0 and quantity 0, under the product's
//         description, for every inventory product with no box in stock.
// Any other modo is an error. An unknown or NULL inventory gives no rows.

enum BalanceColumn
{
    ColIdInventario,
    ColIdInventarioProduto,
    ColCodigoProduto,
    ColCodigoMaterial,
    ColSequencialProduto,
    ColDescricaoProduto,
    ColPesoEstoque,
    ColQuantidadeEstoque,
    ColArgInventario,
    ColArgModo,
};
constexpr int kBalanceValueColumns = ColArgInventario;

using BalanceRow = std::array<Value, kBalanceValueColumns>;

struct BalanceTable : sqlite3_vtab
{
    sqlite3 *db = nullptr;
};

struct BalanceCursor : sqlite3_vtab_cursor
{
    std::vector<BalanceRow> rows;
    std::size_t current = 0;
    Value argInventario;
    Value argModo;
};

int balanceConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **ppVtab, char **)
{
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x("
                                            " ID_INVENTARIO NUMBER,"
                                            " ID_INVENTARIO_PRODUTO NUMBER,"
                                            " CODIGO_PRODUTO NUMBER,"
                                            " CODIGO_MATERIAL NUMBER,"
                                            " SEQUENCIAL_PRODUTO NUMBER,"
                                            " DESCRICAO_PRODUTO VARCHAR2(200),"
                                            " PESO_ESTOQUE NUMBER,"
                                            " QUANTIDADE_ESTOQUE NUMBER,"
                                            " P_ID_INVENTARIO HIDDEN,"
                                            " P_MODO HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    auto *table = new BalanceTable;
    table->db = db;
    *ppVtab = table;
    return SQLITE_OK;
}

int balanceDisconnect(sqlite3_vtab *vtab)
{
    delete static_cast<BalanceTable *>(vtab);
    return SQLITE_OK;
}

// Both arguments must be given as equality constraints; idxNum says which
// were found (1 inventory, 2 mode), argv carries them in that order.
int balanceBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    int inventario = -1, modo = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        if (c.iColumn != ColArgInventario && c.iColumn != ColArgModo)
            continue;
        if (!c.usable)
            return SQLITE_CONSTRAINT;
        if (c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        (c.iColumn == ColArgInventario ? inventario : modo) = i;
    }
    int next = 1;
    info->idxNum = 0;
    if (inventario >= 0) {
        info->aConstraintUsage[inventario].argvIndex = next++;
        info->aConstraintUsage[inventario].omit = 1;
        info->idxNum |= 1;
    }
    if (modo >= 0) {
        info->aConstraintUsage[modo].argvIndex = next++;
        info->aConstraintUsage[modo].omit = 1;
        info->idxNum |= 2;
    }
    info->estimatedCost = 1000.0;
    info->estimatedRows = 1000;
    return SQLITE_OK;
}

int balanceOpen(sqlite3_vtab *, sqlite3_vtab_cursor **ppCursor)
{
    *ppCursor = new BalanceCursor;
    return SQLITE_OK;
}

int balanceClose(sqlite3_vtab_cursor *cursor)
{
    delete static_cast<BalanceCursor *>(cursor);
    return SQLITE_OK;
}

int balanceFail(sqlite3_vtab *vtab, const QString &message)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
    return SQLITE_ERROR;
}

int balanceDbFail(BalanceTable *table)
{
    return balanceFail(table, QString::fromUtf8(sqlite3_errmsg(table->db)));
}

int balanceFilter(sqlite3_vtab_cursor *base, int idxNum, const char *, int argc,
                  sqlite3_value **argv)
{
    auto *cursor = static_cast<BalanceCursor *>(base);
    auto *table = static_cast<BalanceTable *>(base->pVtab);
    cursor->rows.clear();
    cursor->current = 0;
    if (idxNum != 3 || argc != 2)
        return balanceFail(table, QStringLiteral("PPL_SALDO_ANTERIOR: informe o inventário e "
                                                 "o modo"));
    cursor->argInventario = dup(argv[0]);
    cursor->argModo = dup(argv[1]);

    const int modoType = sqlite3_value_numeric_type(argv[1]);
    const double modo = sqlite3_value_double(argv[1]);
    if (!isNumber(modoType) || (modo != 0.0 && modo != 1.0))
        return balanceFail(table, QStringLiteral("ORA-20001: PPL_SALDO_ANTERIOR: modo %1 "
                                                 "inválido (use 0 ou 1).")
                                      .arg(valueString(argv[1])));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return SQLITE_OK;

    Statement header(table->db, "SELECT CODIGO_ALMOXARIFADO, DATA_BASE_ESTOQUE, DATA_FIM_CONTAGEM"
                                "  FROM KORVA_PCP__INVENTARIO WHERE ID_INVENTARIO = ?1");
    if (!header.ok())
        return balanceDbFail(table);
    sqlite3_bind_value(header.get(), 1, argv[0]);
    int rc = sqlite3_step(header.get());
    if (rc == SQLITE_DONE)
        return SQLITE_OK;
    if (rc != SQLITE_ROW)
        return balanceDbFail(table);
    double balanceAt;
    if (sqlite3_column_type(header.get(), 1) != SQLITE_NULL)
        balanceAt = std::trunc(sqlite3_column_double(header.get(), 1)) + 0.99998;
    else if (sqlite3_column_type(header.get(), 2) != SQLITE_NULL)
        balanceAt = sqlite3_column_double(header.get(), 2);
    else
        balanceAt = sysdate();

    Statement st(table->db,
                 "SELECT ip.ID_INVENTARIO, ip.ID_INVENTARIO_PRODUTO, p.CODIGO_PRODUTO,"
                 "       p.CODIGO_MATERIAL, ip.SEQUENCIAL_PRODUTO,"
                 "       COALESCE(l.DESCRICAO_ETIQUETA, p.DESCRICAO) AS DESCRICAO_PRODUTO,"
                 "       CAST(COALESCE(ORA_SUM(l.PESO), 0) AS REAL), COUNT(l.ID_LOTE_ENTRADA)"
                 "  FROM KORVA_PCP__INVENTARIO_PRODUTO ip"
                 "  LEFT JOIN KORVA_VEN__PRODUTO p"
                 "         ON p.SEQUENCIAL_PRODUTO = ip.SEQUENCIAL_PRODUTO"
                 "  LEFT JOIN KORVA_PCP__LOTE_ENTRADA l"
                 "         ON l.CODIGO_ALMOXARIFADO = ?2"
                 "        AND l.SEQUENCIAL_PRODUTO = ip.SEQUENCIAL_PRODUTO"
                 "        AND l.DATA_ETIQUETA <= ?3"
                 "        AND (l.DATA_MOVIMENTACAO_SAIDA IS NULL"
                 "             OR l.DATA_MOVIMENTACAO_SAIDA > ?3)"
                 " WHERE ip.ID_INVENTARIO = ?1"
                 " GROUP BY ip.ID_INVENTARIO_PRODUTO, DESCRICAO_PRODUTO"
                 " HAVING ?4 = 1 OR COUNT(l.ID_LOTE_ENTRADA) > 0"
                 " ORDER BY ip.ID_INVENTARIO_PRODUTO, DESCRICAO_PRODUTO");
    if (!st.ok())
        return balanceDbFail(table);
    sqlite3_bind_value(st.get(), 1, argv[0]);
    sqlite3_bind_value(st.get(), 2, sqlite3_column_value(header.get(), 0));
    sqlite3_bind_double(st.get(), 3, balanceAt);
    sqlite3_bind_int(st.get(), 4, int(modo));
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        BalanceRow row;
        for (int c = 0; c < kBalanceValueColumns; ++c)
            row[std::size_t(c)] = dup(sqlite3_column_value(st.get(), c));
        cursor->rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return balanceDbFail(table);
    return SQLITE_OK;
}

int balanceNext(sqlite3_vtab_cursor *base)
{
    ++static_cast<BalanceCursor *>(base)->current;
    return SQLITE_OK;
}

int balanceEof(sqlite3_vtab_cursor *base)
{
    const auto *cursor = static_cast<BalanceCursor *>(base);
    return cursor->current >= cursor->rows.size();
}

int balanceColumn(sqlite3_vtab_cursor *base, sqlite3_context *ctx, int column)
{
    const auto *cursor = static_cast<BalanceCursor *>(base);
    sqlite3_value *v = nullptr;
    if (column == ColArgInventario)
        v = cursor->argInventario.get();
    else if (column == ColArgModo)
        v = cursor->argModo.get();
    else
        v = cursor->rows[cursor->current][std::size_t(column)].get();
    if (v)
        sqlite3_result_value(ctx, v);
    else
        sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int balanceRowid(sqlite3_vtab_cursor *base, sqlite3_int64 *rowid)
{
    *rowid = sqlite3_int64(static_cast<BalanceCursor *>(base)->current) + 1;
    return SQLITE_OK;
}

sqlite3_module balanceModule()
{
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr; // eponymous only: exists as a table function, never created
    m.xConnect = balanceConnect;
    m.xBestIndex = balanceBestIndex;
    m.xDisconnect = balanceDisconnect;
    m.xDestroy = balanceDisconnect;
    m.xOpen = balanceOpen;
    m.xClose = balanceClose;
    m.xFilter = balanceFilter;
    m.xNext = balanceNext;
    m.xEof = balanceEof;
    m.xColumn = balanceColumn;
    m.xRowid = balanceRowid;
    return m;
}

const sqlite3_module kBalanceModule = balanceModule();

// ---------------------------------------------------------------------------
// Registration

using ScalarFunc = void (*)(sqlite3_context *, int, sqlite3_value **);

struct FunctionEntry
{
    const char *name;
    int nArg;
    int flags;
    ScalarFunc func;
};

constexpr int kPure = SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

const FunctionEntry kFunctions[] = {
    {"NVL", 2, kPure, nvlFunc},
    {"DECODE", -1, kPure, decodeFunc},
    {"TRUNC", 1, kPure, truncFunc},
    {"TRUNC", 2, kPure, truncFunc},
    {"UPPER", 1, kPure, upperFunc},
    {"LOWER", 1, kPure, lowerFunc},
    {"like", 2, kPure, likeFunc},
    {"like", 3, kPure, likeFunc},
    {"ORA_CONCAT", -1, kPure, concatFunc},
    {"TO_CHAR", 1, kPure, toCharFunc},
    {"TO_CHAR", 2, kPure, toCharFunc},
    {"ORA_SYSDATE", 0, 0, sysdateFunc},
    {"ORA_USER", 0, 0, userFunc},
    {"ORA_SET_USER", 1, SQLITE_DIRECTONLY, setUserFunc},
    {"ORA_SET_ROLE", 2, SQLITE_DIRECTONLY, setRoleFunc},
    {"RAISE_APPLICATION_ERROR", 2, 0, raiseApplicationErrorFunc},
    {"KORVA__SET_NLS_PARAMETERS", 0, 0, setNlsParametersFunc},
    {"KORVA__PKG_KORVA__SET_EMPRESA", 1, 0, setEmpresaFunc},
    {"KORVA__PKG_KORVA__GET_EMPRESA", 0, 0, getEmpresaFunc},
    {"KORVA__PKG_ERRO__MENSAGEM_ERRO", 1, 0, mensagemErroFunc},
    {"KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO", 2, 0, contabilizaDocumentoFunc},
    {"KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0, 0, gravaInconsistenciaFunc},
    {"KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0, 0, zeraInconsistenciaFunc},
    {"KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO", 3, 0, custoProdutoFunc},
    {"KORVA_MAT__CUSTO_MEDIO", 3, 0, custoMedioFunc},
    {"KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA", 3, 0, precoCalculadoDataFunc},
    {"KORVA_MAT__F_VALOR_ULTIMA_ENTRADA", 4, 0, valorUltimaEntradaFunc},
};

int fail(sqlite3 *db, char **pzErrMsg, int rc, const char *what)
{
    if (pzErrMsg)
        *pzErrMsg = sqlite3_mprintf("korva_ext: %s: %s", what, sqlite3_errmsg(db));
    return rc;
}

} // namespace

extern "C" KORVA_EXT_EXPORT int sqlite3_korvaext_init(sqlite3 *db, char **pzErrMsg,
                                                      const sqlite3_api_routines *pApi)
{
    SQLITE_EXTENSION_INIT2(pApi);

    // The state's owner comes first: on failure SQLite frees the state through
    // the destroy callback, and a second registration frees the previous one.
    auto *state = new Session;
    int rc = sqlite3_create_function_v2(db, "KORVA__SESSION_STATE", 0, SQLITE_UTF8, state,
                                        sessionStateFunc, nullptr, nullptr, destroySession);
    if (rc != SQLITE_OK)
        return fail(db, pzErrMsg, rc, "KORVA__SESSION_STATE");
    for (const FunctionEntry &f : kFunctions) {
        rc = sqlite3_create_function_v2(db, f.name, f.nArg, SQLITE_UTF8 | f.flags, state, f.func,
                                        nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return fail(db, pzErrMsg, rc, f.name);
    }
    rc = sqlite3_create_module(db, "KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR", &kBalanceModule,
                               nullptr);
    if (rc != SQLITE_OK)
        return fail(db, pzErrMsg, rc, "PPL_SALDO_ANTERIOR");
    const char *failedName = nullptr;
    rc = server::detail::registerNumberFunctions(db, &failedName);
    if (rc == SQLITE_OK)
        rc = server::detail::registerStringFunctions(db, &failedName);
    if (rc != SQLITE_OK)
        return fail(db, pzErrMsg, rc, failedName);
    rc = sqlite3_exec(db,
                      "CREATE TEMP TABLE IF NOT EXISTS KORVA__KORVA_SESSION("
                      " NAME VARCHAR2(200),"
                      " C_VALUE VARCHAR2(4000),"
                      " N_VALUE NUMBER)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(db, pzErrMsg, rc, "KORVA__KORVA_SESSION");
    return SQLITE_OK;
}
