#include "data/connectionsettings.h"
#include "tests/support/testserver.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>

// The plug-in in real host processes, closed as a user closes it: the
// stand-in host (modal, modeless, clock warning) and a host that loads,
// uses and unloads the library inside one handler of its own event loop.
// Each must end normally with status 0 and leave no files behind.
class tst_HostProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standInHost_data();
    void standInHost();
    void unloadInsideTheHostsLoop_data();
    void unloadInsideTheHostsLoop();
    void unreachableServer_data();
    void unreachableServer();
    void reportBeforeAnyDBSync_data();
    void reportBeforeAnyDBSync();
    void hostKeepsUsingItsConnection();
    void commandLine_data();
    void commandLine();

private:
    struct Result
    {
        bool normalExit = false;
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Result run(const QString &program, const QStringList &arguments,
                      const QString &workingDirectory, const QProcessEnvironment &environment);
};

namespace {

// The zone of a PostgreSQL server's clock; none for a file database, whose
// clock is the computer's own.
QString serverZone(const TestServer &server)
{
    if (TestServer::backEnd() != TestServer::BackEnd::Postgres)
        return {};
    PGresult *result = PQexec(server.postgresHandle(), "SHOW TimeZone");
    QString zone;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
        zone = QString::fromUtf8(PQgetvalue(result, 0, 0));
    PQclear(result);
    return zone;
}

} // namespace

tst_HostProcess::Result tst_HostProcess::run(const QString &program, const QStringList &arguments,
                                             const QString &workingDirectory,
                                             const QProcessEnvironment &environment)
{
    QProcess p;
    p.setWorkingDirectory(workingDirectory);
    p.setProcessEnvironment(environment);
    p.start(program, arguments);
    Result r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QStringLiteral("timed out; said: ") + r.out;
        return r;
    }
    r.normalExit = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err += QString::fromUtf8(p.readAllStandardError());
    return r;
}

void tst_HostProcess::standInHost_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("serverAheadHours");
    QTest::addColumn<QString>("seen");
    const QString form = QStringLiteral("sumario-host: closing F_RSumarioInventarioFisico\n");
    QTest::newRow("modal, closed with Sair")
        << QStringList{QStringLiteral("--close"), QStringLiteral("sair")} << 0 << form;
    QTest::newRow("modal, closed with Alt+S")
        << QStringList{QStringLiteral("--close"), QStringLiteral("alt-s")} << 0 << form;
    QTest::newRow("modal, closed with the close box")
        << QStringList{QStringLiteral("--close"), QStringLiteral("close-box")} << 0 << form;
    QTest::newRow("modeless, closed with Alt+S")
        << QStringList{QStringLiteral("--modeless"), QStringLiteral("--close"),
                       QStringLiteral("alt-s")}
        << 0 << form;
    QTest::newRow("modal, server clock 4 hours ahead: the warning only")
        << QStringList{QStringLiteral("--close"), QStringLiteral("sair")} << 4
        << QStringLiteral("sumario-host: answered \"Data/hora do servidor é muito diferente do "
                          "computador local.\"\n");
}

void tst_HostProcess::standInHost()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, serverAheadHours);
    QFETCH(QString, seen);
    TestServer server(TestServer::SmallDemo);
    const QString settings = server.writeSettings();
    // SQLite: the database file's folder gains no journal or other file.
    const QDir serverDir = QFileInfo(server.file()).dir();
    const QStringList serverFiles =
        server.file().isEmpty() ? QStringList() : serverDir.entryList(QDir::Files);
    QTemporaryDir cwd;
    // The server's clock, for the host's connections to come.
    if (serverAheadHours != 0)
        server.setServerNow(QDateTime::currentDateTime().addSecs(serverAheadHours * 3600));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The host compares its clock with the server's, so it runs in the
    // server's zone, as the desktops of a plant do, whatever the test's own.
    const QString zone = serverZone(server);
    if (!zone.isEmpty())
        env.insert(QStringLiteral("TZ"), zone);

    const Result r = run(QStringLiteral(SUMARIO_HOST),
                         QStringList{QStringLiteral("--config"), settings,
                                     QStringLiteral("--plugin"), QStringLiteral(SUMARIO_PLUGIN)} +
                             arguments,
                         cwd.path(), env);
    QVERIFY2(r.normalExit, qPrintable(r.err));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, seen);
    QVERIFY2(!r.err.contains(QStringLiteral("LibExit")), qPrintable(r.err));
    QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    if (!server.file().isEmpty())
        QCOMPARE(serverDir.entryList(QDir::Files), serverFiles);
    // The host's session rows were taken by the library.
    QCOMPARE(server.value(QStringLiteral("SELECT COUNT(*) FROM KORVA.KORVA_SESSION")),
             QStringLiteral("0"));
}

