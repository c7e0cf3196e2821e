/*
** Accounting posting and its inconsistencies (KORVA_FIS.PKG_CONTABILIZACAO and
** KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL), a demo of the server's posting.
**
**   KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(empresa, documento)
**       posts the document: without rows in KORVA_FIS__DOCUMENTO_PENDENCIA for
**       it, it posts; otherwise the rows become the connection's pending
**       inconsistencies and the call fails with "ORA-20100: CTB_ONLINE -
**       Contabilização não efetuada: documento <d> da empresa <e> com <n>
**       inconsistência(s)."; a NULL argument fails with ORA-20101
**   KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()
**       writes the pending inconsistencies into
**       KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO with the session user and the
**       current date-time; they stay pending
**   KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()
**       forgets the pending inconsistencies
**
** Procedures return NULL. A failing table read or write fails with SQLite's
** message.
*/
#include "ext_p.h"
#include "helpers_p.h"
#include "statement_p.h"

#include <QString>

#include <utility>
#include <vector>

namespace server::ext {

namespace {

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

const Function kFunctions[] = {
    {"KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO", 2, 0, contabilizaDocumentoFunc},
    {"KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0, 0, gravaInconsistenciaFunc},
    {"KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0, 0, zeraInconsistenciaFunc},
};

} // namespace

int registerAccounting(sqlite3 *db, Session *state, const char **failedName)
{
    return registerFunctions(db, kFunctions, state, failedName);
}

} // namespace server::ext
