/*
 * Checks the server's routines by what a client sees: stock balance, costs and prices, posting of
 * documents, error messages, session state and the role password. Helpers write fixture rows and
 * dates as server SQL and join them into one block, which ServerSql runs on a TestServer.
 * initTestCase() pins the clock and fills one server for the tests that leave its records alone. A
 * test that changes records, or needs an untouched session, builds a server of its own through
 * Own. Expected values are plain text without a type mark, since the two back ends share them.
 */
#include "db/database.h"
#include "db/query.h"
#include "serversql.h"
#include "tests/support/testserver.h"

#include <QTest>

#include <memory>

// The server routines' contract, the same on either back end: every fixture
// and every call is the server's own SQL.
//
// The server's clock is pinned at 2024-03-11 09:00:00 and the fixtures' dates
// are written from it (date() below), as the server's SQL has no date literal.
namespace {

using Rows = QList<QStringList>;

// Text for the lists below, from UTF-8 literals or QStrings.
struct Text
{
    // Neither constructor is explicit, so that one brace list can mix literals and QStrings.
    // Literals are read as UTF-8 because several contain accents.
    Text(const char *utf8) : value(QString::fromUtf8(utf8)) {}
    Text(const QString &text) : value(text) {}
    QString value;
};

// The order is kept, since the items become column values of an INSERT, arguments of a call or
// cells of an expected row.
QStringList list(std::initializer_list<Text> items)
{
    QStringList out;
    for (const Text &t : items)
        out << t.value;
    return out;
}

// UTC keeps the pinned time the same whatever time zone the tests run in.
const QDateTime kNow(QDate(2024, 3, 11), QTime(9, 0), Qt::UTC);

// A date-time as a server expression on the pinned clock.
QString date(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    // Seconds are counted from midnight of the pinned day and may be negative. For 2024-03-10
    // 18:00 that is -86400 + 64800 = -21600, a quarter of a day before 2024-03-11.
    const qint64 seconds = kNow.date().daysTo(QDate(y, m, d)) * 86400 + h * 3600 + mi * 60 + s;
    // Whole days are written as days: 2024-03-01 gives -10. The remainder of an exact multiple is
    // zero for negative numbers too, so earlier dates take this branch as well.
    if (seconds % 86400 == 0)
        return QStringLiteral("(TRUNC(SYSDATE) + (%1))").arg(seconds / 86400);
    // The division is left to the server, so the fraction of a day is worked out in its own
    // arithmetic. The brackets keep a minus sign from standing directly after the plus.
    return QStringLiteral("(TRUNC(SYSDATE) + (%1) / 86400)").arg(seconds);
}

// The statements as one block, run all or nothing.
QString block(const QStringList &statements)
{
    // The last statement needs its own semicolon before END, as the join puts separators between
    // the statements and none at the end.
    return QStringLiteral("BEGIN ") + statements.join(QStringLiteral("; ")) +
           QStringLiteral("; END;");
}

QString insert(const char *table, std::initializer_list<Text> values)
{
    // Values go into the SQL as they are, so a text must bring its own quotes. Passing both parts
    // to one arg() call keeps a percent sign with a digit inside a value from being taken for a
    // placeholder.
    return QStringLiteral("INSERT INTO %1 VALUES (%2)")
        .arg(QLatin1String(table), list(values).join(QStringLiteral(", ")));
}

// Four inventories cover the ways to choose the moment of the count: 10 and 13 have a base date,
// 11 has just the end of the count, and 12 has neither. The boxes of product 1 in warehouse 1
// enter or leave close to those moments, so each inventory adds up a different set. Product 3 gets
// no box at all.
QString stock()
{
    const QString null = QStringLiteral("NULL");
    // Boxes 2 and 3 enter one second apart, at 23:59:58 and 23:59:59 on 2024-03-10, on either side
    // of the base date's cut-off. Box 4 leaves at 20:00 that day and box 5 at 08:00 the next.
    // Changing one of these times changes the sums expected in balance_data().
    return block({
        insert("KORVA_FIS.EMPRESA", {"1", "'Empresa Um'", null, null}),
        insert("KORVA_MAT.ALMOXARIFADO", {"1", QStringLiteral("'Câmara 1'"), "1"}),
        insert("KORVA_MAT.ALMOXARIFADO", {"2", QStringLiteral("'Câmara 2'"), "1"}),
        insert("KORVA_VEN.PRODUTO", {"1", "101", "501", "'PRODUTO UM'", "'KG'", null}),
        insert("KORVA_VEN.PRODUTO", {"2", "102", "502", "'PRODUTO DOIS'", "'KG'", null}),
        insert("KORVA_VEN.PRODUTO", {"3", "103", "503", "'PRODUTO TRES'", "'KG'", null}),
        insert("KORVA_PCP.INVENTARIO",
               {"10", date(2024, 3, 11), date(2024, 3, 11, 6), date(2024, 3, 11, 18),
                date(2024, 3, 10, 18), "2", "1", null, null}),
        insert("KORVA_PCP.INVENTARIO", {"11", date(2024, 3, 10), date(2024, 3, 10, 6),
                                        date(2024, 3, 10, 21), null, "1", "1", null, null}),
        insert("KORVA_PCP.INVENTARIO",
               {"12", date(2024, 3, 11), null, null, null, "0", "1", null, null}),
        insert("KORVA_PCP.INVENTARIO_PRODUTO", {"1001", "10", "1"}),
        insert("KORVA_PCP.INVENTARIO_PRODUTO", {"1002", "10", "2"}),
        insert("KORVA_PCP.INVENTARIO_PRODUTO", {"1003", "10", "3"}),
        insert("KORVA_PCP.INVENTARIO_PRODUTO", {"1101", "11", "1"}),
        insert("KORVA_PCP.INVENTARIO",
               {"13", date(2024, 3, 11), date(2024, 3, 11, 6), date(2024, 3, 11, 18),
                date(2024, 3, 10, 18), "2", "2", null, null}),
        insert("KORVA_PCP.INVENTARIO_PRODUTO", {"1201", "12", "1"}),
        insert("KORVA_PCP.INVENTARIO_PRODUTO", {"1301", "13", "2"}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"1", "9001", "1", "1", "10.0", date(2024, 3, 1), null, null}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"2", "9002", "1", "1", "12.5", date(2024, 3, 10, 23, 59, 58), null, null}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"3", "9003", "1", "1", "7.0", date(2024, 3, 10, 23, 59, 59), null, null}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"4", "9004", "1", "1", "3.0", date(2024, 3, 1), date(2024, 3, 10, 20), null}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"5", "9005", "1", "1", "4.25", date(2024, 3, 1), date(2024, 3, 11, 8), null}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"6", "9006", "1", "2", "100.0", date(2024, 3, 1), null, null}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"7", "9007", "2", "1", "20.0", date(2024, 3, 2), null, "'DOIS ETIQUETA'"}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"8", "9008", "2", "1", "30.0", date(2024, 3, 2), null, null}),
        // Warehouse 2: a label that repeats the product's name, none, another.
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"9", "9009", "2", "2", "1.5", date(2024, 3, 2), null, "'PRODUTO DOIS'"}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"10", "9010", "2", "2", "2.5", date(2024, 3, 2), null, null}),
        insert("KORVA_PCP.LOTE_ENTRADA",
               {"11", "9011", "2", "2", "4.0", date(2024, 3, 2), null, "'OUTRA ETIQUETA'"}),
    });
}

