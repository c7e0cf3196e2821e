/*
 * Generates demo plants on test servers and checks their rows, the inventory cases they hold and
 * how the generator treats repeated runs and bad sizes. generate picks the call for the back end,
 * dump flattens the tables to lines that can be compared whole, and countedBoxes applies the
 * reading rule to one inventory product. initTestCase builds a small plant that the other tests
 * share and only read; tests that generate data do so on a TestServer of their own.
 */
#include "../demosink_p.h"
#include "server/demodata.h"
#include "server/postgressetup.h"
#include "serversql.h"
#include "tests/support/testserver.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <stdexcept>

// The demo plant on the test run's back end, and the same plant on both.
namespace {

// Every demo table's rows, one line per row in the order of all columns.
QStringList dump(TestServer &server)
{
    QStringList lines;
    for (int t = 0; t < server::kDemoTableCount; ++t) {
        const server::DemoTableInfo &info = server::demoTableInfo(server::DemoTable(t));
        QStringList columns;
        for (const server::DemoColumn &c : info.columns)
            columns << QString::fromLatin1(c.name);
        // Ordering by the full column list makes the result independent of the order of insertion,
        // so two dumps can be compared line by line. Both uses of %1 are filled by the one
        // argument.
        const QString select =
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                .arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(info.name));
        for (const QStringList &row : ServerSql(server).rows(select))
            lines << QString::fromLatin1(info.name) + u'|' + row.join(u'|');
    }
    return lines;
}

void generate(TestServer &server, const server::DemoOptions &opt)
{
    if (server.serverBackEnd() == TestServer::BackEnd::Sqlite)
        server::generateDemo(server.sqliteHandle(), opt);
    else
        server::generateDemo(server.postgresHandle(), opt);
}

// Counted boxes of an inventory product, "all passing": all of them, and
// those that pass the report's reading rule.
QString countedBoxes(TestServer &server, int inventoryProduct)
{
    // An M box passes if its label date is no later than the base day plus 0.99998 of a day, about
    // 23:59:58. Without a base date the limit is the end-of-count day plus 0.99999 minus 1, about
    // 23:59:59 on the day before. An A box must have left strictly after the exact base time. A
    // comparison with NULL is not true, so a missing date fails the box. SUM over no boxes is
    // NULL, which the outer NVL turns into 0.
    return server.value(
        QStringLiteral("SELECT COUNT(*) || ' ' || NVL(SUM(CASE WHEN"
                       "  (ic.LEITURA = 'M' AND l.DATA_ETIQUETA <= NVL(TRUNC(i.DATA_BASE_ESTOQUE)"
                       "      + 0.99998, (TRUNC(i.DATA_FIM_CONTAGEM) + 0.99999) - 1))"
                       "  OR (ic.LEITURA = 'A' AND l.DATA_MOVIMENTACAO_SAIDA > i.DATA_BASE_ESTOQUE)"
                       "  THEN 1 ELSE 0 END), 0)"
                       "  FROM KORVA_PCP.INVENTARIO_CONTAGEM ic"
                       "  JOIN KORVA_PCP.LOTE_ENTRADA l ON l.ID_LOTE_ENTRADA = ic.ID_LOTE_ENTRADA"
                       "  JOIN KORVA_PCP.INVENTARIO_PRODUTO ip"
                       "    ON ip.ID_INVENTARIO_PRODUTO = ic.ID_INVENTARIO_PRODUTO"
                       "  JOIN KORVA_PCP.INVENTARIO i ON i.ID_INVENTARIO = ip.ID_INVENTARIO"
                       " WHERE ic.ID_INVENTARIO_PRODUTO = %1")
            .arg(inventoryProduct));
}

} // namespace

