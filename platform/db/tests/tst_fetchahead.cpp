#include "base/concurrency.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/fetchahead.h"
#include "db/query.h"
#include "tests/support/testserver.h"

#include <QTest>

// A keyed query fetched ahead on a worker thread, on the test run's back end,
// over a connection the database made itself: what an open takes equals what
// a direct open gives, an error fetched ahead is thrown at its own open, any
// open out of the order runs directly, and the worker never outlives the
// query or the connection. On a host's handle no worker starts at all.
class tst_FetchAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void takesWhatADirectOpenGives_data();
    void takesWhatADirectOpenGives();
    void errorIsThrownAtItsOwnOpen();
    void opensOutOfTheOrderRunDirectly();
    void serialRunsNoWorker();
    void closingTheDatabaseJoinsTheWorker();
    void goingQueryJoinsTheWorker();
    void adoptedHandles_data();
    void adoptedHandles();

private:
    // What an open gives: field names and types, then every value of every
    // row, as text; or the error's texts and code.
    QStringList openAndRead(db::Query &query, double grupo);
    std::unique_ptr<db::Query> itemQuery();

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_db;
};

namespace {

const QString kSql = QStringLiteral(
    "SELECT CODIGO, NOME, PESO / (GRUPO - 3) RAZAO, DATA FROM ITENS WHERE GRUPO = :GRUPO "
    "AND CODIGO > :MINIMO ORDER BY CODIGO");

// The groups in the order the tests open them: 3 fails (a division by zero in
// its row), 4 has no rows.
const QList<double> kGrupos{1, 2, 3, 4, 5, 6};

QList<QVariant> grupos()
{
    QList<QVariant> values;
    for (double g : kGrupos)
        values.append(g);
    return values;
}

} // namespace

void tst_FetchAhead::init()
{
    base::Concurrency::setEnabled(true);
    m_server = std::make_unique<TestServer>();
    m_server->createTable(QStringLiteral("ITENS"),
                          QStringLiteral("GRUPO NUMBER, CODIGO NUMBER, NOME VARCHAR2(40), "
                                         "PESO NUMBER, DATA DATE"));
    const struct
    {
        double grupo, codigo;
        QVariant nome, peso, data;
    } rows[] = {
        {1, 10, QStringLiteral("Picanha"), 10.5, db::wallClock(QDate(2026, 3, 1), QTime(10, 0))},
        {1, 11, QStringLiteral("Cupim"), -2.25, QVariant()},
        {2, 20, QStringLiteral("Açém"), QVariant(),
         db::wallClock(QDate(2026, 2, 15), QTime(23, 59, 58))},
        {3, 30, QStringLiteral("Coxão"), 4, QVariant()},
        {5, 50, QVariant(), 1.125, QVariant()},
        {6, 60, QStringLiteral("Fraldinha"), 7, QVariant()},
        {6, 61, QStringLiteral("Maminha"), 8, QVariant()},
    };
    for (const auto &row : rows)
        m_server->run(QStringLiteral("INSERT INTO ITENS VALUES (:grupo, :codigo, :nome, :peso, "
                                     ":data)"),
                      {{QStringLiteral("grupo"), row.grupo},
                       {QStringLiteral("codigo"), row.codigo},
                       {QStringLiteral("nome"), row.nome},
                       {QStringLiteral("peso"), row.peso},
                       {QStringLiteral("data"), row.data}});
    // The library's own login reads the test's table as the host does.
    if (m_server->serverBackEnd() == TestServer::BackEnd::Postgres)
        m_server->execPostgres(QStringLiteral("GRANT SELECT ON ITENS TO korva"));
    m_db = std::make_unique<db::Database>();
    m_db->setDatabaseName(QStringLiteral("Data_Base"));
    m_db->setDriverName(TestServer::driverName());
    m_db->setParams(m_server->connectParams());
    m_db->setDriverOptions(m_server->connectOptions());
    m_db->open();
    QVERIFY(m_db->ownsConnection());
}

void tst_FetchAhead::cleanup()
{
    m_db.reset();
    m_server.reset();
    base::Concurrency::setEnabled(true);
}

std::unique_ptr<db::Query> tst_FetchAhead::itemQuery()
{
    auto query = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    query->setObjectName(QStringLiteral("Q_Itens"));
    query->setSqlText(kSql);
    query->paramByName(QStringLiteral("GRUPO")).setAsFloat(-1);
    query->paramByName(QStringLiteral("MINIMO")).setAsFloat(0);
    return query;
}

