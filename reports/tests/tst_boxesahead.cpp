#include "base/concurrency.h"
#include "db/database.h"
#include "db/fetchahead.h"
#include "db/query.h"
#include "regional/regionalsettings.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "tests/support/testserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The product footers' box query fetched ahead on a worker thread while the
// pages are made, on the small demo plant, over the library's own connection:
// the report comes out byte for byte as a serial run's, and the worker goes
// when the report query closes or the connection does. On a host's handle
// the boxes are read on the caller's thread only.
class tst_BoxesAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pdfIsTheSameAsASerialRun_data();
    void pdfIsTheSameAsASerialRun();
    void aWorkerForEachRunWithBoxDetails();
    void closingTheReportQueryMidRunJoins();
    void closingTheConnectionMidRunJoins();
    void aHostsHandleHasNoWorker_data();
    void aHostsHandleHasNoWorker();

private:
    QByteArray pdf(double inventario, ValuationBasis basis, bool twice);
    report::Report *firstPage(double inventario);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<SumarioInventarioRelatorio> m_relatorio;
    QTemporaryDir m_dir;
    bool m_caixas = true;
};

// Numbers and dates as the users in Brazil read them.
void tst_BoxesAhead::initTestCase()
{
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void tst_BoxesAhead::init()
{
    base::Concurrency::setEnabled(true);
    m_caixas = true;
    m_server = std::make_unique<TestServer>(TestServer::SmallDemo);
    // The library's own connection, as the data module makes it.
    m_db = m_server->libraryDatabase();
    m_relatorio = std::make_unique<SumarioInventarioRelatorio>();
    m_relatorio->caixasMarcadas = [this] { return m_caixas; };
}

void tst_BoxesAhead::cleanup()
{
    m_relatorio.reset();
    m_db.reset();
    m_server.reset();
    base::Concurrency::setEnabled(true);
}

// The report to PDF at a fixed emission time; `twice` generates the pages
// once before (a preview, then the print).
QByteArray tst_BoxesAhead::pdf(double inventario, ValuationBasis basis, bool twice)
{
    m_relatorio->abreRelatorio(inventario, basis, 0);
    report::Report *layout = m_relatorio->layout(basis);
    layout->setPrintedAt(db::wallClock(QDate(2026, 4, 1), QTime(12, 0)));
    if (twice)
        layout->generateAll();
    const QString file = m_dir.filePath(QStringLiteral("sumario.pdf"));
    layout->exportPdf(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void tst_BoxesAhead::pdfIsTheSameAsASerialRun_data()
{
    QTest::addColumn<double>("inventario");
    QTest::addColumn<int>("custo");
    QTest::addColumn<bool>("twice");
    // Inventory 1 holds an inventory product with two rows (two descriptions).
    QTest::newRow("valued, one run") << 1.0 << 0 << false;
    QTest::newRow("quantities, one run") << 1.0 << 4 << false;
    QTest::newRow("valued, preview then print") << 1.0 << 0 << true;
    QTest::newRow("no base date, quantities") << 2.0 << 4 << false;
}

void tst_BoxesAhead::pdfIsTheSameAsASerialRun()
{
    QFETCH(double, inventario);
    QFETCH(int, custo);
    QFETCH(bool, twice);
    const auto basis = static_cast<ValuationBasis>(custo);

    base::Concurrency::setEnabled(false);
    const QByteArray serial = pdf(inventario, basis, twice);
    QVERIFY(m_relatorio->caixasAdiante());
    QCOMPARE(m_relatorio->caixasAdiante()->taken(), 0);

    base::Concurrency::setEnabled(true);
    const QByteArray ahead = pdf(inventario, basis, twice);
    QVERIFY(m_relatorio->caixasAdiante()->taken() > 0);
    QVERIFY(!serial.isEmpty());
    QVERIFY(serial == ahead);
}

void tst_BoxesAhead::aWorkerForEachRunWithBoxDetails()
{
    m_relatorio->abreRelatorio(1, ValuationBasis::ProductCost, 0);
    QVERIFY(!m_relatorio->caixasAdiante()); // no run yet
    report::Report *layout = m_relatorio->layout(ValuationBasis::ProductCost);
    layout->generateNextPage();
    const db::FetchAhead *first = m_relatorio->caixasAdiante();
    QVERIFY(first);
    QVERIFY(first->taken() > 0);
    // Box details off when the next run starts: that run fetches nothing.
    m_caixas = false;
    layout->reset();
    layout->generateAll();
    QVERIFY(!m_relatorio->caixasAdiante());
}

report::Report *tst_BoxesAhead::firstPage(double inventario)
{
    m_relatorio->abreRelatorio(inventario, ValuationBasis::QuantitiesOnly, 0);
    report::Report *layout = m_relatorio->layout(ValuationBasis::QuantitiesOnly);
    layout->generateNextPage();
    return layout;
}

void tst_BoxesAhead::closingTheReportQueryMidRunJoins()
{
    firstPage(1);
    QVERIFY(m_relatorio->caixasAdiante());
    m_relatorio->Q_Relatorio->close();
    QVERIFY(!m_relatorio->caixasAdiante());
    // A new run starts a new worker over the new rows.
    firstPage(2);
    QVERIFY(m_relatorio->caixasAdiante());
    QVERIFY(m_relatorio->caixasAdiante()->isRunning() || m_relatorio->caixasAdiante()->taken() > 0);
}

void tst_BoxesAhead::closingTheConnectionMidRunJoins()
{
    firstPage(1);
    QVERIFY(m_relatorio->caixasAdiante());
    m_db->close();
    QVERIFY(!m_relatorio->caixasAdiante());
}

void tst_BoxesAhead::aHostsHandleHasNoWorker_data()
{
    QTest::addColumn<bool>("twice");
    QTest::newRow("one run") << false;
    QTest::newRow("preview then print") << true;
}

// The host's handle is the host's whenever control is back in its event
// loop (between the preview's pages): every box query runs on the caller's
// thread, and the pages are a serial run's.
void tst_BoxesAhead::aHostsHandleHasNoWorker()
{
    QFETCH(bool, twice);
    m_db->setHandle(m_server->hostHandle());
    QVERIFY(!m_db->ownsConnection());
    base::Concurrency::setEnabled(false);
    const QByteArray serial = pdf(1, ValuationBasis::ProductCost, twice);
    base::Concurrency::setEnabled(true);

    report::Report *layout = firstPage(1);
    QVERIFY(m_relatorio->caixasAdiante());
    QVERIFY(!m_relatorio->caixasAdiante()->isRunning());
    // Between two pages the handle answers the host at once.
    QCOMPARE(m_server->value(QStringLiteral(
                 "SELECT COUNT(*) FROM KORVA_PCP.INVENTARIO_PRODUTO WHERE ID_INVENTARIO = 1")),
             QStringLiteral("12"));
    layout->generateAll();
    QCOMPARE(m_relatorio->caixasAdiante()->taken(), 0);

    const QByteArray direct = pdf(1, ValuationBasis::ProductCost, twice);
    QCOMPARE(m_relatorio->caixasAdiante()->taken(), 0);
    QVERIFY(!m_relatorio->caixasAdiante()->isRunning());
    QVERIFY(!serial.isEmpty());
    QVERIFY(direct == serial);
}

QTEST_MAIN(tst_BoxesAhead)
#include "tst_boxesahead.moc"
