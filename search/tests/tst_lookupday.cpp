#include "db/database.h"
#include "db/driver.h"
#include "db/query.h"
#include "search/searchsql.h"
#include "tests/support/testserver.h"

#include <QFile>
#include <QTest>
#include <libpq-fe.h>
#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its allocator_interface.h, which the
// compiler does not always ship).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace Qt::StringLiterals;

namespace {

// The client's memory, in bytes: the resident set of this process, the
// heap's free pages handed back first, so that memory an earlier test freed
// and this one reuses does not hide a growth. Under AddressSanitizer, whose
// quarantine keeps freed memory resident for a while (hundreds of MB), the
// bytes its allocator holds for live blocks instead.
qint64 clientBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    malloc_trim(0);
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
#endif
}

// The statements prepared on the host connection's session; 0 on SQLite,
// whose statements are all the client's.
int preparedOnServer(TestServer &server)
{
    if (server.serverBackEnd() != TestServer::BackEnd::Postgres)
        return 0;
    PGresult *result =
        PQexec(server.postgresHandle(), "SELECT count(*) FROM pg_catalog.pg_prepared_statements");
    const int count = PQresultStatus(result) == PGRES_TUPLES_OK
                          ? QByteArray(PQgetvalue(result, 0, 0)).toInt()
                          : -1;
    PQclear(result);
    return count;
}

PGTransactionStatusType hostTransaction(TestServer &server)
{
    return PQtransactionStatus(server.postgresHandle());
}

// The most the session may hold of ours beyond what it held before: the
// statements kept, a batch waiting to be released and the few of one call.
constexpr int PreparedBound = int(db::Connection::KeptTexts + db::Connection::ReleaseBatch + 4);

} // namespace

// A desktop open for a whole shift of lookups: each word typed makes a new SQL
// text, and the connection must not keep them all, in the client's memory or
// as the server's prepared statements.
class tst_LookupDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void distinctSearchesStayBounded();
    void longWordsStayBounded();
    void releasesKeepTheHostsTransaction();
    void releasesWaitOutAFailedTransaction();
    void namesTheHostDiscardedAreNoTrouble();

private:
    // The lookup's statement over ITENS with a "Contendo" filter on NOME for
    // `word`, as the word search writes it.
    QStringList searchFor(const QString &word) const;
    int search(const QString &word);

    std::unique_ptr<TestServer> server;
    std::unique_ptr<db::Database> database;
    QStringList lookup;
};

void tst_LookupDay::init()
{
    server = std::make_unique<TestServer>(TestServer::SchemaOnly);
    server->createTable(u"ITENS"_s, u"CODIGO NUMBER, NOME VARCHAR2(40), ATIVO NUMBER"_s);
    for (const QString &row : {u"1, 'Carne bovina', 1"_s, u"2, 'Carne suína', 1"_s,
                               u"3, 'Pão d''água', 0"_s, u"4, 'carne moída', 0"_s})
        server->run(u"INSERT INTO ITENS VALUES (%1)"_s.arg(row));
    database = std::make_unique<db::Database>();
    database->setDatabaseName(u"Data_Base"_s);
    database->setDriverName(TestServer::driverName());
    database->setHandle(server->hostHandle());
    lookup = search::wrapStatement(u"SELECT * FROM ("_s,
                                   u"select CODIGO \"Código\", NOME \"Nome\" from ITENS"_s, u")"_s);
}

void tst_LookupDay::cleanup()
{
    database.reset();
    server.reset();
}

QStringList tst_LookupDay::searchFor(const QString &word) const
{
    return search::withFilter(
        lookup, search::filterLine(u"Nome"_s, search::CaseMode::Upper, u"Contendo"_s, word));
}

int tst_LookupDay::search(const QString &word)
{
    db::Query query(u"Data_Base"_s);
    query.setSql(searchFor(word));
    query.open();
    return query.recordCount();
}

void tst_LookupDay::distinctSearchesStayBounded()
{
    // 100,000 searches, each for a word not typed before. Growth is measured
    // from the 10,000th on, once the process's own start-up allocations and
    // the caches' filling are behind it; that keeps the bound meaningful
    // under the sanitizers, whose resident set differs.
    constexpr int Searches = 100'000;
    constexpr int Settled = 10'000;
    constexpr qint64 GrowthBound = 8 * 1024 * 1024;
    const int preparedBefore = preparedOnServer(*server);
    qint64 settled = 0;
    int mostPrepared = 0;
    for (int i = 1; i <= Searches; ++i) {
        QCOMPARE(search(u"w"_s + QString::number(i, 36)), 0);
        if (i == Settled)
            settled = clientBytes();
        if (i % 1000 == 0)
            mostPrepared = qMax(mostPrepared, preparedOnServer(*server) - preparedBefore);
    }
    const qint64 growth = clientBytes() - settled;
    qInfo(
        "client memory growth from search %d to %d: %.1f MB; most prepared statements of ours: %d",
        Settled, Searches, double(growth) / (1024 * 1024), mostPrepared);
    QVERIFY2(growth < GrowthBound, qPrintable(u"grew %1 bytes"_s.arg(growth)));
    QVERIFY2(mostPrepared <= PreparedBound, qPrintable(QString::number(mostPrepared)));
    // The searches still find what they should after the pushing out.
    QCOMPARE(search(u"CARNE"_s), 3);
    QCOMPARE(search(u"w1"_s), 0);
}

