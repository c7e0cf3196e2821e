/*
** KORVA.SET_NLS_PARAMETERS and the session's company of KORVA.PKG_KORVA.
**
**   KORVA__SET_NLS_PARAMETERS()          the session's language settings: dates
**                                        travel as day numbers and numbers as
**                                        numbers, so nothing changes; the call
**                                        is recorded in the session
**   KORVA__PKG_KORVA__SET_EMPRESA(code)  sets the session's company; NULL unsets
**                                        it; text that is no number fails with
**                                        "ORA-01722: invalid number"
**   KORVA__PKG_KORVA__GET_EMPRESA()      the company SET_EMPRESA left, a whole
**                                        number where it is one; NULL until set
**
** Procedures return NULL. The company lives in the connection's session state.
*/
#include "ext_p.h"
#include "helpers_p.h"

#include <cmath>
#include <optional>

namespace server::ext {

namespace {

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

const Function kFunctions[] = {
    {"KORVA__SET_NLS_PARAMETERS", 0, 0, setNlsParametersFunc},
    {"KORVA__PKG_KORVA__SET_EMPRESA", 1, 0, setEmpresaFunc},
    {"KORVA__PKG_KORVA__GET_EMPRESA", 0, 0, getEmpresaFunc},
};

} // namespace

int registerCompany(sqlite3 *db, Session *state, const char **failedName)
{
    return registerFunctions(db, kFunctions, state, failedName);
}

} // namespace server::ext
