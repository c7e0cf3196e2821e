/*
 * Runs the inventory summary report's queries and price table lookups against a small fixture
 * database and compares the results with fixed expected figures. Each test and each data row gets
 * a new fixture, database and report from init, so rows inserted by one test do not reach the
 * next. A test first opens the report or the inventory header by its number, then reads the public
 * query objects of the report. The price table lookups are static and are called without opening a
 * report.
 */
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "reportfixture.h"
#include "reports/sumarioinventariorelatorio.h"

#include <QTest>

// The report's three queries on a hand-made plant (see reportfixture.h), with
// the figures worked out by hand.
class tst_ReportData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsOfTheSummary_data();
    void rowsOfTheSummary();
    void unitValueByBasis_data();
    void unitValueByBasis();
    void previousBalanceDate_data();
    void previousBalanceDate();
    void columnsInOrder();
    void inventoryHeader();
    void boxesOfOneProduct();
    void priceTableByNumber_data();
    void priceTableByNumber();
    void defaultPriceTableOfACompany();

private:
    // One line of the summary: previous balance, counted amount and divergence, each in kilograms
    // and in units.
    struct Row
    {
        QString descricao;
        double saldoKg, saldoUn, contagemKg, contagemUn, divergenciaKg, divergenciaUn;
    };
    // The defaults stand for quantities only and no price table, so a caller interested in amounts
    // passes just the inventory number.
    QList<Row> rows(double inventario, int custo = 4, double tabela = 0);

    std::unique_ptr<ReportFixture> m_server;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<SumarioInventarioRelatorio> m_relatorio;
};

void tst_ReportData::init()
{
    m_server = std::make_unique<ReportFixture>();
    // Fixes the server's clock, which makes the fallback to the server date predictable;
    // previousBalanceDate expects exactly this moment for inventory 102.
    m_server->setServerNow(db::wallClock(QDate(2026, 4, 1), QTime(12, 0)));
    m_db = std::make_unique<db::Database>();
    m_db->setDatabaseName(QStringLiteral("Data_Base"));
    m_db->setDriverName(TestServer::driverName());
    m_db->setHandle(m_server->hostHandle());
    m_relatorio = std::make_unique<SumarioInventarioRelatorio>();
}

void tst_ReportData::cleanup()
{
    // The report goes first and the fixture last, because the database holds a handle taken from
    // the fixture.
    m_relatorio.reset();
    m_db.reset();
    m_server.reset();
}

QList<tst_ReportData::Row> tst_ReportData::rows(double inventario, int custo, double tabela)
{
    m_relatorio->abreRelatorio(inventario, static_cast<ValuationBasis>(custo), tabela);
    db::Query *q = m_relatorio->Q_Relatorio;
    QList<Row> result;
    // An inventory without lines is at its end straight after first(), so the loop is skipped and
    // the list stays empty, as the unknown inventory row expects.
    for (q->first(); !q->eof(); q->next()) {
        auto f = [q](const char *name) { return q->fieldByName(QLatin1String(name)).asFloat(); };
        result.append(Row{q->fieldByName(QStringLiteral("DESCRICAO")).asString(),
                          f("SALDO_ANTERIOR_KG"), f("SALDO_ANTERIOR_UN"), f("CONTAGEM_KG"),
                          f("CONTAGEM_UN"), f("DIVERGENCIA_KG"), f("DIVERGENCIA_UN")});
    }
    return result;
}

void tst_ReportData::rowsOfTheSummary_data()
{
    QTest::addColumn<double>("inventario");
    QTest::addColumn<QStringList>("expected"); // description|kg|un|kg|un|kg|un
    // Divergence is counted minus previous: ALCATRA has 17.25 - 10 = 7.25 kg and 2 - 1 = 1 unit. A
    // product found on one side only still gets a line, with zeros on the other: COXA was only
    // counted, DIANTEIRO only had a balance. The expected list also fixes the order by
    // description.
    QTest::newRow("base date: both cut-offs, split description, one-sided products")
        << 100.0
        << QStringList{QStringLiteral("ALCATRA|10|1|17.25|2|7.25|1"),
                       QStringLiteral("BISTECA|20|1|20|1|0|0"),
                       QStringLiteral("BISTECA (ETIQUETA ANTIGA)|30|1|0|0|-30|-1"),
                       QStringLiteral("COXA|0|0|3.5|1|3.5|1"),
                       QStringLiteral("DIANTEIRO|8|1|0|0|-8|-1")};
    // The divergence turns negative when less is counted than was in stock: 4 - 20 = -16 kg and 1
    // - 4 = -3 units.
    QTest::newRow("no base date: the day before the count ended")
        << 101.0 << QStringList{QStringLiteral("ALCATRA|20|4|4|1|-16|-3")};
    // With nothing counted, the whole previous balance shows up as a negative divergence.
    QTest::newRow("neither date: no box counts")
        << 102.0 << QStringList{QStringLiteral("ALCATRA|20|4|0|0|-20|-4")};
    QTest::newRow("unknown inventory") << 999.0 << QStringList{};
}

