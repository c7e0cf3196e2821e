#include "server/demodata.h"
#include "server/server.h"
#include "serverdb.h"

#include <QCryptographicHash>
#include <QTest>

#include <cstring>
#include <stdexcept>

namespace {

using Rows = QList<QStringList>;

// SHA-256 over every table's rows in storage order: storage class and raw
// bytes of each value.
QByteArray dumpHash(ServerDb &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const Rows tables = db.rows(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
    for (const QStringList &table : tables) {
        const QByteArray name = table.first().mid(2).toUtf8();
        hash.addData(name);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db.handle(), "SELECT * FROM " + name, -1, &stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.handle()));
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const int type = sqlite3_column_type(stmt, c);
                hash.addData(QByteArray::number(type));
                if (type == SQLITE_FLOAT) {
                    const double d = sqlite3_column_double(stmt, c);
                    char bytes[sizeof d];
                    std::memcpy(bytes, &d, sizeof d);
                    hash.addData(QByteArrayView(bytes, sizeof d));
                } else if (type != SQLITE_NULL) {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                    hash.addData(QByteArrayView(text, sqlite3_column_bytes(stmt, c)));
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    return hash.result();
}

QByteArray demoHash(quint64 seed)
{
    ServerDb db(QStringLiteral(":memory:"), false);
    server::generateDemo(db.handle(), {server::DemoSize::Small, seed});
    return dumpHash(db);
}

// Counted boxes of an inventory product: all of them, and those that pass the
// report's reading rule.
QString countedBoxes(ServerDb &db, int inventoryProduct)
{
    return db
        .rows(QStringLiteral(
                  "SELECT COUNT(*), TOTAL("
                  "  (ic.LEITURA = 'M' AND l.DATA_ETIQUETA <= NVL(TRUNC(i.DATA_BASE_ESTOQUE)"
                  "      + 0.99998, (TRUNC(i.DATA_FIM_CONTAGEM) + 0.99999) - 1))"
                  "  OR (ic.LEITURA = 'A' AND l.DATA_MOVIMENTACAO_SAIDA > "
                  "      i.DATA_BASE_ESTOQUE))"
                  "  FROM KORVA_PCP__INVENTARIO_CONTAGEM ic"
                  "  JOIN KORVA_PCP__LOTE_ENTRADA l ON l.ID_LOTE_ENTRADA = ic.ID_LOTE_ENTRADA"
                  "  JOIN KORVA_PCP__INVENTARIO_PRODUTO ip"
                  "    ON ip.ID_INVENTARIO_PRODUTO = ic.ID_INVENTARIO_PRODUTO"
                  "  JOIN KORVA_PCP__INVENTARIO i ON i.ID_INVENTARIO = ip.ID_INVENTARIO"
                  " WHERE ic.ID_INVENTARIO_PRODUTO = ?1"),
              {inventoryProduct})
        .first()
        .join(QLatin1Char(' '));
}

} // namespace

class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameSeedSameData();
    void inventories();
    void companiesAndPriceTables();
    void readingRuleCases_data();
    void readingRuleCases();
    void balanceCases();
    void productWithoutValues();
    void secondRunFailsAndKeepsTheData();
    void large();

private:
    std::unique_ptr<ServerDb> m_db;
};

void TestDemoData::initTestCase()
{
    m_db = std::make_unique<ServerDb>(QStringLiteral(":memory:"), false);
    server::generateDemo(m_db->handle(), {});
}

void TestDemoData::sameSeedSameData()
{
    const QByteArray first = demoHash(1);
    QCOMPARE(demoHash(1), first);
    QVERIFY(demoHash(2) != first);
}

void TestDemoData::inventories()
{
    QCOMPARE(m_db->rows(QStringLiteral("SELECT ID_INVENTARIO, SITUACAO, CODIGO_ALMOXARIFADO,"
                                       " DATA_BASE_ESTOQUE IS NULL, DATA_FIM_CONTAGEM IS NULL"
                                       " FROM KORVA_PCP__INVENTARIO ORDER BY 1")),
             (Rows{{QStringLiteral("i:1"), QStringLiteral("i:2"), QStringLiteral("i:1"),
                    QStringLiteral("i:0"), QStringLiteral("i:0")},
                   {QStringLiteral("i:2"), QStringLiteral("i:1"), QStringLiteral("i:2"),
                    QStringLiteral("i:1"), QStringLiteral("i:0")},
                   {QStringLiteral("i:3"), QStringLiteral("i:0"), QStringLiteral("i:1"),
                    QStringLiteral("i:1"), QStringLiteral("i:1")},
                   {QStringLiteral("i:4"), QStringLiteral("i:2"), QStringLiteral("i:3"),
                    QStringLiteral("i:0"), QStringLiteral("i:0")}}));
}

