#include "app/libraryapplication.h"
#include "data/datamodule_library.h"
#include "db/database.h"
#include "db/query.h"
#include "errors/tf_erro.h"
#include "regional/regionalsettings.h"
#include "reports/tf_rsumarioinventariofisico.h"
#include "search/tf_pesquisaglobal5.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/sessionterminator.h"
#include "tests/support/testserver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

// The library against a server shared with other desktops, as the plants run
// it: several connections at once, writers beside the report, and a server
// that goes away. The library's own objects (data module, report form, error
// dialog) work on the host's connection of the test run's back end.
class tst_ServerBehaviour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sessionRowsStayWithTheirConnection();
    void reportReadsCommittedRowsWhileAnotherConnectionWrites();
    void connectionLostDuringReport();
    void connectionLostInsideABlock();
    void lookupFailsAndWorksOnceTheServerIsBack_data();
    void lookupFailsAndWorksOnceTheServerIsBack();

private:
    // The library's side, on the server's host connection; stopLibrary()
    // lets it go again, before the host's connection closes, as a host calls
    // LibExit before closing its own (a test holds a guard made right after
    // its server, so the library goes first however the test ends).
    void startLibrary(TestServer &server);
    void stopLibrary();
    // Types the inventory, chooses quantities only and prints to `pdf` through
    // the print dialog; returns what the error dialog showed, if it opened.
    QString print(const QString &pdf);
    static QString pdfText(const QString &pdf);

    std::unique_ptr<TDataModule_Library> m_module;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    TF_RSumarioInventarioFisico *m_form = nullptr;
};

namespace {

// Server SQL on any connection to the server, through the database layer.
class ServerSql
{
public:
    explicit ServerSql(void *handle)
    {
        static int count = 0;
        m_database.setDatabaseName(QStringLiteral("desktop %1").arg(++count));
        m_database.setDriverName(TestServer::driverName());
        m_database.setHandle(handle);
    }
    ~ServerSql() { m_database.setHandle(nullptr); }

