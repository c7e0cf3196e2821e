/*
 * Exercises Database, Query and the driver registry against a fake back end, so no SQL is ever
 * executed. Each test keeps a Journal on its stack and registers a FakeDriver pointing to it; the
 * driver passes that pointer on to its connections, and the test then reads from the Journal what
 * arrived. Registrations outlast the test that made them, so a test that connects first registers
 * its own driver, and the check for an empty registry has to run first.
 */
#include "db/database.h"
#include "db/dberror.h"
#include "db/driver.h"
#include "db/query.h"
#include "i18n/langdispatcher.h"

#include <QTest>

using namespace db;

namespace {

// What the fake back end saw, shared by its driver and connections.
struct Journal
{
    int connects = 0;
    QStringList connectParams;
    QVariantMap connectOptions;
    // Only the addresses are kept and compared; nothing here dereferences them.
    QList<void *> adopted;
    QString lastSql;
    QList<Binding> lastBindings;
};

// A connection answering every statement with two fixed rows.
class FakeConnection : public Connection
{
public:
    FakeConnection(Journal *journal, void *handle, bool owns)
        : m_journal(journal), m_handle(handle), m_owns(owns)
    {}

    void *nativeHandle() const override { return m_handle; }
    bool ownsHandle() const override { return m_owns; }
    ResultSet run(const QString &sql, const QList<Binding> &params) override
    {
        m_journal->lastSql = sql;
        m_journal->lastBindings = params;
        ResultSet result;
        // Column names are upper case while the tests also ask for "nome", so field lookup has to
        // ignore case.
        result.columns = {{QStringLiteral("ID"), FieldType::Float},
                          {QStringLiteral("NOME"), FieldType::String}};
        // The null NOME in the second row lets a test tell a null field from a text one.
        result.rows = {{1.0, QStringLiteral("Picanha")}, {2.0, QVariant()}};
        return result;
    }

private:
    // Not owned: the test's Journal must outlive every statement run on this connection.
    Journal *m_journal;
    void *m_handle;
    bool m_owns;
};

// Makes both kinds of connection: connect() gives one that owns its handle, adopt() one that wraps
// the caller's pointer and does not own it.
class FakeDriver : public Driver
{
public:
    FakeDriver(QString name, Journal *journal) : m_name(std::move(name)), m_journal(journal) {}

    QString name() const override { return m_name; }
    std::unique_ptr<Connection> connect(const QStringList &params,
                                        const QVariantMap &options) override
    {
        ++m_journal->connects;
        m_journal->connectParams = params;
        m_journal->connectOptions = options;
        // The member's address merely serves as a distinct non-null handle; it stays valid as long
        // as the driver does.
        return std::make_unique<FakeConnection>(m_journal, &m_ownHandle, true);
    }
    std::unique_ptr<Connection> adopt(void *nativeHandle) override
    {
        m_journal->adopted.append(nativeHandle);
        return std::make_unique<FakeConnection>(m_journal, nativeHandle, false);
    }

private:
    QString m_name;
    Journal *m_journal;
    int m_ownHandle = 0;
};

} // namespace

// The core of the database layer on a back end that is not SQLite: databases,
// queries and the driver registry need nothing but the driver interface.
class tst_Database : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noBackEndUntilOneIsRegistered();
    void queriesRunThroughTheRegisteredDriver();
    void adoptedHandleStaysTheHosts();
    void registeringAgainReplacesTheDriver();
};

void tst_Database::noBackEndUntilOneIsRegistered()
{
    // Qt Test runs the slots in declaration order, so this one comes before any registration.
    QVERIFY(!findDriver(QStringLiteral("SQLITE")));
    Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    int host = 0;
    try {
        // No driver name was set, so the error below also shows that "SQLITE" is the default.
        database.setHandle(&host);
        QFAIL("adopting a handle needs a registered driver");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("Driver de banco de dados desconhecido: 'SQLITE'"));
    }
    QVERIFY(!database.isConnected());
    // In the library's language.
    i18n::LangDispatcher english;
    // The same lookup failure must now come out in English, with the driver name unchanged in it.
    english.setActiveLanguage(3);
    try {
        database.open();
        QFAIL("connecting needs a registered driver");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("Unknown database driver: 'SQLITE'"));
    }
}