// QtTest runs the tests in the order declared here and fills each one's rows from the slot with
// the same name plus _data. m_server must stay unchanged after initTestCase, because later tests
// compare against it.
class TestDemoData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameSeedSameData();
    void inventories();
    void companiesAndPriceTables();
    void readingRuleCases_data();
    void readingRuleCases();
    void balanceCases();
    void productWithoutValues();
    void secondRunFailsAndKeepsTheData();
    void sameRowsOnBothBackEnds();
    void large();
    void plantByNumbers_data();
    void plantByNumbers();
    void plantNumbersOutOfRange_data();
    void plantNumbersOutOfRange();

private:
    std::unique_ptr<TestServer> m_server;
};

void TestDemoData::initTestCase()
{
    m_server = std::make_unique<TestServer>(TestServer::SmallDemo);
}

void TestDemoData::sameSeedSameData()
{
    TestServer again(TestServer::SchemaOnly);
    generate(again, {});
    // The shared plant was made by TestServer and the new one by generate with default options, so
    // equal dumps also show that both routes give the same plant.
    const QStringList first = dump(*m_server);
    QCOMPARE(dump(again), first);
    TestServer other(TestServer::SchemaOnly);
    generate(other, {server::DemoSize::Small, 2});
    QVERIFY(dump(other) != first);
}

void TestDemoData::inventories()
{
    QCOMPARE(m_server->value(QStringLiteral(
                 "SELECT COUNT(*) FROM KORVA_PCP.INVENTARIO WHERE ID_INVENTARIO BETWEEN 1 AND 4")),
             QStringLiteral("4"));
    // DECODE treats NULL as equal to NULL, which = does not, so it can turn a missing date into a
    // word.
    const QString shape =
        QStringLiteral("SELECT SITUACAO || '/' || CODIGO_ALMOXARIFADO || '/' ||"
                       " DECODE(DATA_BASE_ESTOQUE, NULL, 'sem base', 'base') || '/' ||"
                       " DECODE(DATA_FIM_CONTAGEM, NULL, 'sem fim', 'fim')"
                       " FROM KORVA_PCP.INVENTARIO WHERE ID_INVENTARIO = %1");
    QCOMPARE(m_server->value(shape.arg(1)), QStringLiteral("2/1/base/fim"));
    QCOMPARE(m_server->value(shape.arg(2)), QStringLiteral("1/2/sem base/fim"));
    QCOMPARE(m_server->value(shape.arg(3)), QStringLiteral("0/1/sem base/sem fim"));
    QCOMPARE(m_server->value(shape.arg(4)), QStringLiteral("2/3/base/fim"));
    // A base time of 18:00 separates the two halves of the reading rule: an M label from 20:00
    // that day still passes, an A box that left at 18:00 does not.
    QCOMPARE(
        m_server->value(QStringLiteral("SELECT TO_CHAR(DATA_BASE_ESTOQUE, 'YYYY-MM-DD HH24:MI:SS')"
                                       " FROM KORVA_PCP.INVENTARIO WHERE ID_INVENTARIO = 1")),
        QStringLiteral("2024-03-10 18:00:00"));
}

void TestDemoData::companiesAndPriceTables()
{
    QCOMPARE(m_server->value(QStringLiteral(
                 "SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1")),
             QStringLiteral("Frigorífico São Tomé Ltda"));
    // Price table 11 is also the one productWithoutValues asks for a price.
    QCOMPARE(m_server->value(QStringLiteral("SELECT TABELA_PRECO_ESTOQUE FROM KORVA_VEN.PARAMETROS"
                                            " WHERE CODIGO_EMPRESA = 1")),
             QStringLiteral("11"));
    QCOMPARE(m_server->value(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN.PARAMETROS"
                                            " WHERE CODIGO_EMPRESA = 2")),
             QStringLiteral("0"));
    QCOMPARE(m_server->value(QStringLiteral("SELECT NUMERO_TABELA FROM KORVA_VEN.TABELA_PRECO"
                                            " WHERE CANCELADO <> 0")),
             QStringLiteral("90"));
}