void TestDemoData::companiesAndPriceTables()
{
    QCOMPARE(m_db->value(QStringLiteral(
                 "SELECT RAZAO_SOCIAL FROM KORVA_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1")),
             QStringLiteral("t:Frigorífico São Tomé Ltda"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT TABELA_PRECO_ESTOQUE FROM KORVA_VEN__PARAMETROS"
                                        " WHERE CODIGO_EMPRESA = 1")),
             QStringLiteral("i:11"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT TABELA_PRECO_ESTOQUE FROM KORVA_VEN__PARAMETROS"
                                        " WHERE CODIGO_EMPRESA = 2")),
             QStringLiteral("none"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT NUMERO_TABELA FROM KORVA_VEN__TABELA_PRECO"
                                        " WHERE CANCELADO <> 0")),
             QStringLiteral("i:90"));
}

void TestDemoData::readingRuleCases_data()
{
    QTest::addColumn<int>("inventoryProduct");
    QTest::addColumn<int>("notCounted");

    QTest::newRow("base date: M at 23:59:59 is out") << 10001 << 1;
    QTest::newRow("base date: A at the base time and never left are out") << 10002 << 2;
    QTest::newRow("reading code X is out") << 10008 << 1;
    QTest::newRow("end of count: M at midnight and A are out") << 20001 << 2;
    QTest::newRow("neither date: nothing counts") << 30001 << 2;
}

void TestDemoData::readingRuleCases()
{
    QFETCH(int, inventoryProduct);
    QFETCH(int, notCounted);
    const QStringList counts = countedBoxes(*m_db, inventoryProduct).split(QLatin1Char(' '));
    const int all = counts[0].mid(2).toInt();
    const int passing = int(counts[1].mid(2).toDouble());
    QCOMPARE(all - passing, notCounted);
}

void TestDemoData::balanceCases()
{
    const Rows balance =
        m_db->rows(QStringLiteral("SELECT ID_INVENTARIO_PRODUTO, DESCRICAO_PRODUTO"
                                  " FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0)"
                                  " WHERE ID_INVENTARIO_PRODUTO IN (10004, 10005, 10006)"));
    QCOMPARE(balance,
             (Rows{{QStringLiteral("i:10004"), QStringLiteral("t:MAMINHA BOVINA RESFRIADA")},
                   {QStringLiteral("i:10005"),
                    QStringLiteral("t:FRALDINHA BOV. RESF. (ETIQUETA ANTIGA)")}}));
    QCOMPARE(countedBoxes(*m_db, 10004), QStringLiteral("i:0 r:0"));
}

void TestDemoData::productWithoutValues()
{
    const QString date = QStringLiteral("(SELECT DATA_BASE_ESTOQUE FROM KORVA_PCP__INVENTARIO"
                                        " WHERE ID_INVENTARIO = 1)");
    const QString calls = QStringLiteral(
        "SELECT KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(%1, %2, 1) IS NULL,"
        " KORVA_MAT__CUSTO_MEDIO(50000 + %1, %2, 1) IS NULL,"
        " KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(11, %1, %2) IS NULL,"
        " KORVA_MAT__F_VALOR_ULTIMA_ENTRADA(50000 + %1, %2, 1, 1) IS NULL");
    const QStringList none(4, QStringLiteral("i:1"));
    const QStringList all(4, QStringLiteral("i:0"));
    QCOMPARE(m_db->rows(calls.arg(7).arg(date)), Rows{none});
    QCOMPARE(m_db->rows(calls.arg(1).arg(date)), Rows{all});
}

void TestDemoData::secondRunFailsAndKeepsTheData()
{
    ServerDb db(QStringLiteral(":memory:"), false);
    server::generateDemo(db.handle(), {});
    const QByteArray before = dumpHash(db);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, server::generateDemo(db.handle(), {}));
    QCOMPARE(dumpHash(db), before);
}

void TestDemoData::large()
{
    ServerDb db(QStringLiteral(":memory:"), false);
    server::generateDemo(db.handle(), {server::DemoSize::Large, 1});
    QCOMPARE(db.rows(QStringLiteral("SELECT COUNT(DISTINCT ip.ID_INVENTARIO_PRODUTO), COUNT(*)"
                                    "  FROM KORVA_PCP__INVENTARIO_PRODUTO ip"
                                    "  JOIN KORVA_PCP__INVENTARIO_CONTAGEM ic"
                                    "    ON ic.ID_INVENTARIO_PRODUTO = ip.ID_INVENTARIO_PRODUTO"
                                    " WHERE ip.ID_INVENTARIO = 5")),
             (Rows{{QStringLiteral("i:5000"), QStringLiteral("i:500000")}}));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM "
                                     "KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(5, 0)")),
             QStringLiteral("i:5000"));
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
