/*
** The unit value routines behind the report's valuation bases. Each returns one
** value of its records table: the latest record at or before the given
** date-time (a day number) for its keys. Any NULL argument, the date included,
** or no such record gives NULL; a failing read fails with SQLite's message.
** A routine is called once per row of the report: its statement is prepared
** once per run of the calling statement (CallerStatement, statement_p.h).
**
**   KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(produto, data, almoxarifado)
**       product cost, from KORVA_PCP__CUSTO_PRODUTO
**   KORVA_MAT__CUSTO_MEDIO(material, data, empresa)
**       weighted average cost, from KORVA_MAT__CUSTO_MEDIO_HISTORICO
**   KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(tabela, produto, data)
**       price in a stock price table, from KORVA_VEN__TABELA_PRECO_ITEM
**   KORVA_MAT__F_VALOR_ULTIMA_ENTRADA(material, data, empresa, almoxarifado)
**       value of the last entry, from KORVA_MAT__ENTRADA_MATERIAL
*/
#include "ext_p.h"
#include "helpers_p.h"
#include "statement_p.h"

#include <QString>

namespace server::ext {

namespace {

// The keys of the routines' statements in the caller's auxiliary data: negative,
// one per routine, apart from SQLite's own (its JSON functions use -429938).
enum StatementKey
{
    KeyCustoProduto = -7310001,
    KeyCustoMedio = -7310002,
    KeyPrecoCalculadoData = -7310003,
    KeyValorUltimaEntrada = -7310004,
};

void latestValue(sqlite3_context *ctx, int argc, sqlite3_value **argv, StatementKey key,
                 const char *sql)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    const CallerStatement st(ctx, key, sql);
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
    latestValue(ctx, argc, argv, KeyCustoProduto,
                "SELECT CUSTO_UNITARIO FROM KORVA_PCP__CUSTO_PRODUTO"
                " WHERE SEQUENCIAL_PRODUTO = ?1 AND CODIGO_ALMOXARIFADO = ?3 AND DATA <= ?2"
                " ORDER BY DATA DESC LIMIT 1");
}

// custo_medio(material, data, empresa): the material's weighted average cost in
// the company, from KORVA_MAT__CUSTO_MEDIO_HISTORICO, the record with the latest
// DATA at or before the date.
void custoMedioFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    latestValue(ctx, argc, argv, KeyCustoMedio,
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
        ctx, argc, argv, KeyPrecoCalculadoData,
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
    latestValue(ctx, argc, argv, KeyValorUltimaEntrada,
                "SELECT VALOR_UNITARIO FROM KORVA_MAT__ENTRADA_MATERIAL"
                " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?3"
                "   AND CODIGO_ALMOXARIFADO = ?4 AND DATA_ENTRADA <= ?2"
                " ORDER BY DATA_ENTRADA DESC, ID_ENTRADA DESC LIMIT 1");
}

const Function kFunctions[] = {
    {"KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO", 3, 0, custoProdutoFunc},
    {"KORVA_MAT__CUSTO_MEDIO", 3, 0, custoMedioFunc},
    {"KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA", 3, 0, precoCalculadoDataFunc},
    {"KORVA_MAT__F_VALOR_ULTIMA_ENTRADA", 4, 0, valorUltimaEntradaFunc},
};

} // namespace

int registerUnitValues(sqlite3 *db, Session *state, const char **failedName)
{
    return registerFunctions(db, kFunctions, state, failedName);
}

} // namespace server::ext
