/*
 * Runs a shell script in child processes to check how it starts, queries, copies databases on,
 * stops and refuses to start a PostgreSQL server. The script's path and the shared cluster's
 * folder come from the environment, and the tests are skipped without them. Script calls go
 * through cluster() to run(), which waits for the process and returns its exit code and output for
 * the test to compare. Tests of start and stop keep their cluster in a temporary folder of their
 * own, while the template test adds databases to the shared cluster and drops them at its end.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// The private PostgreSQL cluster: the one the test run shares, and clusters
// of this test's own, started and stopped by tools/pgcluster.sh as the demo
// and the test fixture use it.
class tst_DbPostgresCluster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fixtureClusterAnswersOnItsSocket();
    void databaseFromTemplate();
    void startBeginsAfresh_data();
    void startBeginsAfresh();
    void callerFailureStopsTheCluster_data();
    void callerFailureStopsTheCluster();
    void stopWhenAlreadyDown();
    void refusals_data();
    void refusals();

private:
    // What a finished process left behind. An exitCode of -1 means that it crashed or did not
    // finish; out is trimmed, err is kept as written.
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    static Result
    run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    Result cluster(
        const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const;
    Result sql(const QString &dir, const QString &database, const QString &statement) const;
    static bool isDown(const QString &dir);
    static QString clusterFolder(const QTemporaryDir &tmp);

    // Both are set once in initTestCase() and only read afterwards.
    QString m_script;
    QString m_fixtureDir;
};

tst_DbPostgresCluster::Result tst_DbPostgresCluster::run(const QString &program,
                                                         const QStringList &arguments,
                                                         const QProcessEnvironment &environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, arguments);
    // Blocks for up to two minutes. A program that cannot be started also ends here, as
    // waitForFinished() returns false for it too.
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    // exitCode() means something only after a normal exit, so a process ended by a signal gives
    // -1. Trimming drops psql's last newline, which lets tests compare out exactly.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError())};
}

tst_DbPostgresCluster::Result
tst_DbPostgresCluster::cluster(const QStringList &arguments,
                               const QProcessEnvironment &environment) const
{
    // The script is an argument to bash, so it needs no execute permission.
    return run(QStringLiteral("bash"), QStringList{m_script} + arguments, environment);
}

tst_DbPostgresCluster::Result tst_DbPostgresCluster::sql(const QString &dir,
                                                         const QString &database,
                                                         const QString &statement) const
{
    // -A and -t leave out alignment, headers and row counts: a query for one value prints just
    // that value.
    return cluster({QStringLiteral("psql"), dir, QStringLiteral("-d"), database,
                    QStringLiteral("-Atc"), statement});
}

// Down and cleaned up: no server process holds the data folder and no socket
// is left in the socket folder.
bool tst_DbPostgresCluster::isDown(const QString &dir)
{
    // PostgreSQL removes postmaster.pid when it shuts down. Qt lists sockets as System entries,
    // and the server's socket and lock file names begin with a dot, hence Hidden. A folder that
    // never held a cluster also counts as down.
    return !QFile::exists(dir + u"/data/postmaster.pid"_s) &&
           QDir(dir + u"/socket"_s)
               .entryList(QDir::System | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
               .isEmpty();
}

// A folder for a cluster of the test's own. The server's user (not the one
// running the test when that is root) must reach it.
QString tst_DbPostgresCluster::clusterFolder(const QTemporaryDir &tmp)
{
    // QTemporaryDir makes its folder for the owner alone; this opens it to 0755, so others can
    // enter but not write. The returned "pg" inside it is not created here, and goes when tmp is
    // destroyed, so tmp must outlive the cluster.
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther);
    return tmp.filePath(QStringLiteral("pg"));
}

void tst_DbPostgresCluster::initTestCase()
{
    const auto environment = QProcessEnvironment::systemEnvironment();
    m_script = environment.value(QStringLiteral("SUMARIO_PG_CLUSTER"));
    m_fixtureDir = environment.value(QStringLiteral("SUMARIO_PG_DIR"));
    // A skip in initTestCase() skips every test of the class.
    if (m_script.isEmpty() || m_fixtureDir.isEmpty())
        QSKIP("needs the test run's PostgreSQL cluster: run it through CTest (ctest -R "
              "db.postgres.cluster), which starts the fixture postgres");
}

void tst_DbPostgresCluster::fixtureClusterAnswersOnItsSocket()
{
    // What every test that needs the server gets: a socket folder and a port,
    // enough for libpq and psql; no TCP listener.
    const auto environment = QProcessEnvironment::systemEnvironment();
    // psql is called directly, not through the script, to show that the environment's values are
    // enough to connect.
    QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    QVERIFY2(!psql.isEmpty(), "psql is not on the PATH");
    const Result r =
        run(psql, {QStringLiteral("-X"), QStringLiteral("-h"),
                   environment.value(QStringLiteral("SUMARIO_PG_SOCKET")), QStringLiteral("-p"),
                   environment.value(QStringLiteral("SUMARIO_PG_PORT")), QStringLiteral("-U"),
                   environment.value(QStringLiteral("SUMARIO_PG_USER")), QStringLiteral("-d"),
                   QStringLiteral("postgres"), QStringLiteral("-At"), QStringLiteral("-c"),
                   QStringLiteral("select 1"), QStringLiteral("-c"),
                   QStringLiteral("show listen_addresses"), QStringLiteral("-c"),
                   QStringLiteral("show server_encoding")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Each -c prints one line. The empty middle one is listen_addresses, which means no TCP;
    // trimming touches only the ends, so it stays.
    QCOMPARE(r.out, u"1\n\nUTF8"_s);
}

void tst_DbPostgresCluster::databaseFromTemplate()
{
    // A test's fresh database is a copy of a prepared template.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    // The process id keeps the names apart from those of another run on the same cluster.
    const QString templ = u"tpl_cluster_"_s + suffix;
    const QString copy = u"copy_cluster_"_s + suffix;
    Result r = cluster({QStringLiteral("createdb"), m_fixtureDir, templ});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = sql(m_fixtureDir, templ,
            QStringLiteral("create table corte (nome varchar(40)); "
                           "insert into corte values ('Contrafilé maturado')"));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // PostgreSQL refuses to copy a database while other sessions use it; the psql that filled the
    // template has already exited.
    r = cluster({QStringLiteral("createdb"), m_fixtureDir, copy, templ});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = sql(m_fixtureDir, copy, QStringLiteral("select nome from corte"));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Contrafilé maturado"));
    // Dropped from "postgres", as a session cannot drop the database it is connected to.
    sql(m_fixtureDir, QStringLiteral("postgres"), u"drop database "_s + copy);
    sql(m_fixtureDir, QStringLiteral("postgres"), u"drop database "_s + templ);
}

void tst_DbPostgresCluster::startBeginsAfresh_data()
{
    QTest::addColumn<bool>("stopBetween");
    QTest::addColumn<bool>("closedParent");
    QTest::newRow("after a stop") << true << false;
    QTest::newRow("over a cluster an interrupted run left running") << false << false;
    // A clone in root's home: the server's files go elsewhere, DIR links to them.
    QTest::newRow("in a folder closed to the server's user") << true << true;
}

void tst_DbPostgresCluster::startBeginsAfresh()
{
    QFETCH(bool, stopBetween);
    QFETCH(bool, closedParent);
    if (closedParent && ::geteuid() != 0)
        QSKIP("only root runs the server as another user");
    QTemporaryDir tmp;
    // With closedParent the temporary folder keeps its owner-only permissions, which is what shuts
    // the server's user out.
    const QString dir = closedParent ? tmp.filePath(QStringLiteral("pg")) : clusterFolder(tmp);
    Result r = cluster({QStringLiteral("start"), dir});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"PGHOST="_s + dir + u"/socket"_s), qPrintable(r.out));
    // A marker: if this table is still there after the second start, the old data was kept.
    r = sql(dir, QStringLiteral("postgres"), QStringLiteral("create table sobra (n int)"));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QFileInfo data(dir + u"/data"_s);
    QCOMPARE(data.isSymLink(), closedParent);
    // Read now, because the second start replaces the link.
    const QString firstTarget = data.symLinkTarget();
    if (stopBetween) {
        QCOMPARE(cluster({QStringLiteral("stop"), dir}).exitCode, 0);
        QVERIFY(isDown(dir));
    }

    r = cluster({QStringLiteral("start"), dir});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // to_regclass() gives null for an unknown name instead of an error, so a non-zero exit still
    // means a real failure.
    r = sql(dir, QStringLiteral("postgres"), QStringLiteral("select to_regclass('sobra') is null"));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("t"));

    QCOMPARE(cluster({QStringLiteral("stop"), dir}).exitCode, 0);
    QVERIFY(isDown(dir));
    QVERIFY(sql(dir, QStringLiteral("postgres"), QStringLiteral("select 1")).exitCode != 0);
    // Stopping what is already down is no failure.
    r = cluster({QStringLiteral("stop"), dir});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    if (closedParent) {
        // The first cluster's folder went with the second start.
        QVERIFY(!QFileInfo::exists(QFileInfo(firstTarget).path()));
        const QString target = QFileInfo(dir + u"/data"_s).symLinkTarget();
        // Checked before the recursive removal below: a target elsewhere ends the test with
        // nothing deleted. The removal is needed because these files lie outside tmp, whose
        // destructor would not reach them.
        QVERIFY(target.startsWith(u"/tmp/sumario-pg."_s));
        QVERIFY(QDir(QFileInfo(target).path()).removeRecursively());
    }
}

void tst_DbPostgresCluster::callerFailureStopsTheCluster_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("a command fails") << QStringLiteral("false");
    // $$ is the calling shell's own process id. Bash runs its EXIT trap here as well as when set
    // -e ends it.
    QTest::newRow("the caller is terminated") << QStringLiteral("kill -TERM $$");
}

void tst_DbPostgresCluster::callerFailureStopsTheCluster()
{
    // The pattern the script documents for its callers.
    QFETCH(QString, failure);
    QTemporaryDir tmp;
    const QString dir = clusterFolder(tmp);
    // The trap is set before the start, so it also covers a start that fails halfway. psql gets no
    // host: it takes it from the PGHOST that the evaluated output sets.
    const QString caller = QStringLiteral("set -euo pipefail\n"
                                          "trap 'bash \"$0\" stop \"$1\"' EXIT\n"
                                          "eval \"$(bash \"$0\" start \"$1\")\"\n"
                                          "psql -X -U postgres -d postgres -Atc 'select 1'\n") +
                           failure + u"\necho not reached\n"_s;
    // After -c and its text, bash takes the next arguments as $0 and $1: here the script and the
    // folder.
    const Result r = run(QStringLiteral("bash"), {QStringLiteral("-c"), caller, m_script, dir});
    QVERIFY2(r.exitCode != 0, qPrintable(r.out));
    // Exactly "1": the query ran, the last echo did not, and stop wrote nothing to standard
    // output.
    QCOMPARE(r.out, QStringLiteral("1"));
    // Shows that a cluster was really made, since isDown() alone would also hold if none had been.
    QVERIFY(QFile::exists(dir + u"/data/PG_VERSION"_s));
    QVERIFY(isDown(dir));
}

void tst_DbPostgresCluster::stopWhenAlreadyDown()
{
    // A caller's trap may run before its cluster was ever made.
    QTemporaryDir tmp;
    const Result r = cluster({QStringLiteral("stop"), tmp.filePath(QStringLiteral("never"))});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("never"))));
}

void tst_DbPostgresCluster::refusals_data()
{
    // folder is relative to the temporary folder, binaries replaces the server's program folder
    // unless empty, and message is a part of the expected error text.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("binaries");
    QTest::addColumn<QString>("message");
    QTest::newRow("PostgreSQL not installed")
        << QStringLiteral("pg") << QStringLiteral("/nonexistent/postgresql/bin")
        << QStringLiteral("PostgreSQL is not installed");
    // A Unix socket path on Linux has room for 108 bytes, so a name of 110 is too long under any
    // parent.
    QTest::newRow("socket path too long")
        << QString(110, u'p') << QString() << QStringLiteral("longer than the system allows");
}

void tst_DbPostgresCluster::refusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, binaries);
    QFETCH(QString, message);
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(folder);
    auto environment = QProcessEnvironment::systemEnvironment();
    if (!binaries.isEmpty())
        environment.insert(QStringLiteral("SUMARIO_PG_BINDIR"), binaries);
    const Result r = cluster({QStringLiteral("start"), dir}, environment);
    // Exactly 1, so that a crash or a timeout, both -1, does not pass for a refusal.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(dir));
}

QTEST_GUILESS_MAIN(tst_DbPostgresCluster)
#include "tst_db_postgres_cluster.moc"