void tst_HostProcess::unloadInsideTheHostsLoop_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("modal form closed with Alt+S") << QStringLiteral("modal");
    QTest::newRow("modeless form left open until unload") << QStringLiteral("modeless");
    QTest::newRow("clock warning answered") << QStringLiteral("clock");
}

void tst_HostProcess::unloadInsideTheHostsLoop()
{
    QFETCH(QString, mode);
    QTemporaryDir cwd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Result r = run(QStringLiteral(MENU_HOST), {mode}, cwd.path(), env);
    QVERIFY2(r.normalExit, qPrintable(r.err));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_HostProcess::unreachableServer_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("no server where the settings point")
        << QStringLiteral("nowhere")
        << (TestServer::backEnd() == TestServer::BackEnd::Postgres
                ? QStringLiteral("sumario-host: não foi possível conectar ao servidor PostgreSQL: ")
                : QStringLiteral("/missing.db\" não existe."));
    QTest::newRow("a wrong role password")
        << QStringLiteral("password")
        << QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'");
}

// The host cannot reach the server, or the server refuses its role: it says
// so, ends with status 1 and never loads the library.
void tst_HostProcess::unreachableServer()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    TestServer server(TestServer::SchemaOnly);
    const QString settingsFile = server.writeSettings();
    ConnectionSettings settings = ConnectionSettings::load(settingsFile);
    QTemporaryDir nowhere;
    if (fault == QStringLiteral("nowhere")) {
        settings.file = nowhere.filePath(QStringLiteral("missing.db"));
        settings.host = nowhere.path(); // a socket folder where no server listens
    } else {
        settings.rolePassword = QStringLiteral("WRONG0123456789");
    }
    settings.save(settingsFile);
    QTemporaryDir cwd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Result r =
        run(QStringLiteral(SUMARIO_HOST),
            {QStringLiteral("--config"), settingsFile, QStringLiteral("--plugin"),
             QStringLiteral(SUMARIO_PLUGIN), QStringLiteral("--close"), QStringLiteral("sair")},
            cwd.path(), env);
    QVERIFY2(r.normalExit, qPrintable(r.err));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("WRONG0123456789")), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

void tst_HostProcess::reportBeforeAnyDBSync_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("seen");
    const QString noServer = TestServer::backEnd() == TestServer::BackEnd::Postgres
                                 ? QStringLiteral("08001: connection to server on socket ")
                                 : QStringLiteral("ORA-12154: could not resolve the connect "
                                                  "identifier specified (database file '");
    QTest::newRow("modal: the clock check connects and the form opens")
        << QStringList{QStringLiteral("unsynced-modal")}
        << QStringLiteral("menuhost: window F_RSumarioInventarioFisico\n");
    QTest::newRow("modeless: the inventory's header connects")
        << QStringList{QStringLiteral("unsynced-modeless")}
        << QStringLiteral("menuhost: warehouse 1 - Câmara Fria 01 - Resfriados\n");
    QTest::newRow("modal, no server: the failure leaves the export")
        << QStringList{QStringLiteral("unsynced-modal"), QStringLiteral("unreachable")}
        << QStringLiteral("menuhost: export failed: ") + noServer;
    QTest::newRow("modeless, no server: the failure is shown")
        << QStringList{QStringLiteral("unsynced-modeless"), QStringLiteral("unreachable")}
        << QStringLiteral("menuhost: answered ") + noServer;
}

// The report opened before the host ever called DBSync: the library connects
// by itself from its settings, on either back end; a server it cannot reach
// is an error said to the host or to the user, never a crash.
void tst_HostProcess::reportBeforeAnyDBSync()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, seen);
    QTemporaryDir cwd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Result r = run(QStringLiteral(MENU_HOST), arguments, cwd.path(), env);
    QVERIFY2(r.normalExit, qPrintable(r.err));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
    QVERIFY2(r.out.startsWith(seen), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("Unknown database driver")), qPrintable(r.out));
    QVERIFY2(!r.err.contains(QStringLiteral("LibExit")), qPrintable(r.err));
}