// Records for the four value routines. Each group has neighbours that a wrong condition would pick
// up: another warehouse or company, a later date, or a second record with the same date-time.
QString values()
{
    const QString null = QStringLiteral("NULL");
    // Two price items of table 11 overlap from 2024-03-11 on, since the one at 22.0 has no end.
    // Entries 2 and 3 have the same date-time and differ in number and value. Entry 4 lies after
    // the pinned clock.
    return block({
        insert("KORVA_PCP.CUSTO_PRODUTO", {"1", "1", date(2024, 3, 1), "10.0"}),
        insert("KORVA_PCP.CUSTO_PRODUTO", {"1", "1", date(2024, 3, 10), "11.0"}),
        insert("KORVA_PCP.CUSTO_PRODUTO", {"1", "1", date(2024, 3, 11), "12.0"}),
        insert("KORVA_PCP.CUSTO_PRODUTO", {"1", "2", date(2024, 3, 1), "99.0"}),
        insert("KORVA_MAT.CUSTO_MEDIO_HISTORICO", {"501", "1", date(2024, 2, 1), "5.5"}),
        insert("KORVA_MAT.CUSTO_MEDIO_HISTORICO", {"501", "1", date(2024, 3, 5), "6.25"}),
        insert("KORVA_MAT.CUSTO_MEDIO_HISTORICO", {"501", "2", date(2024, 3, 5), "8.0"}),
        insert("KORVA_VEN.TABELA_PRECO_ITEM",
               {"11", "1", date(2024, 1, 1), date(2024, 2, 29), "20.0", null}),
        insert("KORVA_VEN.TABELA_PRECO_ITEM", {"11", "1", date(2024, 3, 1), null, "22.0", "10.0"}),
        insert("KORVA_VEN.TABELA_PRECO_ITEM", {"11", "1", date(2024, 3, 11), null, "30.0", null}),
        insert("KORVA_VEN.TABELA_PRECO_ITEM",
               {"11", "2", date(2024, 3, 1), date(2024, 3, 10), "15.0", null}),
        insert("KORVA_MAT.ENTRADA_MATERIAL",
               {"1", "1", "1", "501", date(2024, 3, 1, 8), "10", "9.0", "'NF1'"}),
        insert("KORVA_MAT.ENTRADA_MATERIAL",
               {"2", "1", "1", "501", date(2024, 3, 5, 10), "10", "9.5", "'NF2'"}),
        insert("KORVA_MAT.ENTRADA_MATERIAL",
               {"3", "1", "1", "501", date(2024, 3, 5, 10), "10", "9.75", "'NF3'"}),
        insert("KORVA_MAT.ENTRADA_MATERIAL",
               {"4", "1", "1", "501", date(2024, 3, 12), "10", "11.0", "'NF4'"}),
        insert("KORVA_MAT.ENTRADA_MATERIAL",
               {"5", "1", "2", "501", date(2024, 3, 1), "10", "50.0", "'NF5'"}),
    });
}

