/*
** KORVA_PCP.PKG_INVENTARIO.PPL_SALDO_ANTERIOR(inventario, modo), a table
** function (an eponymous virtual table):
**
**   SELECT ... FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(:inv, :modo)
**
** Columns ID_INVENTARIO, ID_INVENTARIO_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL,
** SEQUENCIAL_PRODUTO, DESCRICAO_PRODUTO, PESO_ESTOQUE, QUANTIDADE_ESTOQUE; the
** arguments are the hidden columns P_ID_INVENTARIO and P_MODO.
**
** The stock held before the count, per inventory product, from the boxes of
** KORVA_PCP__LOTE_ENTRADA:
**   - the balance date-time is the inventory's stock base date's day plus
**     0.99998 of a day (23:59:58); without a base date, DATA_FIM_CONTAGEM;
**     with neither, the current date-time (ORA_SYSDATE);
**   - a box is in stock at that date-time when it belongs to the inventory's
**     warehouse (CODIGO_ALMOXARIFADO), was labelled at or before it
**     (DATA_ETIQUETA) and had not left stock by then (DATA_MOVIMENTACAO_SAIDA
**     empty or later);
**   - for each product of KORVA_PCP__INVENTARIO_PRODUTO of the inventory, its
**     boxes in stock are summed per description: PESO_ESTOQUE is the sum of
**     their weights, QUANTIDADE_ESTOQUE their number. The description is the
**     box's label text (DESCRICAO_ETIQUETA) where it has one, else the product's
**     DESCRICAO, so a product whose labels name it differently gets a row under
**     that name; product code, material and sequential come from
**     KORVA_VEN__PRODUTO.
** modo 0: only rows with stock (an inventory product with no box in stock
**         gives no row);
** modo 1: besides, one row with weight 0 and quantity 0, under the product's
**         description, for every inventory product with no box in stock.
** Any other modo is an error. An unknown or NULL inventory gives no rows.
**
** Errors: without both arguments, "PPL_SALDO_ANTERIOR: informe o inventário e
** o modo"; another modo, "ORA-20001: PPL_SALDO_ANTERIOR: modo <m> inválido (use
** 0 ou 1)."; a failing read, SQLite's message.
*/
#include "ext_p.h"
#include "helpers_p.h"
#include "statement_p.h"

#include <QString>

#include <cmath>
#include <memory>
#include <utility>