void tst_Database::queriesRunThroughTheRegisteredDriver()
{
    Journal journal;
    registerDriver(std::make_unique<FakeDriver>(QStringLiteral("FAKE"), &journal));
    Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    // Registered as "FAKE" and asked for as "fake": driver names match without regard to case.
    database.setDriverName(QStringLiteral("fake"));
    database.setDriverOptions({{QStringLiteral("file"), QStringLiteral("x.db")}});
    database.setParams({QStringLiteral("USER NAME=ana")});
    int afterConnect = 0;
    database.setAfterConnect([&](Database *) { ++afterConnect; });

    Query q(QStringLiteral("data_base"));
    q.setSqlText(QStringLiteral("select id, nome from t where id >= :id and nome <> :Nome"));
    q.paramByName(QStringLiteral("ID")).setAsFloat(1);
    q.paramByName(QStringLiteral("nome")).setNull();
    // Nothing has opened the database yet, so this open finds it by name, whatever the case, and
    // connects it first; hence the single after-connect call.
    q.open();

    QCOMPARE(afterConnect, 1);
    QVERIFY(database.ownsConnection());
    QCOMPARE(journal.connectParams, QStringList{QStringLiteral("USER NAME=ana")});
    QCOMPARE(journal.connectOptions.value(QStringLiteral("file")).toString(),
             QStringLiteral("x.db"));
    // The driver gets the text untouched; any translation is left to the back end.
    QCOMPARE(journal.lastSql, q.sqlText());
    QCOMPARE(journal.lastBindings.size(), 2);
    // Bindings follow the order in the text and keep its spelling: "id", although the value was
    // set through "ID".
    QCOMPARE(journal.lastBindings[0].name, QStringLiteral("id"));
    QCOMPARE(journal.lastBindings[0].value.toDouble(), 1.0);
    QVERIFY(journal.lastBindings[1].value.isNull());

    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Picanha"));
    q.next();
    // The fake returns 2.0 in a Float column, so this also covers the conversion to an integer.
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 2);
    QVERIFY(q.fieldByName(QStringLiteral("NOME")).isNull());
    database.close();
    QVERIFY(!q.isActive());
}

void tst_Database::adoptedHandleStaysTheHosts()
{
    Journal journal;
    registerDriver(std::make_unique<FakeDriver>(QStringLiteral("FAKE"), &journal));
    Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setDriverName(QStringLiteral("FAKE"));
    int afterConnect = 0;
    database.setAfterConnect([&](Database *) { ++afterConnect; });
    int host = 0;
    database.setHandle(&host);
    QCOMPARE(journal.adopted, QList<void *>{&host});
    QCOMPARE(database.handle(), static_cast<void *>(&host));
    QVERIFY(!database.ownsConnection());
    // Adopting a handle does not count as connecting, so the callback stays silent.
    QCOMPARE(afterConnect, 0);
}

void tst_Database::registeringAgainReplacesTheDriver()
{
    Journal first, second;
    registerDriver(std::make_unique<FakeDriver>(QStringLiteral("TWICE"), &first));
    registerDriver(std::make_unique<FakeDriver>(QStringLiteral("twice"), &second));
    Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setDriverName(QStringLiteral("Twice"));
    database.open();
    QCOMPARE(first.connects, 0);
    QCOMPARE(second.connects, 1);
    // The spelling tells the two drivers apart: "twice" can only come from the second one.
    QCOMPARE(findDriver(QStringLiteral("TWICE"))->name(), QStringLiteral("twice"));
    QVERIFY(database.isConnected());
}

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