// Two pending errors for the same document. The later date is inserted first, so a result sorted
// by date can't come out right by mere order of insertion.
QString pendencias()
{
    return block({
        insert("KORVA_FIS.DOCUMENTO_PENDENCIA",
               {"1", "'000123'", "1", date(2024, 3, 11), "5501", "'NF-e'",
                QStringLiteral("'Conta não encontrada.'")}),
        insert("KORVA_FIS.DOCUMENTO_PENDENCIA", {"1", "'000123'", "2", date(2024, 3, 10), "5502",
                                                 "'ICMS'", QStringLiteral("'Período fechado.'")}),
    });
}

// The alias after table(...) and the package name with dots are the server's own syntax. Sorting
// by description as well fixes the order when one product has several labels.
const char kBalance[] = "SELECT ID_INVENTARIO, ID_INVENTARIO_PRODUTO, CODIGO_PRODUTO,"
                        " CODIGO_MATERIAL, SEQUENCIAL_PRODUTO, DESCRICAO_PRODUTO, PESO_ESTOQUE,"
                        " QUANTIDADE_ESTOQUE"
                        " FROM table(KORVA_PCP.PKG_INVENTARIO.PPL_SALDO_ANTERIOR(%1)) ppl"
                        " ORDER BY ID_INVENTARIO_PRODUTO, DESCRICAO_PRODUTO";

// The user's name depends on how the test connects, so a row written by the session's own user
// shows a fixed word. Another user's name would appear as it is. The text holds an accent and has
// to be read as UTF-8.
const char kInconsistencies[] =
    "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO,"
    " DECODE(USUARIO, USER, 'sessão', USUARIO)"
    " FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY DATA";

// The placeholder takes both arguments, company and document number, as SQL text.
const char kPost[] = "BEGIN KORVA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_DOCUMENTO(%1); END;";
const char kRecord[] = "BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;";
const char kClear[] = "BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA; END;";

} // namespace

class TestKorvaRoutines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void balance_data();
    void balance();
    void balanceErrors();
    void valueRoutines_data();
    void valueRoutines();
    void routinesComputeInDecimal();
    void postingKeepsInconsistenciesUntilCleared();
    void postingWithoutInconsistencies();
    void pendingInconsistenciesArePerConnection();
    void companyIsPerSession();
    void mensagemErro_data();
    void mensagemErro();
    void sessionRowsArePerConnection();
    void rolePasswordIsCheckedByTheServer();

private:
    // A server of its own for a test that changes what others read.
    struct Own
    {
        // The server must exist before the ServerSql that connects to it. Members are built in the
        // order they are declared and destroyed in reverse, so sql has to stay below server. The
        // clock is pinned before a test can insert dates.
        Own() : server(TestServer::SchemaOnly), sql(server) { server.setServerNow(kNow); }
        TestServer server;
        ServerSql sql;
    };

    // The stock, the value records and the pending postings, read by the
    // tests that change nothing.
    std::unique_ptr<TestServer> m_server;
    // Uses the server above, so it has to be released first.
    std::unique_ptr<ServerSql> m_sql;
};

void TestKorvaRoutines::initTestCase()
{
    m_server = std::make_unique<TestServer>(TestServer::SchemaOnly);
    // Must come before the fixtures: their dates are offsets from SYSDATE and are worked out when
    // the inserts run. With the real clock they would all be shifted.
    m_server->setServerNow(kNow);
    m_sql = std::make_unique<ServerSql>(*m_server);
    m_sql->run(stock());
    m_sql->run(values());
    m_sql->run(pendencias());
}

void TestKorvaRoutines::cleanupTestCase()
{
    // The connection's user goes before the server it is connected to.
    m_sql.reset();
    m_server.reset();
}

