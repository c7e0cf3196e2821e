/*
 * Runs the same report against two servers holding the same demo data and compares the text of the
 * pages piece by piece. initTestCase starts both servers at one fixed clock and opens a library
 * connection to each, which the later tests share. The data function lists the cases from the
 * SQLite side. For each case pages() lends the connection's handle to a fresh report and turns its
 * pages into lists of texts, so a difference can be named by page and position. The connections
 * must be released before the servers they talk to.
 */
#include "db/database.h"
#include "db/daynumber.h"
#include "db/query.h"
#include "regional/regionalsettings.h"
#include "report/page.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "tests/support/testserver.h"

#include <QTest>
#include <algorithm>
#include <memory>

using report::TextRun;

namespace {

// Any back end other than SQLite is given the PostgreSQL driver name.
QString driverOf(const TestServer &server)
{
    return server.serverBackEnd() == TestServer::BackEnd::Sqlite ? QStringLiteral("SQLITE")
                                                                 : QStringLiteral("POSTGRES");
}

// The texts of a page in reading order: line by line from the top, each line
// from the left.
QStringList readingOrder(const report::Page &page)
{
    QList<TextRun> runs = page.textRuns();
    // The sort is stable, so runs at the same place keep the order in which the page gave them.
    std::stable_sort(runs.begin(), runs.end(), [](const TextRun &a, const TextRun &b) {
        // Tops are compared as whole hundredths, so tiny rounding differences do not split a line:
        // 10.001 and 10.004 both become 1000 and are then ordered by their left edges, while 10.02
        // becomes 1002 and comes after them. Comparing rounded integers also keeps the order
        // consistent, which a "closer than" test between two doubles would not.
        const qint64 ta = qRound64(a.rect.top() * 100), tb = qRound64(b.rect.top() * 100);
        if (ta != tb)
            return ta < tb;
        return a.rect.left() < b.rect.left();
    });
    QStringList texts;
    for (const TextRun &run : std::as_const(runs))
        texts << run.text;
    return texts;
}

} // namespace

// The demo plant in PostgreSQL and in SQLite gives the report the same pages:
// every inventory, every valuation basis, with and without the counted boxes.
class tst_Differential : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sameInventoriesOnBothBackEnds();
    void samePagesOnBothBackEnds_data();
    void samePagesOnBothBackEnds();

private:
    // What one report run leaves to compare: the texts of each page in reading order, and the
    // record count of its query.
    struct Run
    {
        QList<QStringList> pages;
        int rows = 0;
    };
    static std::unique_ptr<db::Database> libraryConnection(TestServer &server, const QString &name);
    static Run pages(db::Database &library, double inventario, ValuationBasis basis, double tabela,
                     bool caixas);
    // Pairs of inventory number and price table number, ordered by inventory.
    static QList<QPair<double, double>> inventories(db::Database &library);

    // The servers are declared before the connections. Members are destroyed in reverse order, so
    // the connections go first even without cleanupTestCase.
    std::unique_ptr<TestServer> m_sqlite;
    std::unique_ptr<TestServer> m_postgres;
    std::unique_ptr<db::Database> m_sqliteLibrary;
    std::unique_ptr<db::Database> m_postgresLibrary;
};

void tst_Differential::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("SUMARIO_PG_SOCKET"))
        QSKIP("needs the test run's PostgreSQL cluster: run it through CTest, which starts "
              "the fixture postgres");
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
    m_sqlite = std::make_unique<TestServer>(TestServer::SmallDemo, TestServer::BackEnd::Sqlite);
    m_postgres = std::make_unique<TestServer>(TestServer::SmallDemo, TestServer::BackEnd::Postgres);
    // An inventory without dates reads its balance at the server's clock.
    const QDateTime now = db::wallClock(QDate(2024, 4, 1), QTime(12, 0));
    // Both servers get the same instant. With two clocks an undated inventory could read different
    // balances and the pages would differ for no fault of the back end.
    m_sqlite->setServerNow(now);
    m_postgres->setServerNow(now);
    m_sqliteLibrary = libraryConnection(*m_sqlite, QStringLiteral("library on SQLite"));
    m_postgresLibrary = libraryConnection(*m_postgres, QStringLiteral("library on PostgreSQL"));
}