// A host that goes on using the connection it handed over, a statement every
// millisecond from a timer of its own, while the modeless form previews the
// boxed report to its last page and back and the modal form prints it to a
// PDF file: every statement of the host's is answered, nothing fails, hangs
// or runs on another thread, and the connection is the host's after LibExit.
void tst_HostProcess::hostKeepsUsingItsConnection()
{
    QTemporaryDir cwd;
    const QString pdf = cwd.filePath(QStringLiteral("sumario.pdf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("SUMARIO_SERIAL"));
    const Result r = run(QStringLiteral(MENU_HOST), {QStringLiteral("busy"), pdf}, cwd.path(), env);
    QVERIFY2(r.normalExit, qPrintable(r.err + r.out));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 3, qPrintable(r.out));
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("menuhost: pages ")), qPrintable(r.out));
    QVERIFY2(lines.at(0).section(u' ', 2).toInt() > 20, qPrintable(r.out));
    // The host's statements ran while the library's windows were open.
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("^menuhost: host statements (\\d+) answered (\\d+), "
                                          "(\\d+) in the previews, (\\d+) in the modal form$"))
            .match(lines.at(1));
    QVERIFY2(counts.hasMatch(), qPrintable(r.out));
    QCOMPARE(counts.captured(2), counts.captured(1));
    QVERIFY2(counts.captured(3).toInt() > 0, qPrintable(r.out));
    QVERIFY2(counts.captured(4).toInt() > 0, qPrintable(r.out));
    QCOMPARE(lines.at(2), QStringLiteral("menuhost: after LibExit: 2"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
}

void tst_HostProcess::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    const QString settings = QStringLiteral("%SETTINGS%");
    const QString nowhere = QStringLiteral("/nowhere/libsumario_inventario.so");
    QTest::newRow("an unknown option is a wrong command line")
        << QStringList{QStringLiteral("--bogus")} << 2
        << QStringLiteral("Try 'sumario-host --help'.");
    QTest::newRow("a company that is no number is a wrong command line")
        << QStringList{QStringLiteral("--config"), settings, QStringLiteral("--company"),
                       QStringLiteral("abc")}
        << 2 << QStringLiteral("--company takes the company's number");
    QTest::newRow("no settings at all is a wrong command line")
        << QStringList{} << 2 << QStringLiteral("no database configured");
    QTest::newRow("a settings file that is not there is a failure")
        << QStringList{QStringLiteral("--config"), QStringLiteral("/nowhere/sumario.ini"),
                       QStringLiteral("--language"), QStringLiteral("3")}
        << 1 << QStringLiteral("The settings file \"/nowhere/sumario.ini\" does not exist.");
    QTest::newRow("in the language asked for")
        << QStringList{QStringLiteral("--config"), QStringLiteral("/nowhere/sumario.ini"),
                       QStringLiteral("--language"), QStringLiteral("2")}
        << 1 << QStringLiteral("El archivo de configuración \"/nowhere/sumario.ini\" no existe.");
    QTest::newRow("the library's path as a separate argument")
        << QStringList{QStringLiteral("--config"), settings,
                       QStringLiteral("--plugin"), nowhere,
                       QStringLiteral("--close"),  QStringLiteral("sair")}
        << 1 << nowhere;
    QTest::newRow("the library's path joined to its option")
        << QStringList{QStringLiteral("--config"), settings, QStringLiteral("--plugin=") + nowhere,
                       QStringLiteral("--close"), QStringLiteral("sair")}
        << 1 << nowhere;
}

// The host's command line: a wrong one ends with status 2 and the hint, a
// failure of the run with status 1, as for the sumario-inventario command.
void tst_HostProcess::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    TestServer server(TestServer::SchemaOnly);
    const QString settings = server.writeSettings();
    arguments.replaceInStrings(QStringLiteral("%SETTINGS%"), settings);
    QTemporaryDir cwd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("SUMARIO_CONFIG"));
    const Result r = run(QStringLiteral(SUMARIO_HOST), arguments, cwd.path(), env);
    QVERIFY2(r.normalExit, qPrintable(r.err));
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("--help")) == (exitCode == 2), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

QTEST_MAIN(tst_HostProcess)
#include "tst_hostprocess.moc"