void TestKorvaRoutines::balance_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<Rows>("expected");

    // Weight 26.75 is 10.0 + 12.5 + 4.25, from boxes 1, 2 and 5. Box 3 entered a second after the
    // cut-off and box 4 had left at 20:00. Box 5 left the next morning and still counts.
    const QStringList um = list({"10", "1001", "101", "501", "1", "PRODUTO UM", "26.75", "3"});
    // Product 2 gives two rows, because a box with a label of its own is summed under that label
    // and not under the product's name.
    const QStringList doisEtiqueta =
        list({"10", "1002", "102", "502", "2", "DOIS ETIQUETA", "20", "1"});
    const QStringList dois = list({"10", "1002", "102", "502", "2", "PRODUTO DOIS", "30", "1"});
    // A product without stock has zeros, not nulls, and keeps its own name in the description. It
    // appears with modo 1 alone.
    const QStringList tres = list({"10", "1003", "103", "503", "3", "PRODUTO TRES", "0", "0"});

    // Base date 2024-03-10 18:00: stock at 23:59:58 of that day, in warehouse 1.
    QTest::newRow("base date, products with stock") << "10, 0" << Rows{um, doisEtiqueta, dois};
    QTest::newRow("base date, every product") << "10, 1" << Rows{um, doisEtiqueta, dois, tres};
    // No base date: stock at the end of the count, 2024-03-10 21:00.
    QTest::newRow("end of count") << "11, 0"
                                  << Rows{list({"11", "1101", "101", "501", "1", "PRODUTO UM",
                                                "14.25", "2"})};
    // Neither date: stock now, the pinned 2024-03-11 09:00.
    QTest::newRow("neither date") << "12, 0"
                                  << Rows{list({"12", "1201", "101", "501", "1", "PRODUTO UM",
                                                "29.5", "3"})};
    // A label equal to the product's name sums with the unlabelled boxes.
    QTest::newRow("label as the product's name")
        << "13, 0"
        << Rows{list({"13", "1301", "102", "502", "2", "OUTRA ETIQUETA", "4", "1"}),
                list({"13", "1301", "102", "502", "2", "PRODUTO DOIS", "4", "2"})};
    // An inventory that does not exist, or a null one, gives an empty result and no error, so a
    // caller can't tell it from an inventory without stock.
    QTest::newRow("unknown inventory") << "99, 0" << Rows{};
    QTest::newRow("null inventory") << "NULL, 0" << Rows{};
}

void TestKorvaRoutines::balance()
{
    QFETCH(QString, arguments);
    QFETCH(Rows, expected);
    // The arguments are put into the SQL text, so a case can pass NULL as easily as a number.
    QCOMPARE(m_sql->rows(QString::fromLatin1(kBalance).arg(arguments)), expected);
}

void TestKorvaRoutines::balanceErrors()
{
    // A wrong modo fails whether or not the inventory has rows.
    for (const QString &arguments :
         {QStringLiteral("10, 2"), QStringLiteral("99, 2"), QStringLiteral("10, NULL")}) {
        // The pair 99, 2 has an unknown inventory, which alone would give no rows. The error shows
        // that modo is checked before any row is looked for, and NULL is refused like a wrong
        // number.
        const QString error = m_sql->error(QString::fromLatin1(kBalance).arg(arguments));
        QVERIFY2(error.contains(QStringLiteral("ORA-20001")),
                 qPrintable(arguments + QStringLiteral(": ") + error));
    }
    // Without arguments the call has to fail on both back ends. Their messages may differ, so the
    // test asks for no particular text.
    QVERIFY(!m_sql
                 ->error(QStringLiteral("SELECT * FROM"
                                        " table(KORVA_PCP.PKG_INVENTARIO.PPL_SALDO_ANTERIOR) p"))
                 .isEmpty());
}

