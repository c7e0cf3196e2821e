/*
** The session: per-connection state, the session user and role, and the
** session parameter table.
**
**   KORVA__SESSION_STATE()       internal; owns the connection's state (user,
**                                role, company, pending inconsistencies) and
**                                frees it when the connection closes
**   ORA_USER()                   USER: the session user, 'KORVA' until set
**   ORA_SET_USER(u)              sets the session user, trimmed and in capitals
**                                (direct SQL only); NULL fails with
**                                "ORA-01005: null user name given"
**   ORA_SET_ROLE(role, pw)       SET ROLE role IDENTIFIED BY pw (direct SQL
**                                only), checked against the salted hash of
**                                KORVA__ROLE_SENHA (server::setRolePassword); an
**                                unknown role, a wrong or NULL password fail
**                                alike with "ORA-01979: missing or invalid
**                                password for role '<ROLE>'"
**   temp.KORVA__KORVA_SESSION    (NAME, C_VALUE, N_VALUE): the connection's own
**                                session parameter rows
**
** ORA_SET_USER and ORA_SET_ROLE return NULL.
*/
#include "ext_p.h"
#include "helpers_p.h"
#include "korva_ext_p.h"
#include "statement_p.h"

namespace server::ext {

namespace {

void destroySession(void *p)
{
    delete static_cast<Session *>(p);
}

void sessionStateFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_null(ctx);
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
                const QByteArray given = rolePasswordHash(salt, valueBytes(argv[1]));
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

const Function kFunctions[] = {
    {"ORA_USER", 0, 0, userFunc},
    {"ORA_SET_USER", 1, SQLITE_DIRECTONLY, setUserFunc},
    {"ORA_SET_ROLE", 2, SQLITE_DIRECTONLY, setRoleFunc},
};

} // namespace

int attachSession(sqlite3 *db, Session *state)
{
    return sqlite3_create_function_v2(db, "KORVA__SESSION_STATE", 0, SQLITE_UTF8, state,
                                      sessionStateFunc, nullptr, nullptr, destroySession);
}

int registerSession(sqlite3 *db, Session *state, const char **failedName)
{
    const int rc = registerFunctions(db, kFunctions, state, failedName);
    if (rc != SQLITE_OK)
        return rc;
    const int tableRc = sqlite3_exec(db,
                                     "CREATE TEMP TABLE IF NOT EXISTS KORVA__KORVA_SESSION("
                                     " NAME VARCHAR2(200),"
                                     " C_VALUE VARCHAR2(4000),"
                                     " N_VALUE NUMBER)",
                                     nullptr, nullptr, nullptr);
    if (tableRc != SQLITE_OK)
        *failedName = "KORVA__KORVA_SESSION";
    return tableRc;
}

} // namespace server::ext