QStringList tst_FetchAhead::openAndRead(db::Query &query, double grupo)
{
    QStringList read;
    query.close();
    query.paramByName(QStringLiteral("GRUPO")).setAsFloat(grupo);
    try {
        query.open();
    } catch (const db::DbError &e) {
        return {QStringLiteral("error"), e.message(), e.context(), QString::number(e.code())};
    }
    for (int c = 0; c < query.fieldCount(); ++c)
        read << query.field(c).fieldName() + QLatin1Char(':') +
                    QString::number(int(query.field(c).dataType()));
    read << QStringLiteral("rows:%1").arg(query.recordCount());
    for (query.first(); !query.eof(); query.next()) {
        for (int c = 0; c < query.fieldCount(); ++c) {
            const QVariant v = query.field(c).asVariant();
            read << (v.isNull()
                         ? QStringLiteral("NULL")
                         : QString::fromLatin1(v.typeName()) + QLatin1Char(' ') + v.toString());
        }
    }
    return read;
}

void tst_FetchAhead::takesWhatADirectOpenGives_data()
{
    QTest::addColumn<int>("window");
    QTest::newRow("one ahead") << 1;
    QTest::newRow("all ahead") << 16;
}

void tst_FetchAhead::takesWhatADirectOpenGives()
{
    QFETCH(int, window);
    std::unique_ptr<db::Query> direct = itemQuery();
    QList<QStringList> expected;
    for (double g : kGrupos)
        expected << openAndRead(*direct, g);
    QCOMPARE(expected.at(0).at(4), QStringLiteral("rows:2"));
    QCOMPARE(expected.at(2).first(), QStringLiteral("error"));
    QCOMPARE(expected.at(3).at(4), QStringLiteral("rows:0"));

    std::unique_ptr<db::Query> ahead = itemQuery();
    db::FetchAhead fetch(*ahead, QStringLiteral("grupo"), grupos(), window);
    for (int i = 0; i < kGrupos.size(); ++i)
        QCOMPARE(openAndRead(*ahead, kGrupos[i]), expected.at(i));
    QCOMPARE(fetch.taken(), kGrupos.size());
    // Every value fetched: the worker has returned.
    QTRY_VERIFY(!fetch.isRunning());
}

void tst_FetchAhead::errorIsThrownAtItsOwnOpen()
{
    std::unique_ptr<db::Query> ahead = itemQuery();
    db::FetchAhead fetch(*ahead, QStringLiteral("GRUPO"), grupos());
    // Let the worker run past the failing group before the opens begin.
    QTRY_VERIFY(!fetch.isRunning());
    QCOMPARE(openAndRead(*ahead, 1).at(4), QStringLiteral("rows:2"));
    QCOMPARE(openAndRead(*ahead, 2).at(4), QStringLiteral("rows:1"));
    const QStringList failed = openAndRead(*ahead, 3);
    QCOMPARE(failed.first(), QStringLiteral("error"));
    QVERIFY2(failed.at(1).contains(QStringLiteral("ORA-01476")), qPrintable(failed.join(u'|')));
    QVERIFY(!ahead->isActive());
    QCOMPARE(openAndRead(*ahead, 4).at(4), QStringLiteral("rows:0"));
    QCOMPARE(fetch.taken(), 4);
}

void tst_FetchAhead::opensOutOfTheOrderRunDirectly()
{
    std::unique_ptr<db::Query> direct = itemQuery();
    std::unique_ptr<db::Query> ahead = itemQuery();
    db::FetchAhead fetch(*ahead, QStringLiteral("GRUPO"), grupos(), 2);
    QCOMPARE(openAndRead(*ahead, 1), openAndRead(*direct, 1));
    QCOMPARE(openAndRead(*ahead, 2), openAndRead(*direct, 2));
    QCOMPARE(fetch.taken(), 2);

    // Going back: direct; the worker then goes on from the value after it.
    QCOMPARE(openAndRead(*ahead, 1), openAndRead(*direct, 1));
    QCOMPARE(fetch.taken(), 2);
    QCOMPARE(openAndRead(*ahead, 2), openAndRead(*direct, 2));
    QCOMPARE(fetch.taken(), 3);

    // A value that is not in the order at all.
    QCOMPARE(openAndRead(*ahead, 99), openAndRead(*direct, 99));
    QCOMPARE(fetch.taken(), 3);

    // Another parameter changed: the rows fetched ahead are not for it.
    ahead->paramByName(QStringLiteral("MINIMO")).setAsFloat(60);
    direct->paramByName(QStringLiteral("MINIMO")).setAsFloat(60);
    QCOMPARE(openAndRead(*ahead, 6), openAndRead(*direct, 6));
    QCOMPARE(openAndRead(*ahead, 6).at(4), QStringLiteral("rows:1"));
    QCOMPARE(fetch.taken(), 3);
    ahead->paramByName(QStringLiteral("MINIMO")).setAsFloat(0);
    direct->paramByName(QStringLiteral("MINIMO")).setAsFloat(0);

    // The same number bound as another type is another statement.
    ahead->close();
    ahead->paramByName(QStringLiteral("GRUPO")).setAsInteger(3);
    QVERIFY_THROWS_EXCEPTION(db::DbError, ahead->open());
    QCOMPARE(fetch.taken(), 3);

    // Leaving opens out: a later value is still taken.
    QCOMPARE(openAndRead(*ahead, 5), openAndRead(*direct, 5));
    QCOMPARE(openAndRead(*ahead, 6), openAndRead(*direct, 6));
    QCOMPARE(fetch.taken(), 5);

    // Changing the text ends it: the new statement runs directly.
    const int taken = fetch.taken();
    ahead->setSqlText(kSql + QStringLiteral(" "));
    ahead->paramByName(QStringLiteral("MINIMO")).setAsFloat(0);
    QCOMPARE(openAndRead(*ahead, 1), openAndRead(*direct, 1));
    QCOMPARE(fetch.taken(), taken);
}