void TestKorvaRoutines::valueRoutines_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    // Builds the call as SQL text, for example CUSTO_MEDIO(501, NULL, 1), so dates can be passed
    // as the expressions that date() makes.
    const auto call = [](const char *routine, std::initializer_list<Text> arguments) {
        return QString::fromLatin1(routine) + u'(' + list(arguments).join(QStringLiteral(", ")) +
               u')';
    };
    const QString null = QStringLiteral("NULL");
    // The afternoon before the pinned day. It lies after the cost record of 2024-03-10 and before
    // that of 2024-03-11, so it separates "latest until then" from "latest of all".
    const QString evening = date(2024, 3, 10, 18);

    const char *custo = "KORVA_PCP.PKG_CUSTO_PRODUTO.CUSTO_PRODUTO";
    QTest::newRow("cost: record of the same day") << call(custo, {"1", evening, "1"}) << "11";
    // The record of 2024-03-10 starts 2 hours and 24 minutes later, so the one of 2024-03-01 still
    // holds. A date rounded to the nearest day would find 11 instead of 10.
    QTest::newRow("cost: earlier record")
        << call(custo, {"1", date(2024, 3, 9, 21, 36), "1"}) << "10";
    // A record counts from its very moment on, so the comparison of dates has to include equality.
    QTest::newRow("cost: exactly at a record")
        << call(custo, {"1", date(2024, 3, 11), "1"}) << "12";
    QTest::newRow("cost: other warehouse") << call(custo, {"1", evening, "2"}) << "99";
    // Without a suitable record the result is NULL and not zero, which keeps an unknown cost apart
    // from a cost of nothing.
    QTest::newRow("cost: before any record") << call(custo, {"1", date(2024, 2, 1), "1"}) << "NULL";
    QTest::newRow("cost: null date") << call(custo, {"1", null, "1"}) << "NULL";
    QTest::newRow("cost: product without records") << call(custo, {"2", evening, "1"}) << "NULL";

    const char *medio = "KORVA_MAT.CUSTO_MEDIO";
    // The records are of 2024-02-01 and 2024-03-05, and the second is the latest before the
    // evening of 2024-03-10. The last argument is the company here, while for the cost above it is
    // the warehouse.
    QTest::newRow("average: latest before the date")
        << call(medio, {"501", evening, "1"}) << "6.25";
    QTest::newRow("average: earlier date") << call(medio, {"501", date(2024, 3, 1), "1"}) << "5.5";
    QTest::newRow("average: other company") << call(medio, {"501", evening, "2"}) << "8";
    QTest::newRow("average: before any record")
        << call(medio, {"501", date(2024, 1, 1), "1"}) << "NULL";
    QTest::newRow("average: null date") << call(medio, {"501", null, "1"}) << "NULL";

    const char *preco = "KORVA_VEN.PKG_AJUSTE_PRECO_ITEM.PRECO_CALCULADO_DATA";
    // The item's 22.0 is raised by its 10 percent: 22 + 2.2 = 24.2. The item at 30.0 starts the
    // next day and must not be found yet.
    QTest::newRow("price: in force with its adjustment")
        << call(preco, {"11", "1", evening}) << "24.2";
    // The item ended on 2024-02-29, but the price is asked for a day on which it was still in
    // force.
    QTest::newRow("price: an ended item in its time")
        << call(preco, {"11", "1", date(2024, 2, 15)}) << "20";
    // Two items are in force at that moment, as the one at 22.0 has no end. The one that started
    // later wins.
    QTest::newRow("price: the later item once it starts")
        << call(preco, {"11", "1", date(2024, 3, 11, 6)}) << "30";
    // The end is stored as midnight at the start of 2024-03-10. A plain comparison with 23:59:58
    // of that day would call the item ended, so the day of the end has to count in full.
    QTest::newRow("price: the end day counts whole")
        << call(preco, {"11", "2", date(2024, 3, 10, 23, 59, 58)}) << "15";
    QTest::newRow("price: after the end day")
        << call(preco, {"11", "2", date(2024, 3, 11)}) << "NULL";
    QTest::newRow("price: other table") << call(preco, {"12", "1", evening}) << "NULL";
    QTest::newRow("price: null date") << call(preco, {"11", "1", null}) << "NULL";

    const char *entrada = "KORVA_MAT.F_VALOR_ULTIMA_ENTRADA";
    // Entries 2 and 3 were both made on 2024-03-05 at 10:00. The higher entry number decides,
    // which gives 9.75 and not 9.5, and entry 4 is left out because it lies after the date asked
    // for.
    QTest::newRow("entry: same date-time, the later entry")
        << call(entrada, {"501", evening, "1", "1"}) << "9.75";
    QTest::newRow("entry: earlier date")
        << call(entrada, {"501", date(2024, 3, 3), "1", "1"}) << "9";
    // The last two arguments are company and warehouse, in that order. This row and the next
    // change one each, so swapping them would show.
    QTest::newRow("entry: other warehouse") << call(entrada, {"501", evening, "1", "2"}) << "50";
    QTest::newRow("entry: other company") << call(entrada, {"501", evening, "2", "1"}) << "NULL";
    QTest::newRow("entry: before any entry")
        << call(entrada, {"501", date(2024, 2, 1), "1", "1"}) << "NULL";
    QTest::newRow("entry: null material") << call(entrada, {null, evening, "1", "1"}) << "NULL";
}

void TestKorvaRoutines::valueRoutines()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    // The alias gives the column the same name on both back ends, and DUAL is the one-row table
    // that the server's SQL expects after FROM.
    QCOMPARE(m_sql->value(QStringLiteral("SELECT ") + call + QStringLiteral(" V FROM DUAL")),
             expected);
}

