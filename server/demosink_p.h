#pragma once

// Where the demo generator's rows go: one generator, a sink per database.

#include <QByteArray>
#include <QtGlobal>

#include <span>
#include <variant>

namespace server {

// The demo tables, parents before children (a sink that writes a table at a
// time writes them in this order).
enum class DemoTable
{
    Empresa,
    Almoxarifado,
    Produto,
    TabelaPreco,
    TabelaPrecoItem,
    Parametros,
    Inventario,
    InventarioProduto,
    LoteEntrada,
    InventarioContagem,
    CustoProduto,
    CustoMedioHistorico,
    EntradaMaterial,
    DocumentoPendencia,
};
constexpr int kDemoTableCount = int(DemoTable::DocumentoPendencia) + 1;

// A table's server name ("KORVA_PCP.INVENTARIO") and its columns, in the
// order the generator gives a row's values, DATE columns marked.
struct DemoColumn
{
    const char *name;
    bool date;
};
struct DemoTableInfo
{
    const char *name;
    std::span<const DemoColumn> columns;
};
const DemoTableInfo &demoTableInfo(DemoTable table);

// One value: NULL, a whole number, a number, text (UTF-8). A DATE column's
// value is a day number (db/daynumber.h), whole or not.
using DemoValue = std::variant<std::monostate, qint64, double, QByteArray>;

class DemoSink
{
public:
    virtual ~DemoSink() = default;
    // One row of `table`, a value per column. Throws std::runtime_error.
    virtual void row(DemoTable table, std::span<const DemoValue> values) = 0;
    // After the last row: everything written. Throws std::runtime_error.
    virtual void finish() {}
};

} // namespace server