void tst_ReportData::rowsOfTheSummary()
{
    QFETCH(double, inventario);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const Row &r : rows(inventario)) {
        // The kilogram divergence is rounded to thousandths before it is formatted. A subtraction
        // of doubles can leave a remainder such as 1e-15, which the 'g' format would print as it
        // is instead of 0. The same format drops trailing zeros, so 10 kg reads "10" and not
        // "10.000".
        got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(r.descricao)
                   .arg(r.saldoKg, 0, 'g', 10)
                   .arg(r.saldoUn)
                   .arg(r.contagemKg, 0, 'g', 10)
                   .arg(r.contagemUn)
                   .arg(std::round(r.divergenciaKg * 1000) / 1000, 0, 'g', 10)
                   .arg(r.divergenciaUn);
    }
    QCOMPARE(got, expected);
}

void tst_ReportData::unitValueByBasis_data()
{
    QTest::addColumn<int>("custo");
    QTest::addColumn<double>("tabela");
    QTest::addColumn<QList<double>>("alcatra"); // unit, previous, counted, divergence
    // The totals are the unit value times the kilograms of inventory 100: 20 * 10 = 200, 20 *
    // 17.25 = 345 and 20 * 7.25 = 145.
    QTest::newRow("product cost ignores a later cost")
        << 0 << 0.0 << QList<double>{20, 200, 345, 145};
    QTest::newRow("average cost without records is zero") << 1 << 7.0 << QList<double>{0, 0, 0, 0};
    // At 30 a kilogram the same weights give 300, 517.5 and 217.5.
    QTest::newRow("price table") << 2 << 7.0 << QList<double>{30, 300, 517.5, 217.5};
    // Table 7 is passed here too, yet the unit value stays at 20 instead of the table's 30.
    QTest::newRow("price table sequential only counts for basis 2")
        << 0 << 7.0 << QList<double>{20, 200, 345, 145};
    QTest::newRow("last entry without records is zero") << 3 << 0.0 << QList<double>{0, 0, 0, 0};
    QTest::newRow("quantities only") << 4 << 7.0 << QList<double>{0, 0, 0, 0};
}

void tst_ReportData::unitValueByBasis()
{
    QFETCH(int, custo);
    QFETCH(double, tabela);
    QFETCH(QList<double>, alcatra);
    m_relatorio->abreRelatorio(100, static_cast<ValuationBasis>(custo), tabela);
    db::Query *q = m_relatorio->Q_Relatorio;
    // ALCATRA sorts first among the lines of inventory 100, so its figures are read without a
    // search.
    q->first();
    QCOMPARE(q->fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("ALCATRA"));
    // QCOMPARE allows doubles a tiny relative difference, but an expected 0 leaves no such margin:
    // the zero rows need a true zero.
    QCOMPARE(q->fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat(), alcatra[0]);
    QCOMPARE(q->fieldByName(QStringLiteral("VALOR_TOTAL_ANTERIOR")).asFloat(), alcatra[1]);
    // The column is asked for in lower case here, while columnsInOrder lists it in capitals, so
    // the lookup by name must ignore case. The spelling of the name has to match the query's.
    QCOMPARE(q->fieldByName(QStringLiteral("valor_total_oontagem")).asFloat(), alcatra[2]);
    QCOMPARE(q->fieldByName(QStringLiteral("VALOR_TOTAL_DIVERGENCIA")).asFloat(), alcatra[3]);
    // A product without any value record prints zeros, never nothing.
    for (q->next(); !q->eof(); q->next()) {
        QVERIFY(!q->fieldByName(QStringLiteral("VALOR_UNITARIO")).isNull());
        QCOMPARE(q->fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat(), 0.0);
    }
}

void tst_ReportData::previousBalanceDate_data()
{
    QTest::addColumn<double>("inventario");
    QTest::addColumn<QDateTime>("expected");
    // The three rows go down the order of choice: the base date if there is one, otherwise the end
    // of the count, otherwise the server's clock.
    QTest::newRow("base date at 23:59:58")
        << 100.0 << db::wallClock(QDate(2026, 3, 1), QTime(23, 59, 58));
    QTest::newRow("end of the count") << 101.0 << db::wallClock(QDate(2026, 3, 10), QTime(15, 0));
    QTest::newRow("server date when neither")
        << 102.0 << db::wallClock(QDate(2026, 4, 1), QTime(12, 0));
}