namespace server::ext {

namespace {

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

struct BalanceTable : sqlite3_vtab
{
    sqlite3 *db = nullptr;
};

struct StatementFree
{
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFree>;

// The inventory's products, in the order of the rows.
constexpr char kProductsSql[] =
    "SELECT ip.ID_INVENTARIO, ip.ID_INVENTARIO_PRODUTO, p.CODIGO_PRODUTO, p.CODIGO_MATERIAL,"
    "       ip.SEQUENCIAL_PRODUTO, p.DESCRICAO"
    "  FROM KORVA_PCP__INVENTARIO_PRODUTO ip"
    "  LEFT JOIN KORVA_VEN__PRODUTO p ON p.SEQUENCIAL_PRODUTO = ip.SEQUENCIAL_PRODUTO"
    " WHERE ip.ID_INVENTARIO = ?1"
    " ORDER BY ip.ID_INVENTARIO_PRODUTO";
enum ProductColumn
{
    ProductDescricao = ColDescricaoProduto,
};

// One product's boxes in stock, per description: read from the index
// KORVA_PCP__LOTE_ENTRADA_SALDO alone, a few rows grouped at a time rather
// than every box of the inventory sorted at once.
constexpr char kStockSql[] =
    "SELECT COALESCE(DESCRICAO_ETIQUETA, ?4) AS DESCRICAO_PRODUTO,"
    "       CAST(COALESCE(ORA_SUM(PESO), 0) AS REAL), COUNT(*)"
    "  FROM KORVA_PCP__LOTE_ENTRADA"
    " WHERE CODIGO_ALMOXARIFADO = ?1 AND SEQUENCIAL_PRODUTO = ?2 AND DATA_ETIQUETA <= ?3"
    "   AND (DATA_MOVIMENTACAO_SAIDA IS NULL OR DATA_MOVIMENTACAO_SAIDA > ?3)"
    " GROUP BY DESCRICAO_PRODUTO"
    " ORDER BY DESCRICAO_PRODUTO";

// The cursor walks the inventory's products and, for each, the rows of its
// stock statement; both statements live as long as the cursor, which SQLite
// closes when the calling statement's run ends, so they never keep the
// connection from closing.
struct BalanceCursor : sqlite3_vtab_cursor
{
    StatementPtr products;
    StatementPtr stock;
    bool eof = true;
    bool empty = false; // the current row is a product without stock (modo 1)
    bool withEmpty = false;
    sqlite3_int64 rowid = 0;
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

// Fails the cursor with the connection's message and leaves it at its end.
int balanceStepFail(BalanceCursor *cursor)
{
    const int failed = balanceDbFail(static_cast<BalanceTable *>(cursor->pVtab));
    cursor->products.reset();
    cursor->stock.reset();
    cursor->eof = true;
    return failed;
}

// Moves the cursor to its next row: the current product's next description,
// else the first of the next product that has one (or its empty row in modo
// 1). Past the last product both statements are finished, so that they hold
// no read lock while the cursor stays open.
int balanceAdvance(BalanceCursor *cursor)
{
    sqlite3_stmt *products = cursor->products.get();
    sqlite3_stmt *stock = cursor->stock.get();
    ++cursor->rowid;
    const bool wasEmpty = cursor->empty;
    cursor->empty = false;
    if (!cursor->eof && !wasEmpty) {
        const int rc = sqlite3_step(stock);
        if (rc == SQLITE_ROW)
            return SQLITE_OK;
        if (rc != SQLITE_DONE)
            return balanceStepFail(cursor);
    }
    for (;;) {
        sqlite3_reset(stock);
        int rc = sqlite3_step(products);
        if (rc == SQLITE_DONE) {
            sqlite3_reset(products);
            cursor->eof = true;
            return SQLITE_OK;
        }
        if (rc != SQLITE_ROW)
            return balanceStepFail(cursor);
        cursor->eof = false;
        sqlite3_bind_value(stock, 2, sqlite3_column_value(products, ColSequencialProduto));
        sqlite3_bind_value(stock, 4, sqlite3_column_value(products, ProductDescricao));
        rc = sqlite3_step(stock);
        if (rc == SQLITE_ROW)
            return SQLITE_OK;
        if (rc != SQLITE_DONE)
            return balanceStepFail(cursor);
        if (cursor->withEmpty) {
            cursor->empty = true;
            return SQLITE_OK;
        }
    }
}

int balanceFilter(sqlite3_vtab_cursor *base, int idxNum, const char *, int argc,
                  sqlite3_value **argv)
{
    auto *cursor = static_cast<BalanceCursor *>(base);
    auto *table = static_cast<BalanceTable *>(base->pVtab);
    cursor->eof = true;
    cursor->empty = false;
    cursor->rowid = 0;
    if (cursor->products)
        sqlite3_reset(cursor->products.get());
    if (cursor->stock)
        sqlite3_reset(cursor->stock.get());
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
    cursor->withEmpty = modo == 1.0;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return SQLITE_OK;

    Statement header(table->db, "SELECT CODIGO_ALMOXARIFADO, DATA_BASE_ESTOQUE, DATA_FIM_CONTAGEM"
                                "  FROM KORVA_PCP__INVENTARIO WHERE ID_INVENTARIO = ?1");
    if (!header.ok())
        return balanceDbFail(table);
    sqlite3_bind_value(header.get(), 1, argv[0]);
    const int rc = sqlite3_step(header.get());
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

    // Prepared on the first run, kept for the runs of a join's later rows.
    for (auto [statement, sql] :
         {std::pair{&cursor->products, kProductsSql}, std::pair{&cursor->stock, kStockSql}}) {
        if (*statement)
            continue;
        sqlite3_stmt *prepared = nullptr;
        if (sqlite3_prepare_v2(table->db, sql, -1, &prepared, nullptr) != SQLITE_OK)
            return balanceStepFail(cursor);
        statement->reset(prepared);
    }
    sqlite3_bind_value(cursor->products.get(), 1, argv[0]);
    sqlite3_bind_value(cursor->stock.get(), 1, sqlite3_column_value(header.get(), 0));
    sqlite3_bind_double(cursor->stock.get(), 3, balanceAt);
    return balanceAdvance(cursor);
}

int balanceNext(sqlite3_vtab_cursor *base)
{
    return balanceAdvance(static_cast<BalanceCursor *>(base));
}

int balanceEof(sqlite3_vtab_cursor *base)
{
    return static_cast<BalanceCursor *>(base)->eof;
}

int balanceColumn(sqlite3_vtab_cursor *base, sqlite3_context *ctx, int column)
{
    const auto *cursor = static_cast<BalanceCursor *>(base);
    sqlite3_stmt *products = cursor->products.get();
    sqlite3_stmt *stock = cursor->stock.get();
    switch (column) {
    case ColArgInventario:
    case ColArgModo: {
        sqlite3_value *v =
            (column == ColArgInventario ? cursor->argInventario : cursor->argModo).get();
        if (v)
            sqlite3_result_value(ctx, v);
        else
            sqlite3_result_null(ctx);
        break;
    }
    case ColDescricaoProduto:
        sqlite3_result_value(ctx, cursor->empty ? sqlite3_column_value(products, ProductDescricao)
                                                : sqlite3_column_value(stock, 0));
        break;
    case ColPesoEstoque:
        if (cursor->empty)
            sqlite3_result_double(ctx, 0.0);
        else
            sqlite3_result_value(ctx, sqlite3_column_value(stock, 1));
        break;
    case ColQuantidadeEstoque:
        if (cursor->empty)
            sqlite3_result_int(ctx, 0);
        else
            sqlite3_result_value(ctx, sqlite3_column_value(stock, 2));
        break;
    default:
        sqlite3_result_value(ctx, sqlite3_column_value(products, column));
        break;
    }
    return SQLITE_OK;
}

int balanceRowid(sqlite3_vtab_cursor *base, sqlite3_int64 *rowid)
{
    *rowid = static_cast<BalanceCursor *>(base)->rowid;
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

} // namespace

int registerBalance(sqlite3 *db, Session *, const char **failedName)
{
    const int rc = sqlite3_create_module(db, "KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR",
                                         &kBalanceModule, nullptr);
    if (rc != SQLITE_OK)
        *failedName = "PPL_SALDO_ANTERIOR";
    return rc;
}

} // namespace server::ext