// Weights and prices as the server adds and multiplies them: six box weights
// that sum to exactly 108.325 (binary floating point gives 108.32499999999999)
// and a price of 22 adjusted by 10% (24.200000000000003 in binary).
void TestKorvaRoutines::routinesComputeInDecimal()
{
    // Extra boxes in warehouse 2 would change data that other tests read, so this test has a
    // server to itself.
    Own own;
    ServerSql &sql = own.sql;
    sql.run(stock());
    sql.run(values());
    // Inventory 20 counts product 3 in warehouse 2. That product has no boxes in stock(), so the
    // sum consists of the six weights below and nothing else.
    QStringList boxes{insert("KORVA_PCP.INVENTARIO", {"20", date(2024, 3, 11), "NULL", "NULL",
                                                      date(2024, 3, 10), "2", "2", "NULL", "NULL"}),
                      insert("KORVA_PCP.INVENTARIO_PRODUTO", {"2003", "20", "3"})};
    // Kept as text so that the digits reach the server as written and are not turned into doubles
    // on the way.
    const char *weights[] = {"18.292", "18.095", "17.753", "17.758", "18.187", "18.240"};
    // Boxes 31 to 36, numbered 9031 to 9036, stay clear of the 1 to 11 and 9001 to 9011 that
    // stock() uses.
    int id = 31;
    for (const char *kg : weights) {
        boxes << insert("KORVA_PCP.LOTE_ENTRADA", {QString::number(id), QString::number(9000 + id),
                                                   "3", "2", kg, date(2024, 3, 1), "NULL", "NULL"});
        ++id;
    }
    sql.run(block(boxes));
    // The comparison is made by the server itself, because text sent to the client might be
    // rounded and hide a difference. If the sum is off, TO_CHAR returns it, and the failure shows
    // the value found.
    QCOMPARE(sql.value(QStringLiteral(
                 "SELECT DECODE(PESO_ESTOQUE, 108.325, 'exato', TO_CHAR(PESO_ESTOQUE)) FROM"
                 " table(KORVA_PCP.PKG_INVENTARIO.PPL_SALDO_ANTERIOR(20, 0)) p")),
             QStringLiteral("exato"));
    QCOMPARE(
        sql.value(
            QStringLiteral(
                "SELECT DECODE(KORVA_VEN.PKG_AJUSTE_PRECO_ITEM.PRECO_CALCULADO_DATA(11, 1, %1),"
                " 24.2, 'exato', 'binário') FROM DUAL")
                .arg(date(2024, 3, 10, 18))),
        QStringLiteral("exato"));
}