void TestDemoData::readingRuleCases_data()
{
    QTest::addColumn<int>("inventoryProduct");
    QTest::addColumn<int>("notCounted");

    // With base day 2024-03-10 the limit is about 23:59:58.3 that evening, so a label at 23:59:59
    // misses it by less than a second.
    QTest::newRow("base date: M at 23:59:59 is out") << 10001 << 1;
    // One box fails because the comparison is strict, the other because its exit date is NULL.
    QTest::newRow("base date: A at the base time and never left are out") << 10002 << 2;
    QTest::newRow("reading code X is out") << 10008 << 1;
    // The limit falls on the day before the end of count, so midnight of the end day is already
    // too late. The A box fails because there is no base date to compare with.
    QTest::newRow("end of count: M at midnight and A are out") << 20001 << 2;
    // With both dates NULL no box can pass, so the difference of 2 is also the full number of
    // counted boxes.
    QTest::newRow("neither date: nothing counts") << 30001 << 2;
}

void TestDemoData::readingRuleCases()
{
    QFETCH(int, inventoryProduct);
    QFETCH(int, notCounted);
    const QStringList counts = countedBoxes(*m_server, inventoryProduct).split(u' ');
    // A failed QCOMPARE leaves the function, so the indexing below is reached only with two parts.
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts[0].toInt() - counts[1].toInt(), notCounted);
}

void TestDemoData::balanceCases()
{
    const QString balance =
        QStringLiteral("SELECT DESCRICAO_PRODUTO FROM table(KORVA_PCP.PKG_INVENTARIO"
                       ".PPL_SALDO_ANTERIOR(1, 0)) s WHERE ID_INVENTARIO_PRODUTO = %1");
    QCOMPARE(m_server->value(balance.arg(10004)), QStringLiteral("MAMINHA BOVINA RESFRIADA"));
    QCOMPARE(m_server->value(balance.arg(10005)),
             QStringLiteral("FRALDINHA BOV. RESF. (ETIQUETA ANTIGA)"));
    QCOMPARE(m_server->value(QStringLiteral("SELECT COUNT(*) FROM table(KORVA_PCP.PKG_INVENTARIO"
                                            ".PPL_SALDO_ANTERIOR(1, 0)) s"
                                            " WHERE ID_INVENTARIO_PRODUTO = 10006")),
             QStringLiteral("0"));
    // No box of 10004 was counted, yet the balance above lists it: a product needs no count to
    // appear there.
    QCOMPARE(countedBoxes(*m_server, 10004), QStringLiteral("0 0"));
}

void TestDemoData::productWithoutValues()
{
    const QString date = QStringLiteral("(SELECT DATA_BASE_ESTOQUE FROM KORVA_PCP.INVENTARIO"
                                        " WHERE ID_INVENTARIO = 1)");
    // Each call adds one letter, n for NULL and v for a value, so one row tells about all four
    // functions. %1 is the product and %2 the date; two of the functions take 50000 plus the
    // product, 50007 for product 7.
    const QString calls = QStringLiteral(
        "SELECT DECODE(KORVA_PCP.PKG_CUSTO_PRODUTO.CUSTO_PRODUTO(%1, %2, 1), NULL, 'n', 'v') ||"
        " DECODE(KORVA_MAT.CUSTO_MEDIO(50000 + %1, %2, 1), NULL, 'n', 'v') ||"
        " DECODE(KORVA_VEN.PKG_AJUSTE_PRECO_ITEM.PRECO_CALCULADO_DATA(11, %1, %2), NULL, 'n',"
        " 'v') ||"
        " DECODE(KORVA_MAT.F_VALOR_ULTIMA_ENTRADA(50000 + %1, %2, 1, 1), NULL, 'n', 'v')"
        " FROM DUAL");
    QCOMPARE(m_server->value(calls.arg(7).arg(date)), QStringLiteral("nnnn"));
    // The same calls give values for product 1, so the NULLs above come from product 7 and not
    // from the date or the other arguments.
    QCOMPARE(m_server->value(calls.arg(1).arg(date)), QStringLiteral("vvvv"));
}

