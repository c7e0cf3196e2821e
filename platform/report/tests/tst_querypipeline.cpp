/*
 * Checks report pipelines against live db::Query objects on a test server. Each test starts with
 * fresh tables and a database registered as Data_Base, the name its queries are built with. It
 * then wraps queries in a QueryPipeline and reads that directly, through a FieldReader or through
 * a Report. The pipeline and its query share one cursor, so moving the pipeline moves the query
 * and an event handler can read the current row from the query itself. Opening, closing and
 * reloading queries stays with the tests.
 */
#include "db/database.h"
#include "db/query.h"
#include "regional/regionalsettings.h"
#include "report/dbcalc.h"
#include "report/dbtext.h"
#include "report/fieldreader.h"
#include "report/querypipeline.h"
#include "report/report.h"
#include "report/subreport.h"
#include "tests/support/testserver.h"

#include <QSignalSpy>
#include <QTest>

using namespace report;

// Pipelines over real queries: the report walks the rows the query holds, its
// events reload a keyed query for a child report, and the pipelines never open
// or close a query themselves.
class TestQueryPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void readsTheQueryRowsAndMovesItsCursor();
    void closedQueryHasNoRows();
    void childReportOverAReloadedQuery();
    void fieldFoundAgainWhenTheQueryOpensAnew();

private:
    // Declared before the database, which works on this server's handle, so that plain member
    // destruction also ends the database first.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_db;
};

// Numbers and dates as the users in Brazil read them.
void TestQueryPipeline::initTestCase()
{
    // The child report test expects the sum as 8,25 with a decimal comma, so the locale must be
    // set before a value is formatted.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void TestQueryPipeline::init()
{
    m_server = std::make_unique<TestServer>();
    m_server->createTable(QStringLiteral("PIPE_PRODUTO"),
                          QStringLiteral("ID NUMBER, DESCRICAO VARCHAR2(40), PESO NUMBER"));
    // The weights cover a fraction, a negative and a NULL. The NULL adds nothing, so the sum is
    // 10.5 - 2.25 = 8.25.
    for (const char *row : {"1, 'Picanha', 10.5", "2, 'Cupim', -2.25", "3, 'Alcatra', NULL"})
        m_server->run(
            QStringLiteral("INSERT INTO PIPE_PRODUTO VALUES (%1)").arg(QString::fromUtf8(row)));
    m_server->createTable(QStringLiteral("PIPE_CAIXA"),
                          QStringLiteral("ID_PRODUTO NUMBER, NUMERO NUMBER"));
    // Product 2 has no box, so its reload gives an empty result between two that have rows.
    for (const char *row : {"1, 11", "1, 12", "3, 31"})
        m_server->run(
            QStringLiteral("INSERT INTO PIPE_CAIXA VALUES (%1)").arg(QString::fromUtf8(row)));
    // The server must already exist here, because the database is given its handle.
    m_db = std::make_unique<db::Database>();
    m_db->setDatabaseName(QStringLiteral("Data_Base"));
    m_db->setDriverName(TestServer::driverName());
    m_db->setHandle(m_server->hostHandle());
}

void TestQueryPipeline::cleanup()
{
    // Reverse of init(): the database goes while the server behind its handle still exists.
    m_db.reset();
    m_server.reset();
}

void TestQueryPipeline::readsTheQueryRowsAndMovesItsCursor()
{
    db::Query query(QStringLiteral("Data_Base"));
    query.setSqlText(QStringLiteral("select id, descricao from pipe_produto order by id"));
    query.open();
    QueryPipeline pipeline(&query, QStringLiteral("PipelineRelatorio"));
    QCOMPARE(pipeline.recordCount(), 3);
    QCOMPARE(pipeline.fieldNames(),
             (QStringList{QStringLiteral("ID"), QStringLiteral("DESCRICAO")}));
    // Rows count from 0, so 2 is the third row by id. The lower case name finds DESCRICAO, so case
    // does not matter in a lookup.
    QCOMPARE(pipeline.valueAt(2, QStringLiteral("descricao")).toString(),
             QStringLiteral("Alcatra"));
    // An unknown field gives a null value, not an error.
    QVERIFY(pipeline.valueAt(0, QStringLiteral("NO_SUCH_FIELD")).isNull());
    QStringList seen;
    // Stepping the pipeline must carry the query along: the record numbers agree at each row, and
    // the text is taken from the query, not from the pipeline.
    for (pipeline.first(); !pipeline.eof(); pipeline.next()) {
        QCOMPARE(query.recNo(), pipeline.recNo());
        seen.append(query.fieldByName(QStringLiteral("DESCRICAO")).asString());
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("Picanha"), QStringLiteral("Cupim"),
                                QStringLiteral("Alcatra")}));
}

void TestQueryPipeline::closedQueryHasNoRows()
{
    db::Query query(QStringLiteral("Data_Base"));
    query.setSqlText(QStringLiteral("select id from pipe_produto"));
    // The query has its SQL but is not open. The pipeline has to accept that and look like an
    // empty one.
    QueryPipeline pipeline(&query);
    QCOMPARE(pipeline.recordCount(), 0);
    QVERIFY(pipeline.eof());
    QVERIFY(pipeline.value(QStringLiteral("ID")).isNull());

    Report report;
    report.setPipeline(&pipeline);
    report.generateAll();
    // A run without rows still makes one page, with nothing on it, and must leave the query
    // closed.
    QCOMPARE(report.pageCount(), 1);
    QVERIFY(report.page(0).items().isEmpty());
    QVERIFY(!query.isActive());
}