    void run(const QString &sql)
    {
        db::Query q(m_database.databaseName());
        q.setSqlText(sql);
        q.execSql();
    }
    QString value(const QString &sql)
    {
        db::Query q(m_database.databaseName());
        q.setSqlText(sql);
        q.open();
        return q.isEmpty() || q.field(0).isNull() ? QString() : q.field(0).asString();
    }

private:
    db::Database m_database;
};

// Transaction control on a native handle; the text reads the same on both
// back ends.
void native(void *handle, const char *sql)
{
    if (TestServer::backEnd() == TestServer::BackEnd::Postgres) {
        PGresult *r = PQexec(static_cast<PGconn *>(handle), sql);
        const bool ok =
            PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(message + " in: " + sql);
        return;
    }
    char *error = nullptr;
    if (sqlite3_exec(static_cast<sqlite3 *>(handle), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
}

} // namespace

void tst_ServerBehaviour::initTestCase()
{
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void tst_ServerBehaviour::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void tst_ServerBehaviour::cleanup()
{
    stopLibrary();
    m_dialogs.reset();
}

void tst_ServerBehaviour::stopLibrary()
{
    delete m_form;
    m_form = nullptr;
    delete F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
    delete F_Erro;
    F_Erro = nullptr;
    app::LibraryApplication::instance().clearExceptionHandler();
    m_module.reset();
    DataModule_Library = nullptr;
}

void tst_ServerBehaviour::startLibrary(TestServer &server)
{
    server.writeSettings();
    m_module = std::make_unique<TDataModule_Library>();
    DataModule_Library = m_module.get();
    m_module->SincronizaSessao(server.hostHandle());
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    F_Erro = new TF_Erro;
    app::LibraryApplication::instance().setExceptionHandler(
        [](QObject *sender, const std::exception &e) { F_Erro->Translate(sender, e); });
    m_form = new TF_RSumarioInventarioFisico;
    m_form->show();
    QApplication::setActiveWindow(m_form);
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

QString tst_ServerBehaviour::print(const QString &pdf)
{
    m_dialogs->onPrintSetup = [pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    // The error dialog is modal: read it and close it as the user would.
    QString shown;
    QTimer reader;
    reader.setInterval(20);
    connect(&reader, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != m_form && modal->isVisible()) {
            shown = modal->objectName();
            if (auto *memo = modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
                shown += QLatin1Char('|') + memo->toPlainText();
            modal->close();
        }
    });
    reader.start();
    m_form->edtInventario->setFocus();
    m_form->edtInventario->clear();
    QTest::keyClicks(m_form->edtInventario, QStringLiteral("1"));
    QTest::keyClick(m_form->edtInventario, Qt::Key_Return);
    auto *quantities =
        m_form->RadioGroup1->findChild<QRadioButton *>(QStringLiteral("RadioGroup1Item4"));
    QTest::mouseClick(quantities, Qt::LeftButton, {}, QPoint(5, quantities->height() / 2));
    m_form->cbCaixas->setChecked(true);
    m_form->B_Imprime->click();
    reader.stop();
    return shown;
}

QString tst_ServerBehaviour::pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    // The page header's time of printing may move on between two runs.
    static const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d(:\\d\\d)?"));
    return QString::fromUtf8(p.readAllStandardOutput()).replace(time, QStringLiteral("hh:mm"));
}

// Two desktops hand their own session rows to the library: each connection
// reads and takes only its own, the other's stay where they are.
void tst_ServerBehaviour::sessionRowsStayWithTheirConnection()
{
    TestServer server(TestServer::SmallDemo);
    ServerSql first(server.hostHandle());
    void *otherHandle = server.openConnection();
    ServerSql second(otherHandle);
    const QString insert = QStringLiteral("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, "
                                          "N_VALUE) VALUES ('*BDE*LANGUAGE', '%1', 1)");
    first.run(insert.arg(3));
    second.run(insert.arg(2));
    second.run(QStringLiteral("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) "
                              "VALUES ('*BDE*DEFAULT COMPANY', '2', 2)"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM KORVA.KORVA_SESSION");
    QCOMPARE(first.value(count), QStringLiteral("1"));
    QCOMPARE(second.value(count), QStringLiteral("2"));

    server.writeSettings();
    TDataModule_Library module;
    QCOMPARE(module.SincronizaSessao(server.hostHandle()), 3);
    QCOMPARE(first.value(count), QStringLiteral("0"));
    QCOMPARE(second.value(count), QStringLiteral("2"));
    QCOMPARE(module.SincronizaSessao(otherHandle), 2);
    QCOMPARE(module.Database1->paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("2"));
    QCOMPARE(second.value(count), QStringLiteral("0"));
    module.Database1->setHandle(nullptr);
}

// Another desktop changes the counted boxes in a transaction it has not
// committed yet: the report neither waits for it nor sees its changes; once
// committed, the next report shows them.
void tst_ServerBehaviour::reportReadsCommittedRowsWhileAnotherConnectionWrites()
{
    TestServer server(TestServer::SmallDemo);
    const auto libraryFirst = qScopeGuard([this] { stopLibrary(); });
    startLibrary(server);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sumario.pdf"));
    QCOMPARE(print(pdf), QString());
    const QString before = pdfText(pdf);
    QVERIFY(before.contains(QStringLiteral("Sumário de Inventário")));

    void *writer = server.openConnection();
    ServerSql other(writer);
    native(writer, "BEGIN");
    other.run(QStringLiteral("UPDATE KORVA_PCP.LOTE_ENTRADA SET PESO = PESO + 1000"));
    QFile::remove(pdf);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(print(pdf), QString());
    QVERIFY2(clock.elapsed() < 20000, "the report waited for the writer");
    QCOMPARE(pdfText(pdf), before);

    native(writer, "COMMIT");
    QFile::remove(pdf);
    QCOMPARE(print(pdf), QString());
    const QString after = pdfText(pdf);
    QVERIFY(after.contains(QStringLiteral("Sumário de Inventário")));
    QVERIFY(after != before);
}

// The server ends the report's connection while the report's query runs (an
// administrator ends the session; a server stopping does the same): the
// error dialog tells the user the connection was lost, no PDF appears, and
// the next attempt runs on a new session of the same handle and writes the
// report, without the host starting again.
void tst_ServerBehaviour::connectionLostDuringReport()
{
    if (TestServer::backEnd() != TestServer::BackEnd::Postgres)
        QSKIP("a file database has no server to lose");
    TestServer server(TestServer::SmallDemo);
    const auto libraryFirst = qScopeGuard([this] { stopLibrary(); });
    startLibrary(server);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sumario.pdf"));

    // Another session holds the counted boxes, so that the report's query
    // waits on the server until its connection is ended.
    PGconn *locker = administratorConnection(server);
    auto unlock = qScopeGuard([locker] { PQfinish(locker); });
    native(locker, "BEGIN; LOCK TABLE korva_pcp.lote_entrada IN ACCESS EXCLUSIVE MODE");
    QString shown;
    {
        SessionTerminator terminator(server, PQbackendPID(server.postgresHandle()));
        shown = print(pdf);
        QVERIFY(terminator.terminated());
    }
    native(locker, "ROLLBACK");
    QVERIFY2(shown.startsWith(QStringLiteral("F_Erro|")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("A conexão com o banco de dados foi perdida.")),
             qPrintable(shown));
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

    QCOMPARE(print(pdf), QString());
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Sumário de Inventário")));
}

// A block runs all or nothing, also when the connection is lost between its
// statements: the first statement's change is not left behind.
void tst_ServerBehaviour::connectionLostInsideABlock()
{
    if (TestServer::backEnd() != TestServer::BackEnd::Postgres)
        QSKIP("a file database has no server to lose");
    TestServer server(TestServer::SmallDemo);
    const QString situation =
        QStringLiteral("SELECT SITUACAO FROM KORVA_PCP.INVENTARIO WHERE ID_INVENTARIO = %1");
    QCOMPARE(server.value(situation.arg(1)), QStringLiteral("2"));

    PGconn *locker = administratorConnection(server);
    auto unlock = qScopeGuard([locker] { PQfinish(locker); });
    native(locker, "BEGIN; SELECT 1 FROM korva_pcp.inventario WHERE id_inventario = 4 FOR UPDATE");
    bool failed = false;
    {
        SessionTerminator terminator(server, PQbackendPID(server.postgresHandle()));
        try {
            server.run(QStringLiteral(
                "BEGIN UPDATE KORVA_PCP.INVENTARIO SET SITUACAO = 0 WHERE ID_INVENTARIO = 1; "
                "UPDATE KORVA_PCP.INVENTARIO SET SITUACAO = 0 WHERE ID_INVENTARIO = 4; END;"));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(terminator.terminated());
    }
    native(locker, "ROLLBACK");
    QVERIFY(failed);
    ServerSql fresh(server.openConnection());
    QCOMPARE(fresh.value(situation.arg(1)), QStringLiteral("2"));
    QCOMPARE(fresh.value(situation.arg(4)), QStringLiteral("2"));
}

void tst_ServerBehaviour::lookupFailsAndWorksOnceTheServerIsBack_data()
{
    QTest::addColumn<bool>("terminate");
    QTest::newRow("session ended by the administrator") << true;
    QTest::newRow("statement cancelled by a timeout") << false;
}

// A search inside an open lookup dialog (the inventory's, F3) waits on the
// server, and the server ends the session or cancels the statement: the error
// dialog says so, the lookup stays open, and once the server answers again
// the same search in the same dialog gives the rows it gave before.
void tst_ServerBehaviour::lookupFailsAndWorksOnceTheServerIsBack()
{
    if (TestServer::backEnd() != TestServer::BackEnd::Postgres)
        QSKIP("a file database has no server to lose");
    QFETCH(bool, terminate);
    TestServer server(TestServer::SmallDemo);
    const auto libraryFirst = qScopeGuard([this] { stopLibrary(); });
    startLibrary(server);
    PGconn *locker = administratorConnection(server);
    auto unlock = qScopeGuard([locker] { PQfinish(locker); });

    // The error dialog is modal over the lookup: read it and close it.
    QStringList shown;
    QTimer reader;
    reader.setInterval(20);
    connect(&reader, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal == F_Erro && modal->isVisible()) {
            const auto *memo = modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
            shown << (memo ? memo->toPlainText() : QString());
            modal->close();
        }
    });
    reader.start();

    auto *word = F_PesquisaGlobal5->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
    auto *search = F_PesquisaGlobal5->findChild<QToolButton *>(QStringLiteral("B_Localiza"));
    QVERIFY(word && search);
    auto *grid = F_PesquisaGlobal5->findChild<QAbstractItemView *>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    const auto rows = [grid] { return grid->model()->rowCount(); };
    int before = -1, failedShown = -1, after = -1;
    bool lookupStayedOpen = false, ended = false;
    QTimer::singleShot(0, F_PesquisaGlobal5, [&] {
        word->setText(QStringLiteral("1"));
        search->click();
        before = rows();
        // The counted inventories are held by another desktop: the search
        // waits on the server.
        native(locker, "BEGIN; LOCK TABLE korva_pcp.inventario IN ACCESS EXCLUSIVE MODE");
        if (terminate) {
            SessionTerminator terminator(server, PQbackendPID(server.postgresHandle()));
            search->click();
            ended = terminator.terminated();
        } else {
            native(server.postgresHandle(), "SET statement_timeout = '300ms'");
            search->click();
            native(server.postgresHandle(), "RESET statement_timeout");
            ended = true;
        }
        failedShown = int(shown.size());
        lookupStayedOpen = F_PesquisaGlobal5->isVisible();
        native(locker, "ROLLBACK");
        search->click();
        after = rows();
        F_PesquisaGlobal5->reject();
    });
    m_form->edtInventario->setFocus();
    QTest::keyClick(m_form->edtInventario, Qt::Key_F3);
    reader.stop();

    QVERIFY(ended);
    QVERIFY(before > 0);
    QCOMPARE(failedShown, 1);
    QCOMPARE(shown.size(), 1);
    if (terminate) {
        QVERIFY2(
            shown.first().contains(QStringLiteral("A conexão com o banco de dados foi perdida.")),
            qPrintable(shown.first()));
    } else {
        // The server's own words: its table of messages has none for this.
        QVERIFY2(shown.first().contains(QStringLiteral("statement timeout")),
                 qPrintable(shown.first()));
    }
    QVERIFY(lookupStayedOpen);
    QCOMPARE(after, before);
}

QTEST_MAIN(tst_ServerBehaviour)
#include "tst_serverbehaviour.moc"