void TestDemoData::secondRunFailsAndKeepsTheData()
{
    TestServer server(TestServer::SchemaOnly);
    generate(server, {});
    const QStringList before = dump(server);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, generate(server, {}));
    QCOMPARE(dump(server), before);
}

void TestDemoData::sameRowsOnBothBackEnds()
{
    // In a PostgreSQL run m_server is already the PostgreSQL side and the SQLite plant is made
    // beside it; in an SQLite run both sides would be the same back end.
    if (TestServer::backEnd() != TestServer::BackEnd::Postgres)
        QSKIP("needs the PostgreSQL cluster: runs in the .postgres test");
    TestServer sqlite(TestServer::SmallDemo, TestServer::BackEnd::Sqlite);
    const QStringList expected = dump(sqlite);
    const QStringList actual = dump(*m_server);
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
}

void TestDemoData::large()
{
    TestServer server(TestServer::SchemaOnly);
    QElapsedTimer timer;
    timer.start();
    generate(server, {server::DemoSize::Large, 1});
    qInfo("large plant on %s: %lld ms", qPrintable(TestServer::backEndName()), timer.elapsed());
    // The join repeats a product for each of its boxes, hence DISTINCT for the products and a
    // plain count for the boxes: 500000 over 5000 is an average of 100 each.
    QCOMPARE(server.value(QStringLiteral("SELECT COUNT(DISTINCT ip.ID_INVENTARIO_PRODUTO) || '/' ||"
                                         " COUNT(*) FROM KORVA_PCP.INVENTARIO_PRODUTO ip"
                                         "  JOIN KORVA_PCP.INVENTARIO_CONTAGEM ic"
                                         "    ON ic.ID_INVENTARIO_PRODUTO ="
                                         "       ip.ID_INVENTARIO_PRODUTO"
                                         " WHERE ip.ID_INVENTARIO = 5")),
             QStringLiteral("5000/500000"));
    QCOMPARE(server.value(QStringLiteral("SELECT COUNT(*) FROM table(KORVA_PCP.PKG_INVENTARIO"
                                         ".PPL_SALDO_ANTERIOR(5, 0)) s")),
             QStringLiteral("5000"));
    // The large plant's rows are what the benchmark's figures were taken on:
    // its readings and weights stay as they were first generated.
    QCOMPARE(server.value(QStringLiteral("SELECT SUM(DECODE(ic.LEITURA, 'A', 1, 0)) || '/' ||"
                                         " SUM(ROUND(l.PESO * 1000))"
                                         "  FROM KORVA_PCP.INVENTARIO_CONTAGEM ic"
                                         "  JOIN KORVA_PCP.LOTE_ENTRADA l"
                                         "    ON l.ID_LOTE_ENTRADA = ic.ID_LOTE_ENTRADA"
                                         " WHERE ic.ID_INVENTARIO_PRODUTO > 50000")),
             QStringLiteral("5047/9497883574"));
    QCOMPARE(server.value(QStringLiteral("SELECT DESCRICAO || '/' || CODIGO_PRODUTO FROM"
                                         " KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = 15000")),
             QStringLiteral("CORTE DE FRANGO REF. 5000 CONGELADO/25000"));
}

void TestDemoData::plantByNumbers_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("perProduct");
    QTest::addColumn<int>("inAll");
    QTest::addColumn<QString>("expected"); // products/boxes/fewest/most per product

    // In these rows a 0 means that the number is not given.
    QTest::newRow("boxes per product") << 7 << 3 << 0 << QStringLiteral("7/21/3/3");
    // 20 over 7 is 2 with 6 left: six products get 3 boxes and one gets 2.
    QTest::newRow("boxes in all spread evenly") << 7 << 0 << 20 << QStringLiteral("7/20/2/3");
    QTest::newRow("fewer boxes than products") << 5 << 0 << 3 << QStringLiteral("5/3/0/1");
    QTest::newRow("products alone: 100 boxes each")
        << 2 << 0 << 0 << QStringLiteral("2/200/100/100");
}