void tst_ReportData::previousBalanceDate()
{
    QFETCH(double, inventario);
    QFETCH(QDateTime, expected);
    m_relatorio->abreRelatorio(inventario, ValuationBasis::QuantitiesOnly, 0);
    // Read straight after opening, with no call to first(), so the query must already stand on its
    // first record. The reference points into the open query and is used before anything reopens
    // it.
    const db::Field &f =
        m_relatorio->Q_Relatorio->fieldByName(QStringLiteral("DATA_SALDO_ANTERIOR"));
    QCOMPARE(f.asDateTime(), expected);
}

void tst_ReportData::columnsInOrder()
{
    m_relatorio->abreRelatorio(100, ValuationBasis::ProductCost, 0);
    // Compared by position as well as by name, so a column added, dropped, renamed or moved in the
    // query makes this test fail.
    const QStringList expected{QStringLiteral("USUARIO"),
                               QStringLiteral("ID_INVENTARIO"),
                               QStringLiteral("DATA"),
                               QStringLiteral("DATA_INICIO_CONTAGEM"),
                               QStringLiteral("DATA_FIM_CONTAGEM"),
                               QStringLiteral("CODIGO_ALMOXARIFADO"),
                               QStringLiteral("CODIGO_EMPRESA"),
                               QStringLiteral("DESCRICAO_SITUACAO"),
                               QStringLiteral("ALMOXARIFADO"),
                               QStringLiteral("ID_INVENTARIO_PRODUTO"),
                               QStringLiteral("CODIGO_PRODUTO"),
                               QStringLiteral("CODIGO_MATERIAL"),
                               QStringLiteral("SEQUENCIAL_PRODUTO"),
                               QStringLiteral("DESCRICAO"),
                               QStringLiteral("SALDO_ANTERIOR_KG"),
                               QStringLiteral("SALDO_ANTERIOR_UN"),
                               QStringLiteral("CONTAGEM_KG"),
                               QStringLiteral("CONTAGEM_UN"),
                               QStringLiteral("DIVERGENCIA_KG"),
                               QStringLiteral("DIVERGENCIA_UN"),
                               QStringLiteral("DATA_SALDO_ANTERIOR"),
                               QStringLiteral("DATA_BASE_ESTOQUE"),
                               QStringLiteral("VALOR_UNITARIO"),
                               QStringLiteral("VALOR_TOTAL_ANTERIOR"),
                               QStringLiteral("VALOR_TOTAL_OONTAGEM"),
                               QStringLiteral("VALOR_TOTAL_DIVERGENCIA")};
    db::Query *q = m_relatorio->Q_Relatorio;
    QStringList names;
    for (int i = 0; i < q->fieldCount(); ++i)
        names << q->field(i).fieldName();
    QCOMPARE(names, expected);
    q->first();
    // The session's user: KORVA on the SQLite file, the login role on a server.
    const QString user = m_server->value(QStringLiteral("SELECT USER FROM DUAL"));
    QVERIFY(!user.isEmpty());
    QCOMPARE(q->fieldByName(QStringLiteral("USUARIO")).asString(), user);
    QCOMPARE(q->fieldByName(QStringLiteral("ALMOXARIFADO")).asString(),
             QStringLiteral("10 - Câmara 10"));
    QCOMPARE(q->fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
             QStringLiteral("Finalizado"));
    // SQLite has no date storage type of its own, so the type reported for the column is checked
    // apart from any value.
    QCOMPARE(q->fieldByName(QStringLiteral("DATA")).dataType(), db::FieldType::DateTime);
}

void tst_ReportData::inventoryHeader()
{
    m_relatorio->abreInventario(101);
    // The pointer is kept across the second abreInventario call below, which relies on the report
    // reusing the same query object.
    db::Query *q = m_relatorio->Q_Inventario;
    QCOMPARE(q->fieldByName(QStringLiteral("almoxarifado")).asString(),
             QStringLiteral("20 - Câmara 20"));
    QCOMPARE(q->fieldByName(QStringLiteral("data")).asDateTime(),
             db::wallClock(QDate(2026, 3, 10)));
    QCOMPARE(q->fieldByName(QStringLiteral("codigo_empresa")).asFloat(), 1.0);
    QCOMPARE(q->fieldByName(QStringLiteral("descricao_situacao")).asString(),
             QStringLiteral("Iniciado"));
    m_relatorio->abreInventario(999);
    // For an unknown inventory the query is open but empty. Its fields can still be looked up by
    // name and read as empty text.
    QVERIFY(q->isEmpty());
    QVERIFY(q->fieldByName(QStringLiteral("almoxarifado")).asString().isEmpty());
}