void TestKorvaRoutines::postingKeepsInconsistenciesUntilCleared()
{
    Own own;
    ServerSql &sql = own.sql;
    sql.run(pendencias());
    // The block runs in a savepoint that the failure rolls back.
    const QString failure =
        sql.error(QString::fromLatin1(kPost).arg(QStringLiteral("1, '000123'")));
    QVERIFY2(failure.contains(QStringLiteral("ORA-20100: CTB_ONLINE")), qPrintable(failure));
    // Nothing has reached the table yet: the errors are held by the connection until they are
    // recorded.
    QCOMPARE(sql.rows(QString::fromUtf8(kInconsistencies)), Rows{});

    // A separate call after the failure writes what the session has kept, out of reach of the
    // earlier rollback.
    sql.run(QString::fromLatin1(kRecord));
    // Sorted by date, so the error of 2024-03-10 comes first although it was inserted second. The
    // last column shows that the rows carry the session's user.
    const Rows recorded{
        list({"1", "2024-03-10 00:00:00", "5502", "ICMS", "000123", "Período fechado.", "sessão"}),
        list({"1", "2024-03-11 00:00:00", "5501", "NF-e", "000123", "Conta não encontrada.",
              "sessão"})};
    QCOMPARE(sql.rows(QString::fromUtf8(kInconsistencies)), recorded);

    // Clearing empties the session's list, and the DELETE empties the table. Recording again must
    // then add nothing; if the list were still there, its two rows would come back.
    sql.run(QString::fromLatin1(kClear));
    sql.run(QStringLiteral("DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    sql.run(QString::fromLatin1(kRecord));
    QCOMPARE(sql.rows(QString::fromUtf8(kInconsistencies)), Rows{});
}

void TestKorvaRoutines::postingWithoutInconsistencies()
{
    Own own;
    ServerSql &sql = own.sql;
    sql.run(pendencias());
    // No pending error exists for this document, so the posting has to succeed. run() stands for
    // that, where the other cases ask for an error.
    sql.run(QString::fromLatin1(kPost).arg(QStringLiteral("1, '000999'")));
    // A missing document number is an error of the call itself. It has its own code and must not
    // carry the CTB_ONLINE mark, which announces errors that can be recorded.
    const QString missing = sql.error(QString::fromLatin1(kPost).arg(QStringLiteral("1, NULL")));
    QVERIFY2(missing.contains(QStringLiteral("ORA-20101")), qPrintable(missing));
    QVERIFY(!missing.contains(QStringLiteral("CTB_ONLINE")));
    // Neither the successful posting nor the refused call may leave something to record.
    sql.run(QString::fromLatin1(kRecord));
    QCOMPARE(
        sql.value(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
        QStringLiteral("0"));
}

void TestKorvaRoutines::pendingInconsistenciesArePerConnection()
{
    Own own;
    ServerSql &sql = own.sql;
    sql.run(pendencias());
    // A second session on the same server, with the same tables but its own list of pending
    // errors.
    ServerSql second(own.server, own.server.openConnection());
    const QString count =
        QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO");

    QVERIFY(sql.error(QString::fromLatin1(kPost).arg(QStringLiteral("1, '000123'")))
                .contains(QStringLiteral("CTB_ONLINE")));
    // The failure happened on the first connection, so the second has nothing to write.
    second.run(QString::fromLatin1(kRecord));
    QCOMPARE(second.value(count), QStringLiteral("0"));
    sql.run(QString::fromLatin1(kRecord));
    // Read from the second connection on purpose: the list belongs to one session, but once
    // recorded the rows are visible to both.
    QCOMPARE(second.value(count), QStringLiteral("2"));
}

void TestKorvaRoutines::companyIsPerSession()
{
    Own own;
    ServerSql &sql = own.sql;
    // NVL turns a company that is not set into -1, which can be told from a real number. The
    // function is named in mixed case and without brackets, and both have to be accepted.
    const QString company =
        QStringLiteral("SELECT NVL(KORVA.PKG_KORVA.Get_Empresa, -1) EMPRESA FROM DUAL");
    QCOMPARE(sql.value(company), QStringLiteral("-1"));
    sql.run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;"));
    QCOMPARE(sql.value(company), QStringLiteral("2"));

    // Opened after the first session chose company 2, so it would show a value that had been kept
    // for the whole server.
    ServerSql other(own.server, own.server.openConnection());
    QCOMPARE(other.value(company), QStringLiteral("-1"));

    // NULL is a legal argument and takes the choice back. A text that is not a number is refused
    // in the check below.
    sql.run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(NULL); END;"));
    QCOMPARE(sql.value(company), QStringLiteral("-1"));
    QVERIFY(!sql.error(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA('abc'); END;")).isEmpty());
}

void TestKorvaRoutines::mensagemErro_data()
{
    // The error is a complete SQL literal with its quotes, so the null case can pass the bare word
    // NULL.
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unique key on the server")
        << "'ORA-00001: unique constraint (KORVA_PCP.PK_INVENTARIO) violated'"
        << QStringLiteral("Registro duplicado: já existe um registro com esta identificação.\n"
                          "Verifique os dados informados.");
    QTest::newRow("child record found")
        << "'ORA-02292: integrity constraint violated - child record found'"
        << QStringLiteral(
               "O registro não pode ser excluído: existem outros registros ligados a ele.");
    QTest::newRow("missing value keeps the column")
        << "'ORA-01400: cannot insert NULL into (\"KORVA\".\"T\".\"C\")'"
        << QStringLiteral("Campo obrigatório não informado.\n"
                          "cannot insert NULL into (\"KORVA\".\"T\".\"C\")");
    QTest::newRow("application error shows its own text")
        << QStringLiteral("'ORA-20010: O inventário já foi finalizado.'")
        << QStringLiteral("O inventário já foi finalizado.");
    // The quotes inside the literal are doubled for SQL; the routine receives the role's name in
    // single ones.
    QTest::newRow("role password")
        << "'ORA-01979: missing or invalid password for role ''KORVA_USER'''"
        << QStringLiteral("Senha inválida para o papel de acesso ao banco de dados.\n"
                          "Contate o administrador do sistema.");
    QTest::newRow("unknown code loses its prefix") << "'ORA-12899: value too large for column'"
                                                   << "value too large for column";
    // A text without a known code or pattern has to come back unchanged, so the user at least sees
    // the original words.
    QTest::newRow("unknown text passes") << "'algo inesperado'"
                                         << "algo inesperado";
    QTest::newRow("patterns are case-sensitive") << "'unique constraint failed'"
                                                 << "unique constraint failed";
    QTest::newRow("null") << "NULL"
                          << "NULL";
    // PostgreSQL's errors as the database layer gives them, SQLSTATE first;
    // the embedded server's never start with one.
    QTest::newRow("postgres: application error after its SQLSTATE")
        << QStringLiteral("'P0001: ORA-20100: CTB_ONLINE - Contabilização não efetuada.'")
        << QStringLiteral("CTB_ONLINE - Contabilização não efetuada.");
    // The SQLSTATE 23505 leads to the same message as ORA-00001, though the wording behind it is
    // different.
    QTest::newRow("postgres: SQLSTATE of a unique key")
        << "'23505: duplicate key value violates unique constraint \"inventario_pkey\"'"
        << QStringLiteral("Registro duplicado: já existe um registro com esta identificação.\n"
                          "Verifique os dados informados.");
    // The word ERROR and a colon look like a prefix, but they are neither an ORA code nor an
    // SQLSTATE. Cutting at the first colon would lose them.
    QTest::newRow("a word before a colon stays") << "'ERROR: algo'"
                                                 << "ERROR: algo";
}

void TestKorvaRoutines::mensagemErro()
{
    QFETCH(QString, error);
    QFETCH(QString, expected);
    // The rows are chosen by the start of their name, so a new case for PostgreSQL's errors has to
    // begin with "postgres:" to be skipped on SQLite.
    if (m_server->serverBackEnd() == TestServer::BackEnd::Sqlite &&
        QString::fromUtf8(QTest::currentDataTag()).startsWith(QStringLiteral("postgres:")))
        QSKIP("the embedded server's errors carry no SQLSTATE");
    QCOMPARE(m_sql->value(
                 QStringLiteral("SELECT korva.pkg_erro.mensagem_erro(%1) M FROM dual").arg(error)),
             expected);
}

// The host writes the session rows on its connection and hands that
// connection over; another desktop's rows are never seen.
void TestKorvaRoutines::sessionRowsArePerConnection()
{
    // A second connection to the server that the other tests read. Session rows are kept per
    // connection, so writing them does not disturb that data.
    ServerSql other(*m_server, m_server->openConnection());
    const QString rows = QStringLiteral("select name, c_value, n_value from korva.korva_session"
                                        " where name like '*BDE*%' order by n_value");
    m_sql->run(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value)"
                              " VALUES ('*BDE*LANGUAGE', '2', 1)"));
    other.run(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value)"
                             " VALUES ('*BDE*LANGUAGE', '3', 1)"));
    // The same name is stored on both sides with different values, 2 and 3, so a mix-up would show
    // even where the number of rows is right.
    QCOMPARE(m_sql->rows(rows), (Rows{list({"*BDE*LANGUAGE", "2", "1"})}));
    QCOMPARE(other.rows(rows), (Rows{list({"*BDE*LANGUAGE", "3", "1"})}));

    // The row has to go from the first connection, which later tests use again, while the other
    // connection keeps its own.
    m_sql->run(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
    QCOMPARE(m_sql->rows(rows), Rows{});
    QCOMPARE(other.rows(rows), (Rows{list({"*BDE*LANGUAGE", "3", "1"})}));
}

// A connection of the library's own login: the role opens only with its
// password, which the server checks.
void TestKorvaRoutines::rolePasswordIsCheckedByTheServer()
{
    Own own;
    ServerSql &sql = own.sql;
    sql.run(stock());
    // The connection is opened through the database class with the test server's driver and
    // parameters, so it has not had the role set for it as a fixture connection might.
    db::Database database;
    database.setDatabaseName(QStringLiteral("Library"));
    database.setDriverName(TestServer::driverName());
    database.setParams(own.server.connectParams());
    database.setDriverOptions(own.server.connectOptions());
    database.open();
    ServerSql library(own.server, database.handle());
    const QString read = QStringLiteral("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA");

    // The password is written without quotes, as a bare word of the statement. The server must
    // answer with its own error for the role.
    const QString wrong = library.error(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY WRONG"));
    QVERIFY2(wrong.contains(QStringLiteral("ORA-01979: missing or invalid password for role "
                                           "'KORVA_USER'")),
             qPrintable(wrong));
    // The password that was tried must not come back in the message, neither in quotes nor as a
    // word of its own.
    QVERIFY(!wrong.contains(QStringLiteral("WRONG'")) && !wrong.contains(QStringLiteral(" WRONG")));
    if (own.server.serverBackEnd() == TestServer::BackEnd::Postgres) {
        // The server itself refuses the data until the role is set.
        QVERIFY(library.error(read).contains(QStringLiteral("permission denied")));
    }
    // The same connection that was just refused is used again, so a failed attempt must not keep
    // it from opening the role.
    library.run(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + own.server.rolePassword());
    // The eleven boxes that stock() inserted through the other connection.
    QCOMPARE(library.value(read), QStringLiteral("11"));
    // Closed here, before the server in own is destroyed at the end of the test.
    database.close();
}

QTEST_GUILESS_MAIN(TestKorvaRoutines)
#include "tst_korvaroutines.moc"