// A plant of inventory 5 sized by numbers: every product is listed (with its
// uncounted boxes in stock), the counted boxes are as many as asked.
void TestDemoData::plantByNumbers()
{
    QFETCH(int, products);
    QFETCH(int, perProduct);
    QFETCH(int, inAll);
    QFETCH(QString, expected);
    server::DemoOptions options;
    options.products = products;
    options.boxesPerProduct = perProduct;
    options.boxes = inAll;
    TestServer server(TestServer::SchemaOnly);
    generate(server, options);
    // The LEFT JOIN keeps products without counted boxes, and COUNT of the joined id gives them 0.
    // An inner join would turn the 5/3/0/1 of 3 boxes over 5 products into 3/3/1/1.
    QCOMPARE(server.value(QStringLiteral(
                 "SELECT COUNT(*) || '/' || SUM(n) || '/' || MIN(n) || '/' || MAX(n) FROM"
                 " (SELECT ip.ID_INVENTARIO_PRODUTO, COUNT(ic.ID_INVENTARIO_CONTAGEM) n"
                 "    FROM KORVA_PCP.INVENTARIO_PRODUTO ip"
                 "    LEFT JOIN KORVA_PCP.INVENTARIO_CONTAGEM ic"
                 "      ON ic.ID_INVENTARIO_PRODUTO = ip.ID_INVENTARIO_PRODUTO"
                 "   WHERE ip.ID_INVENTARIO = 5 GROUP BY ip.ID_INVENTARIO_PRODUTO)")),
             expected);
    QCOMPARE(server.value(QStringLiteral("SELECT COUNT(*) FROM table(KORVA_PCP.PKG_INVENTARIO"
                                         ".PPL_SALDO_ANTERIOR(5, 0)) s")),
             QString::number(products));
    // The small plant's inventories come first, as in every size.
    QCOMPARE(countedBoxes(server, 10001), countedBoxes(*m_server, 10001));
}

void TestDemoData::plantNumbersOutOfRange_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("perProduct");
    QTest::addColumn<qint64>("inAll");

    // 10 times 2 is 20, so the numbers agree; giving both is what is refused.
    QTest::newRow("boxes per product and in all") << 10 << 2 << qint64(20);
    QTest::newRow("negative products") << -1 << 0 << qint64(0);
    QTest::newRow("more than a million products") << 1000001 << 0 << qint64(0);
    QTest::newRow("more than a hundred million boxes") << 10 << 0 << qint64(100000001);
    // The limit on boxes also holds for the product of the two numbers: 1000000 times 101 is 101
    // million.
    QTest::newRow("per product past a hundred million in all") << 1000000 << 101 << qint64(0);
    QTest::newRow("boxes without products on the small plant") << 0 << 5 << qint64(0);
}

// Sizes out of range are refused before anything is written.
void TestDemoData::plantNumbersOutOfRange()
{
    QFETCH(int, products);
    QFETCH(int, perProduct);
    QFETCH(qint64, inAll);
    server::DemoOptions options;
    options.products = products;
    options.boxesPerProduct = perProduct;
    options.boxes = inAll;
    // demoPlant refuses the numbers without needing a database. generate is then held to throwing
    // some std::exception and to leaving the product table empty.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, server::demoPlant(options));
    TestServer server(TestServer::SchemaOnly);
    QVERIFY_THROWS_EXCEPTION(std::exception, generate(server, options));
    QCOMPARE(server.value(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN.PRODUTO")),
             QStringLiteral("0"));
}

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