void TestQueryPipeline::childReportOverAReloadedQuery()
{
    db::Query products(QStringLiteral("Data_Base"));
    products.setSqlText(QStringLiteral("select id, descricao, peso from pipe_produto order by id"));
    products.open();
    db::Query boxes(QStringLiteral("Data_Base"));
    boxes.setSqlText(QStringLiteral(
        "select numero from pipe_caixa where id_produto = :id_produto order by numero"));
    // No product has the id -1, so this query is open but empty until the first group footer loads
    // real boxes.
    boxes.paramByName(QStringLiteral("id_produto")).setAsFloat(-1);
    boxes.open();
    QueryPipeline productPipeline(&products, QStringLiteral("PipelineRelatorio"));
    QueryPipeline boxPipeline(&boxes, QStringLiteral("PipelineCaixas"));

    Report report;
    report.setPipeline(&productPipeline);
    report.detail()->setHeight(5);
    report.detail()
        ->add<DBText>(QStringLiteral("description"))
        ->setDataField(QStringLiteral("DESCRICAO"));
    // A change of ID starts a new group. The ids are distinct here, so each product row is a group
    // with its own footer.
    Group *group = report.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("ID"));
    group->footer()->setPrintHeight(Band::PrintHeight::Dynamic);
    auto *sub = group->footer()->add<SubReport>(QStringLiteral("subRelatorioCaixas"));
    sub->setGeometry(0, 0, 200, 4);
    sub->report()->setPipeline(&boxPipeline);
    sub->report()->setColumns(6);
    sub->report()->detail()->setHeight(4);
    auto *number = sub->report()->detail()->add<DBText>(QStringLiteral("number"));
    number->setDataField(QStringLiteral("NUMERO"));
    number->setGeometry(0, 0, 20);
    auto *total = report.summary()->add<DBCalc>(QStringLiteral("total"));
    total->setDataField(QStringLiteral("PESO"));
    total->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    total->setGeometry(0, 0, 40);

    // Runs before a group footer is laid out, while products still stands on the last row of that
    // group, so its ID selects the right boxes. The child report then reads the new rows through
    // the same boxPipeline.
    QObject::connect(group->footer(), &Band::beforePrint, &report, [&] {
        boxes.close();
        boxes.paramByName(QStringLiteral("id_produto"))
            .setAsFloat(products.fieldByName(QStringLiteral("ID")).asFloat());
        boxes.open();
    });
    // Created after both queries were first opened, so the spies count only what the run causes.
    QSignalSpy productOpens(&products, &db::Query::afterOpen);
    QSignalSpy productCloses(&products, &db::Query::afterClose);
    QSignalSpy boxOpens(&boxes, &db::Query::afterOpen);

    report.generateAll();
    // Each product is followed by its boxes. Cupim has none, so Alcatra comes straight after it,
    // and the summary closes the page.
    QCOMPARE(report.page(0).texts(),
             (QStringList{QStringLiteral("Picanha"), QStringLiteral("11"), QStringLiteral("12"),
                          QStringLiteral("Cupim"), QStringLiteral("Alcatra"), QStringLiteral("31"),
                          QStringLiteral("8,25")}));
    QCOMPARE(productOpens.count(), 0);
    QCOMPARE(productCloses.count(), 0);
    // One reload for each of the three groups, also for the one without boxes.
    QCOMPARE(boxOpens.count(), 3);
    QVERIFY(products.isActive());
}

void TestQueryPipeline::fieldFoundAgainWhenTheQueryOpensAnew()
{
    // A column is read by the position it was found at; the position must not
    // outlive the fields it was found among.
    db::Query query(QStringLiteral("Data_Base"));
    query.setSqlText(QStringLiteral("select id, descricao from pipe_produto where id = 1"));
    query.open();
    QueryPipeline pipeline(&query);
    const FieldReader reader(QStringLiteral("descricao"));
    QCOMPARE(reader.value(pipeline).toString(), QStringLiteral("Picanha"));

    query.close();
    // The same query object now has DESCRICAO at position 0 instead of 1. A reader that kept the
    // old position would return the id, 2.
    query.setSqlText(QStringLiteral("select descricao, id from pipe_produto where id = 2"));
    query.open();
    QCOMPARE(reader.value(pipeline).toString(), QStringLiteral("Cupim"));

    db::Query other(QStringLiteral("Data_Base"));
    other.setSqlText(QStringLiteral("select peso, id, descricao from pipe_produto where id = 3"));
    other.open();
    QueryPipeline otherPipeline(&other);
    // In this query DESCRICAO is at position 2. Using the reader here and then on the first
    // pipeline again shows that switching sources does not mix up positions.
    QCOMPARE(reader.value(otherPipeline).toString(), QStringLiteral("Alcatra"));
    QCOMPARE(reader.value(pipeline).toString(), QStringLiteral("Cupim"));

    query.close();
    // A closed query has no fields left to find, so the remembered position must not be used.
    QVERIFY(reader.value(pipeline).isNull());
    QVERIFY(FieldReader(QStringLiteral("NO_SUCH_FIELD")).value(otherPipeline).isNull());
}

QTEST_MAIN(TestQueryPipeline)
#include "tst_querypipeline.moc"