void tst_FetchAhead::serialRunsNoWorker()
{
    base::Concurrency::setEnabled(false);
    std::unique_ptr<db::Query> direct = itemQuery();
    std::unique_ptr<db::Query> ahead = itemQuery();
    db::FetchAhead fetch(*ahead, QStringLiteral("GRUPO"), grupos());
    QVERIFY(!fetch.isRunning());
    for (double g : kGrupos)
        QCOMPARE(openAndRead(*ahead, g), openAndRead(*direct, g));
    QCOMPARE(fetch.taken(), 0);
}

void tst_FetchAhead::closingTheDatabaseJoinsTheWorker()
{
    // Many values, one ahead: the worker is waiting for its window when the
    // database closes its connection.
    QList<QVariant> many;
    for (int i = 0; i < 200; ++i)
        many.append(double(kGrupos[i % kGrupos.size()]));
    std::unique_ptr<db::Query> ahead = itemQuery();
    db::FetchAhead fetch(*ahead, QStringLiteral("GRUPO"), many, 1);
    QCOMPARE(openAndRead(*ahead, 1).at(4), QStringLiteral("rows:2"));
    QVERIFY(fetch.isRunning());
    m_db->close();
    QVERIFY(!fetch.isRunning());
    QVERIFY(!ahead->isActive());
    // Opening again connects afresh; what was fetched on the old connection
    // is not taken: the open runs directly.
    QCOMPARE(openAndRead(*ahead, 2).at(4), QStringLiteral("rows:1"));
    QCOMPARE(fetch.taken(), 1);
}

void tst_FetchAhead::goingQueryJoinsTheWorker()
{
    std::unique_ptr<db::Query> ahead = itemQuery();
    db::FetchAhead fetch(*ahead, QStringLiteral("GRUPO"), grupos(), 1);
    QVERIFY(fetch.isRunning());
    ahead.reset();
    QVERIFY(!fetch.isRunning());
    fetch.stop(); // again: harmless
    // The database holds no worker any more: closing it waits for nothing.
    m_db->close();
}

void tst_FetchAhead::adoptedHandles_data()
{
    QTest::addColumn<bool>("hosts");
    QTest::newRow("a host's handle: no worker") << true;
    QTest::newRow("the program's own handle: a worker") << false;
}

// A host's handle: the host may use it whenever control is back in its event
// loop, so every open runs directly on the caller's thread, with the same
// rows and errors, and the handle is free between opens. A handle the
// program adopted as its own (the report command's) is fetched ahead on.
void tst_FetchAhead::adoptedHandles()
{
    QFETCH(bool, hosts);
    m_db->setHandle(m_server->hostHandle(), hosts ? db::Database::HandleOwner::Host
                                                  : db::Database::HandleOwner::ThisProgram);
    QVERIFY(!m_db->ownsConnection());
    QCOMPARE(m_db->helpersMayShare(), !hosts);
    std::unique_ptr<db::Query> direct = itemQuery();
    std::unique_ptr<db::Query> ahead = itemQuery();
    db::FetchAhead fetch(*ahead, QStringLiteral("GRUPO"), grupos());
    QCOMPARE(fetch.isRunning(), !hosts);
    for (double g : kGrupos) {
        QCOMPARE(openAndRead(*ahead, g), openAndRead(*direct, g));
        if (hosts) {
            QVERIFY(!fetch.isRunning());
            QCOMPARE(m_server->value(QStringLiteral("SELECT COUNT(*) FROM ITENS")),
                     QStringLiteral("7"));
        }
    }
    QCOMPARE(fetch.taken(), hosts ? 0 : int(kGrupos.size()));
}

QTEST_GUILESS_MAIN(tst_FetchAhead)
#include "tst_fetchahead.moc"
