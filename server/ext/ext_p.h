#pragma once

// What the features of the extension share with its entry point: the
// per-connection session state, the one table type every feature lists its
// functions in, and each feature's registration.

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3

#include <QByteArray>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace server::ext {

// An SQL value kept beyond the call that produced it.
struct ValueFree
{
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
using Value = std::unique_ptr<sqlite3_value, ValueFree>;

// A row of KORVA_FIS__DOCUMENTO_PENDENCIA, CODIGO_EMPRESA .. DESCRICAO_ERRO.
using InconsistencyRow = std::array<Value, 6>;

// Per-connection state, the user data of the functions that need it. Owned by
// the internal function KORVA__SESSION_STATE (see session.cpp).
struct Session
{
    QByteArray user = "KORVA";
    QByteArray role;
    std::optional<double> empresa; // unset until SET_EMPRESA
    bool nlsSet = false;
    std::vector<InconsistencyRow> pendingInconsistencies;
};

inline Session *session(sqlite3_context *ctx)
{
    return static_cast<Session *>(sqlite3_user_data(ctx));
}

// One SQL function of a feature: a scalar (`func`) or an aggregate (`step`
// and `final`). `flags` is added to SQLITE_UTF8.
struct Function
{
    const char *name;
    int nArg;
    int flags;
    void (*func)(sqlite3_context *, int, sqlite3_value **) = nullptr;
    void (*step)(sqlite3_context *, int, sqlite3_value **) = nullptr;
    void (*final)(sqlite3_context *) = nullptr;
};

// Functions whose result depends only on their arguments.
constexpr int kPure = SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

// Registers `functions` on `db` with `userData` as their user data. Returns an
// SQLite result code; on failure `failedName` names the function that could
// not be registered.
int registerFunctions(sqlite3 *db, std::span<const Function> functions, void *userData,
                      const char **failedName);

// Hands `state` to the connection: the internal function KORVA__SESSION_STATE
// owns it and frees it when the connection closes, when the extension is
// registered again, or at once when this fails.
int attachSession(sqlite3 *db, Session *state);

// A feature's registration: its functions, tables or modules on `db`, with
// `state` as the user data of those that keep session state. Returns an SQLite
// result code; on failure `failedName` names what could not be registered.
using RegisterFeature = int (*)(sqlite3 *db, Session *state, const char **failedName);

int registerSession(sqlite3 *db, Session *state, const char **failedName);    // session.cpp
int registerLike(sqlite3 *db, Session *state, const char **failedName);       // like.cpp
int registerBuiltins(sqlite3 *db, Session *state, const char **failedName);   // builtins.cpp
int registerCompany(sqlite3 *db, Session *state, const char **failedName);    // company.cpp
int registerErrorText(sqlite3 *db, Session *state, const char **failedName);  // errortext.cpp
int registerAccounting(sqlite3 *db, Session *state, const char **failedName); // accounting.cpp
int registerUnitValues(sqlite3 *db, Session *state, const char **failedName); // unitvalues.cpp
int registerBalance(sqlite3 *db, Session *state, const char **failedName);    // balance.cpp
int registerNumber(sqlite3 *db, Session *state, const char **failedName);     // oranumber.cpp
int registerString(sqlite3 *db, Session *state, const char **failedName);     // orastring.cpp

} // namespace server::ext