void tst_Differential::cleanupTestCase()
{
    // Connections first, then the servers. Resetting an empty pointer does nothing, so this also
    // holds when initTestCase skipped before making them.
    m_postgresLibrary.reset();
    m_sqliteLibrary.reset();
    m_postgres.reset();
    m_sqlite.reset();
}

// The library's own connection, as the data module makes it: connected by the
// settings' parameters, with the report's role enabled by its password and the
// session's formats set. The report reads through it as at a plant.
std::unique_ptr<db::Database> tst_Differential::libraryConnection(TestServer &server,
                                                                  const QString &name)
{
    auto database = std::make_unique<db::Database>();
    database->setDatabaseName(name);
    database->setDriverName(driverOf(server));
    // Only PostgreSQL with a "host" session takes the ready-made handle; the other combinations
    // connect by parameters and open here.
    if (server.serverBackEnd() == TestServer::BackEnd::Postgres &&
        TestServer::postgresSession() == u"host") {
        // A host's own session, set up as the host keeps it, handed over.
        database->setHandle(server.openConnection(true));
    } else {
        database->setParams(server.connectParams());
        database->setDriverOptions(server.connectOptions());
        database->open();
    }
    // The query refers to the connection by name, so the database must already carry that name and
    // be connected. The role comes before the formats call, and both act on the session that is
    // handed back.
    db::Query query(name);
    query.setSqlText(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + server.rolePassword());
    query.execSql();
    query.setSqlText(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    query.execSql();
    return database;
}

// Every inventory of the plant with the price table its company would use:
// its default one, else the first table in use.
QList<QPair<double, double>> tst_Differential::inventories(db::Database &library)
{
    db::Query query(library.databaseName());
    // NVL moves on to the second subquery when the company has no parameters row or its default
    // table is null. There, a price table without a company counts as belonging to the inventory's
    // company, and the lowest number among those not cancelled wins. The final ORDER BY lets the
    // two back ends' lists be compared element by element.
    query.setSqlText(QStringLiteral(
        "SELECT I.ID_INVENTARIO,"
        " NVL((SELECT P.TABELA_PRECO_ESTOQUE FROM KORVA_VEN.PARAMETROS P"
        "      WHERE P.CODIGO_EMPRESA = A.CODIGO_EMPRESA),"
        "     (SELECT MIN(T.SEQUENCIAL_TABELA_PRECO) FROM KORVA_VEN.TABELA_PRECO T"
        "      WHERE T.CANCELADO = 0 AND NVL(T.CODIGO_EMPRESA, A.CODIGO_EMPRESA) = "
        "A.CODIGO_EMPRESA))"
        " TABELA"
        " FROM KORVA_PCP.INVENTARIO I, KORVA_MAT.ALMOXARIFADO A"
        " WHERE A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO ORDER BY I.ID_INVENTARIO"));
    query.open();
    QList<QPair<double, double>> result;
    for (query.first(); !query.eof(); query.next())
        result.append({query.field(0).asFloat(), query.field(1).asFloat()});
    return result;
}

tst_Differential::Run tst_Differential::pages(db::Database &library, double inventario,
                                              ValuationBasis basis, double tabela, bool caixas)
{
    // A second database object borrows the library's open handle for this one run. It is declared
    // before the report and so outlives it, and it is gone before the next call sets up the same
    // name for the other back end.
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setDriverName(library.driverName());
    database.setHandle(library.handle());
    SumarioInventarioRelatorio relatorio;
    // A fixed answer stands in for the check box, so each case decides for itself whether the
    // boxes are printed.
    relatorio.caixasMarcadas = [caixas] { return caixas; };
    relatorio.abreRelatorio(inventario, basis, tabela);
    // The layout is asked for with the basis the report was opened with, and its pages must be
    // generated before they are counted and read.
    report::Report *r = relatorio.layout(basis);
    r->generateAll();
    Run run;
    run.rows = relatorio.Q_Relatorio->recordCount();
    for (int i = 0; i < r->pageCount(); ++i)
        run.pages << readingOrder(r->page(i));
    return run;
}

void tst_Differential::sameInventoriesOnBothBackEnds()
{
    const auto list = inventories(*m_sqliteLibrary);
    // The fixed count keeps two equally empty lists from passing as equal.
    QCOMPARE(list.size(), 4);
    QCOMPARE(inventories(*m_postgresLibrary), list);
}

void tst_Differential::samePagesOnBothBackEnds_data()
{
    QTest::addColumn<double>("inventario");
    QTest::addColumn<int>("custo");
    QTest::addColumn<double>("tabela");
    QTest::addColumn<bool>("caixas");
    const char *bases[] = {"product cost", "average cost", "price table", "last entry",
                           "quantities only"};
    // The four inventories that sameInventoriesOnBothBackEnds expects give 4 x 5 x 2 = 40 rows.
    const auto list = inventories(*m_sqliteLibrary);
    for (const auto &[inventario, tabela] : list) {
        // The number serves both as index into the names above and, in the test, as the
        // ValuationBasis value, so the two orders must agree.
        for (int custo = 0; custo <= 4; ++custo) {
            for (bool caixas : {false, true}) {
                // The price table number is passed just for basis 2, "price table"; the other
                // bases get 0.0.
                QTest::addRow("inventory %d, %s, %s", int(inventario), bases[custo],
                              caixas ? "with boxes" : "without boxes")
                    << inventario << custo << (custo == 2 ? tabela : 0.0) << caixas;
            }
        }
    }
}

void tst_Differential::samePagesOnBothBackEnds()
{
    QFETCH(double, inventario);
    QFETCH(int, custo);
    QFETCH(double, tabela);
    QFETCH(bool, caixas);
    const auto basis = static_cast<ValuationBasis>(custo);
    const Run sqlite = pages(*m_sqliteLibrary, inventario, basis, tabela, caixas);
    const Run postgres = pages(*m_postgresLibrary, inventario, basis, tabela, caixas);
    // Two reports without rows would match each other and prove nothing.
    QVERIFY(sqlite.rows > 0);
    QCOMPARE(postgres.rows, sqlite.rows);
    // Equal page counts are needed before the loop, which indexes both lists with the same i.
    QCOMPARE(postgres.pages.size(), sqlite.pages.size());
    for (int i = 0; i < sqlite.pages.size(); ++i) {
        QVERIFY2(!sqlite.pages[i].isEmpty(), qPrintable(QStringLiteral("page %1").arg(i + 1)));
        // The first difference, with the page it is on.
        const QStringList &a = sqlite.pages[i];
        const QStringList &b = postgres.pages[i];
        // The loop runs to the longer list. value() gives an empty string past the end, so a text
        // found on one side alone is reported against "".
        for (int j = 0; j < std::max(a.size(), b.size()); ++j) {
            // The message adds up to six texts before the difference: at j = 10 it takes those at
            // 4 to 9, at j = 2 those at 0 and 1.
            QVERIFY2(a.value(j) == b.value(j),
                     qPrintable(QStringLiteral("page %1, text %2: SQLite \"%3\", PostgreSQL "
                                               "\"%4\"; before it: %5")
                                    .arg(i + 1)
                                    .arg(j + 1)
                                    .arg(a.value(j), b.value(j),
                                         a.mid(std::max(0, j - 6), std::min(j, 6))
                                             .join(QStringLiteral(" | ")))));
        }
    }
}

QTEST_MAIN(tst_Differential)
#include "tst_differential.moc"
