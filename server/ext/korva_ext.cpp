/*
** korva_ext: the server objects of the KORVA schemas (KORVA, KORVA_FIS, KORVA_MAT,
** KORVA_PCP, KORVA_VEN) for SQLite, so that the report library's SQL, translated
** to SQLite as DIALECT.md describes, runs against a local database file.
**
** One feature per file, each with its SQL signatures, behaviour and errors on
** top; this file holds the entry point and the list of features it registers:
**
**   session.cpp      ORA_USER, ORA_SET_USER, ORA_SET_ROLE and the connection's
**                    session table temp.KORVA__KORVA_SESSION
**   like.cpp         like(): LIKE, case-sensitive over Unicode code points
**   builtins.cpp     NVL, DECODE, TRUNC, UPPER, LOWER, ORA_CONCAT, TO_CHAR,
**                    ORA_SYSDATE, RAISE_APPLICATION_ERROR
**   company.cpp      KORVA__SET_NLS_PARAMETERS and the session's company
**                    (KORVA__PKG_KORVA__SET_EMPRESA, __GET_EMPRESA)
**   errortext.cpp    KORVA__PKG_ERRO__MENSAGEM_ERRO: error text -> message
**   accounting.cpp   posting of a fiscal document and its inconsistencies
**                    (KORVA_FIS__PKG_CONTABILIZACAO, __PKG_INCONSISTENCIA_CONTABIL)
**   unitvalues.cpp   the unit values of the valuation bases (CUSTO_PRODUTO,
**                    CUSTO_MEDIO, PRECO_CALCULADO_DATA, F_VALOR_ULTIMA_ENTRADA)
**   balance.cpp      KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR, the stock
**                    balance before the count as a table function
**   oranumber.cpp    ORA_ADD, ORA_SUB, ORA_MUL, ORA_DIV, ORA_SUM, ORA_AVG, ROUND,
**                    MOD: NUMBER arithmetic, exact in decimal
**   orastring.cpp    LENGTH, SUBSTR, INSTR: the server's character functions
**
** A package routine S.PKG.F is the function S__PKG__F. Procedures are functions
** that return NULL, called as SELECT proc(args). The tables the routines read
** are created by server::createSchema().
**
** Loading: in the sqlite3 shell, ".load ./libkorva_ext"; from a program,
** sqlite3_load_extension(db, "libkorva_ext", 0, &err) once loading is enabled.
** Linked statically (library si_server, built with SQLITE_CORE), call
** sqlite3_korvaext_init(db, &err, 0) or server::registerServer(db) on each
** connection. All state is per connection (Session, ext_p.h) and freed when
** it closes.
**
** A feature is a function that registers its objects (see RegisterFeature in
** ext_p.h) and lists its SQL functions in one table of Function rows; a new
** feature is a new file and one line in kFeatures below.
*/
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "server/ext/korva_ext.h"

#include "ext_p.h"

namespace server::ext {

int registerFunctions(sqlite3 *db, std::span<const Function> functions, void *userData,
                      const char **failedName)
{
    for (const Function &f : functions) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.nArg, SQLITE_UTF8 | f.flags,
                                                  userData, f.func, f.step, f.final, nullptr);
        if (rc != SQLITE_OK) {
            *failedName = f.name;
            return rc;
        }
    }
    return SQLITE_OK;
}

} // namespace server::ext

namespace {

using namespace server::ext;

// Every feature of the extension, in the order they are registered.
constexpr RegisterFeature kFeatures[] = {
    registerSession,    registerLike,       registerBuiltins, registerCompany, registerErrorText,
    registerAccounting, registerUnitValues, registerBalance,  registerNumber,  registerString,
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
    int rc = attachSession(db, state);
    if (rc != SQLITE_OK)
        return fail(db, pzErrMsg, rc, "KORVA__SESSION_STATE");
    for (const RegisterFeature registerFeature : kFeatures) {
        const char *failedName = "korva_ext";
        rc = registerFeature(db, state, &failedName);
        if (rc != SQLITE_OK)
            return fail(db, pzErrMsg, rc, failedName);
    }
    return SQLITE_OK;
}