void tst_LookupDay::longWordsStayBounded()
{
    // Words of 2,000 characters: what is kept of each text is bounded in
    // all its parts (source, translation, statement), not only in number.
    // Fewer searches suffice: each text weighs a hundred short ones.
    constexpr int Searches = 6'000;
    constexpr int Settled = 1'000;
    constexpr qint64 GrowthBound = 8 * 1024 * 1024;
    const QString padding(1990, u'x');
    qint64 settled = 0;
    for (int i = 1; i <= Searches; ++i) {
        QCOMPARE(search(padding + QString::number(i, 36)), 0);
        if (i == Settled)
            settled = clientBytes();
    }
    const qint64 growth = clientBytes() - settled;
    qInfo("client memory growth from long search %d to %d: %.1f MB", Settled, Searches,
          double(growth) / (1024 * 1024));
    QVERIFY2(growth < GrowthBound, qPrintable(u"grew %1 bytes"_s.arg(growth)));
}

void tst_LookupDay::releasesKeepTheHostsTransaction()
{
    if (server->serverBackEnd() != TestServer::BackEnd::Postgres)
        QSKIP("only a server keeps prepared statements of its own");
    // The host opens a transaction of its own and writes in it; the lookups
    // in between release statements without touching the host's work.
    server->execPostgres(u"BEGIN"_s);
    server->run(u"INSERT INTO ITENS VALUES (5, 'Carne do host', 1)"_s);
    const int before = preparedOnServer(*server);
    for (int i = 0; i < 3 * db::Connection::KeptTexts; ++i)
        QCOMPARE(search(u"t"_s + QString::number(i)), 0);
    QVERIFY(preparedOnServer(*server) - before <= PreparedBound);
    QCOMPARE(hostTransaction(*server), PQTRANS_INTRANS);
    QCOMPARE(search(u"DO HOST"_s), 1);
    server->execPostgres(u"COMMIT"_s);
    QCOMPARE(server->value(u"SELECT COUNT(*) FROM ITENS"_s), u"5"_s);
}

void tst_LookupDay::releasesWaitOutAFailedTransaction()
{
    if (server->serverBackEnd() != TestServer::BackEnd::Postgres)
        QSKIP("only a server keeps prepared statements of its own");
    // Fill the cache so that each new word pushes a statement out, then fail
    // the host's transaction: the server refuses every command, the library's
    // too, and nothing of ours piles up meanwhile.
    for (int i = 0; i < db::Connection::KeptTexts; ++i)
        search(u"f"_s + QString::number(i));
    const int stuck = preparedOnServer(*server);
    server->execPostgres(u"BEGIN"_s);
    PQclear(PQexec(server->postgresHandle(), "SELECT 1/0"));
    QCOMPARE(hostTransaction(*server), PQTRANS_INERROR);
    for (int i = 0; i < 2 * db::Connection::ReleaseBatch; ++i)
        QVERIFY_THROWS_EXCEPTION(std::exception, search(u"g"_s + QString::number(i)));
    QCOMPARE(hostTransaction(*server), PQTRANS_INERROR);
    server->execPostgres(u"ROLLBACK"_s);
    QCOMPARE(preparedOnServer(*server), stuck);
    // The session usable again, the searches go on and stay bounded.
    const int before = preparedOnServer(*server);
    for (int i = 0; i < 2 * db::Connection::KeptTexts; ++i)
        QCOMPARE(search(u"h"_s + QString::number(i)), 0);
    QVERIFY(preparedOnServer(*server) <= before + db::Connection::ReleaseBatch + 4);
}

void tst_LookupDay::namesTheHostDiscardedAreNoTrouble()
{
    if (server->serverBackEnd() != TestServer::BackEnd::Postgres)
        QSKIP("only a server keeps prepared statements of its own");
    // The host discards every prepared statement of its session, inside a
    // transaction of its own: the names the library then releases are gone,
    // which must neither fail a search nor spoil the host's transaction.
    for (int i = 0; i < db::Connection::KeptTexts; ++i)
        search(u"d"_s + QString::number(i));
    server->execPostgres(u"DEALLOCATE ALL"_s);
    server->execPostgres(u"BEGIN"_s);
    for (int i = 0; i < 2 * db::Connection::ReleaseBatch; ++i)
        QCOMPARE(search(u"e"_s + QString::number(i)), 0);
    QCOMPARE(search(u"CARNE"_s), 3);
    QCOMPARE(hostTransaction(*server), PQTRANS_INTRANS);
    server->execPostgres(u"COMMIT"_s);
    QVERIFY(preparedOnServer(*server) <= PreparedBound);
}

QTEST_GUILESS_MAIN(tst_LookupDay)
#include "tst_lookupday.moc"