void tst_ReportData::boxesOfOneProduct()
{
    m_relatorio->abreRelatorio(100, ValuationBasis::QuantitiesOnly, 0);
    db::Query *caixas = m_relatorio->Q_Caixas;
    QVERIFY(caixas->isActive());
    QCOMPARE(caixas->recordCount(), 0); // bound to -1 at the start of a run
    // The new parameter value is bound while the query is closed and takes effect when it is
    // opened again.
    caixas->close();
    caixas->paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).setAsFloat(1001);
    caixas->open();
    QList<double> numbers;
    for (caixas->first(); !caixas->eof(); caixas->next())
        numbers << caixas->fieldByName(QStringLiteral("NUMERO_CAIXA")).asFloat();
    // Sorted here because the test sets no demand on the order in which the boxes arrive.
    std::sort(numbers.begin(), numbers.end());
    QCOMPARE(numbers, (QList<double>{9001, 9003}));
}

void tst_ReportData::priceTableByNumber_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("emUso");
    QTest::addColumn<QVariant>("descricao");
    QTest::addColumn<double>("sequencial");
    // The number a user enters and the sequential are different keys: number 70 leads to
    // sequential 7, the value unitValueByBasis passes to abreRelatorio.
    QTest::newRow("table in use") << QStringLiteral("70") << true
                                  << QVariant(QStringLiteral("Estoque")) << 7.0;
    // Number 80 does exist, as sequential 8 in defaultPriceTableOfACompany, but a cancelled table
    // gives the same empty result as an unknown one.
    QTest::newRow("cancelled table") << QStringLiteral("80") << false << QVariant() << 0.0;
    QTest::newRow("unknown number") << QStringLiteral("99") << false << QVariant() << 0.0;
    QTest::newRow("not a number") << QStringLiteral("abc") << false << QVariant() << 0.0;
}

// The price table as the form validates it and the command resolves it.
void tst_ReportData::priceTableByNumber()
{
    QFETCH(QString, numero);
    QFETCH(bool, emUso);
    QFETCH(QVariant, descricao);
    QFETCH(double, sequencial);
    bool isNumber = false;
    // Only the flag matters here; the converted value is dropped.
    numero.toDouble(&isNumber);
    if (!isNumber && m_server->serverBackEnd() == TestServer::BackEnd::Postgres) {
        // The server turns the key into a number to compare it with the
        // numeric column, and text that is none fails (invalid number);
        // SQLite compares by its column affinity and finds no row.
        QVERIFY_THROWS_EXCEPTION(db::DbError, SumarioInventarioRelatorio::tabelaPreco(numero));
        // The expected columns describe a lookup that returns, so nothing is left to compare once
        // it has thrown.
        return;
    }
    const SumarioInventarioRelatorio::TabelaPreco tabela =
        SumarioInventarioRelatorio::tabelaPreco(numero);
    QCOMPARE(tabela.emUso(), emUso);
    // Null is compared apart from the text, since a null QVariant also turns into an empty string
    // and toString alone could not tell the two apart.
    QCOMPARE(tabela.descricao.isNull(), descricao.isNull());
    QCOMPARE(tabela.descricao.toString(), descricao.toString());
    QCOMPARE(tabela.sequencial.isNull(), !emUso);
    QCOMPARE(tabela.sequencial.toDouble(), sequencial);
}

void tst_ReportData::defaultPriceTableOfACompany()
{
    // Three cases come out of two rows: company 1 has a default, company 2 has a row with a null
    // default, and company 3 has no row at all.
    m_server->run(QStringLiteral(
        "BEGIN"
        " INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, TABELA_PRECO_ESTOQUE) VALUES (1, 8);"
        " INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, TABELA_PRECO_ESTOQUE) VALUES (2, NULL);"
        " END;"));
    // The default may be a cancelled table: its number is read all the same,
    // and the form's validation of that number refuses it.
    const QVariant padrao = SumarioInventarioRelatorio::sequencialTabelaPadrao(QStringLiteral("1"));
    QCOMPARE(padrao.toDouble(), 8.0);
    // Goes back from the sequential to the number: 8 belongs to table 80.
    QCOMPARE(SumarioInventarioRelatorio::numeroTabela(padrao).toString(), QStringLiteral("80"));
    // A null default and a missing row give the same null result, so a caller need not tell them
    // apart.
    QVERIFY(SumarioInventarioRelatorio::sequencialTabelaPadrao(QStringLiteral("2")).isNull());
    QVERIFY(SumarioInventarioRelatorio::sequencialTabelaPadrao(QStringLiteral("3")).isNull());
    // Null in gives null out, so the result of sequencialTabelaPadrao can be passed on without a
    // check.
    QVERIFY(SumarioInventarioRelatorio::numeroTabela(QVariant()).isNull());
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(tst_ReportData)
#include "tst_reportdata.moc"
