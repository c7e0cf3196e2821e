#include "tests/support/testserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The command against a PostgreSQL server that fails it: not running,
// ending the session in the middle of a report; several reports at once;
// and what a logged-in process keeps of the role password.
class tst_ServerAway : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void serverNotRunningFailsClearly();
    void sessionEndedDuringAReportLeavesNoFile();
    void concurrentReportsMatchALoneRun();
    void rolePasswordLeavesNoTraceAfterLogin();

private:
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    Result run(const QStringList &arguments) const;
    QProcess *start(const QStringList &arguments);
    QStringList reportArguments(const QString &pdf) const;
    // Waits until a session of the command waits for a lock; its server pid,
    // or 0 after `seconds`.
    int waitForBlockedCommand(int seconds);
    qint64 count(const QString &sql);

    std::unique_ptr<TestServer> m_server;
    PGconn *m_watcher = nullptr;
    QString m_settings;
    QTemporaryDir m_dir;
    QList<QProcess *> m_processes;
};

namespace {

const QString exe = QStringLiteral(SUMARIO_INVENTARIO_EXE);

QStringList pageLines(const QString &pdf)
{
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!text.waitForFinished(60000))
        return {u"pdftotext did not finish"_s};
    QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(u'\n');
    lines.removeIf([](const QString &line) { return line.contains(u"Emissão:"_s); });
    return lines;
}

// Every readable mapping of process `pid`: the number of places holding
// `needle`, and the mappings they are in.
int occurrences(qint64 pid, const QByteArray &needle, QStringList *where)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    const int mem =
        ::open(QByteArray("/proc/" + QByteArray::number(pid) + "/mem").constData(), O_RDONLY);
    if (mem < 0)
        return -1;
    int found = 0;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields[1].startsWith('r'))
            continue;
        const QByteArray name = fields.size() > 5 ? fields[5] : QByteArray("[anonymous]");
        if (name == "[vvar]" || name == "[vsyscall]")
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const quint64 begin = range[0].toULongLong(nullptr, 16);
        const quint64 end = range[1].toULongLong(nullptr, 16);
        // Terabyte-sized reservations (a sanitizer's shadow memory) hold no
        // heap; everything else is read a piece at a time, the pieces
        // overlapping by the needle's length so nothing is missed at a seam.
        constexpr quint64 hugeMapping = quint64(1) << 32;
        if (end - begin > hugeMapping)
            continue;
        constexpr quint64 piece = quint64(16) << 20;
        const quint64 overlap = quint64(needle.size()) - 1;
        QByteArray bytes;
        for (quint64 from = begin; from < end;) {
            const quint64 size = qMin(piece, end - from);
            bytes.resize(qsizetype(size));
            const ssize_t got = pread(mem, bytes.data(), size_t(size), off_t(from));
            if (got <= 0)
                break;
            bytes.truncate(got);
            for (qsizetype at = bytes.indexOf(needle); at >= 0;
                 at = bytes.indexOf(needle, at + 1)) {
                // A match wholly inside the overlap was counted with the piece before.
                if (from != begin && quint64(at) + quint64(needle.size()) <= overlap)
                    continue;
                ++found;
                *where << QString::fromLatin1(name);
            }
            if (quint64(got) < size || from + quint64(got) >= end)
                break;
            from += quint64(got) - overlap;
        }
    }
    ::close(mem);
    return found;
}

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

tst_ServerAway::Result tst_ServerAway::run(const QStringList &arguments) const
{
    QProcess p;
    p.start(exe, arguments);
    if (!p.waitForFinished(300000))
        return {-1, {}, u"timed out"_s};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QProcess *tst_ServerAway::start(const QStringList &arguments)
{
    auto *p = new QProcess;
    m_processes << p;
    p->start(exe, arguments);
    return p;
}

QStringList tst_ServerAway::reportArguments(const QString &pdf) const
{
    return {u"--config"_s, m_settings, u"report"_s,  u"--inventory"_s, u"1"_s,
            u"--basis"_s,  u"1"_s,     u"--boxes"_s, u"--pdf"_s,       pdf};
}

qint64 tst_ServerAway::count(const QString &sql)
{
    PGresult *result = PQexec(m_watcher, sql.toUtf8().constData());
    const qint64 n = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1
                         ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong()
                         : -1;
    PQclear(result);
    return n;
}

int tst_ServerAway::waitForBlockedCommand(int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        const qint64 pid = count(u"SELECT coalesce(max(pid), 0) FROM pg_stat_activity WHERE "
                                 "datname = current_database() AND wait_event_type = 'Lock' "
                                 "AND pid <> pg_backend_pid()"_s);
        if (pid > 0)
            return int(pid);
        QTest::qWait(20);
    }
    return 0;
}

void tst_ServerAway::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("SUMARIO_PG_SOCKET"))
        QSKIP("needs the test run's PostgreSQL cluster: run it through CTest");
    QVERIFY(m_dir.isValid());
}

void tst_ServerAway::init()
{
    m_server = std::make_unique<TestServer>(TestServer::SmallDemo, TestServer::BackEnd::Postgres);
    m_settings = m_server->writeSettings();
    m_watcher = static_cast<PGconn *>(m_server->openConnection());
}

void tst_ServerAway::cleanup()
{
    for (QProcess *p : std::as_const(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
        delete p;
    }
    m_processes.clear();
    m_watcher = nullptr;
    m_server.reset();
}

// No server where the settings point: the command says it cannot connect,
// names no password, exits non-zero and writes no file.
void tst_ServerAway::serverNotRunningFailsClearly()
{
    QTemporaryDir nowhere;
    QFile in(m_settings);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    const QString socket = qEnvironmentVariable("SUMARIO_PG_SOCKET");
    QVERIFY(text.contains(socket));
    text.replace(socket, nowhere.path());
    const QString settings = m_dir.filePath(u"nowhere.ini"_s);
    QFile out(settings);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    m_settings = settings;

    const QString pdf = m_dir.filePath(u"nowhere.pdf"_s);
    const Result r = run(reportArguments(pdf));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(u"sumario-inventario: erro do banco de dados: 08001: "_s),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(nowhere.path()), qPrintable(r.err));
    QVERIFY(!r.err.contains(m_server->rolePassword()));
    QCOMPARE(QDir(m_dir.path()).entryList({u"nowhere.pdf*"_s}), QStringList());
}

// The server ends the command's session while its report waits on the
// server: a clear error, a non-zero exit, no PDF and nothing half-written;
// the next run, on the same server, writes the report.
void tst_ServerAway::sessionEndedDuringAReportLeavesNoFile()
{
    const QString pdf = m_dir.filePath(u"ended.pdf"_s);
    const auto listing = [this] {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = listing();
    // A writer holds the inventory's rows: the report's query waits for it.
    PGconn *writer = static_cast<PGconn *>(m_server->openConnection());
    PQclear(PQexec(writer, "BEGIN"));
    PQclear(PQexec(writer, "LOCK TABLE korva_pcp.inventario_produto IN ACCESS EXCLUSIVE MODE"));
    QProcess *report = start(reportArguments(pdf));
    const int pid = waitForBlockedCommand(60);
    QVERIFY2(pid > 0, "the report never reached the server");
    QCOMPARE(count(u"SELECT count(*) FROM pg_terminate_backend(%1)"_s.arg(pid)), 1);
    QVERIFY(report->waitForFinished(60000));
    PQclear(PQexec(writer, "ROLLBACK"));
    const QString err = QString::fromUtf8(report->readAllStandardError());
    QCOMPARE(report->exitCode(), 1);
    QVERIFY2(err.startsWith(u"sumario-inventario: erro do banco de dados: 57P01: "_s) ||
                 err.startsWith(u"sumario-inventario: erro do banco de dados: 08006: "_s),
             qPrintable(err));
    // Neither the PDF nor any file half-written on its way.
    QCOMPARE(listing(), before);

    const Result again = run(reportArguments(pdf));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QVERIFY(QFileInfo(pdf).size() > 0);
}

// Reports run at once over connections of their own each give the lone
// run's pages.
void tst_ServerAway::concurrentReportsMatchALoneRun()
{
    const QString lone = m_dir.filePath(u"lone.pdf"_s);
    const Result r = run(reportArguments(lone));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList expected = pageLines(lone);
    QVERIFY(expected.size() > 10);

    const int runs = 4;
    QList<QProcess *> reports;
    for (int i = 0; i < runs; ++i)
        reports << start(reportArguments(m_dir.filePath(u"together-%1.pdf"_s.arg(i))));
    for (int i = 0; i < runs; ++i) {
        QVERIFY(reports[i]->waitForFinished(300000));
        QVERIFY2(reports[i]->exitCode() == 0, reports[i]->readAllStandardError().constData());
        QCOMPARE(pageLines(m_dir.filePath(u"together-%1.pdf"_s.arg(i))), expected);
    }
}

// Once the command has logged in and set its role, nothing of the role
// password is left in its memory (its settings file is the one copy). The
// command is held at a lock on the server right after its login, and its
// memory read there.
void tst_ServerAway::rolePasswordLeavesNoTraceAfterLogin()
{
    const QString password = m_server->rolePassword();
    PGconn *writer = static_cast<PGconn *>(m_server->openConnection());
    PQclear(PQexec(writer, "BEGIN"));
    PQclear(PQexec(writer, "LOCK TABLE korva_pcp.inventario IN ACCESS EXCLUSIVE MODE"));
    QProcess *command = start(
        {u"--config"_s, m_settings, u"sql"_s, u"SELECT COUNT(*) FROM KORVA_PCP.INVENTARIO"_s});
    const auto release = qScopeGuard([writer] { PQclear(PQexec(writer, "ROLLBACK")); });
    QVERIFY2(waitForBlockedCommand(60) > 0, "the command never reached the server");

    QStringList where;
    // The reading sees the command's heap: the role's name is there.
    QVERIFY(occurrences(command->processId(), utf16(u"KORVA_USER"_s), &where) > 0);
    where.clear();
    const int utf8 = occurrences(command->processId(), password.toUtf8(), &where);
    const int wide = occurrences(command->processId(), utf16(password), &where);
    QVERIFY2(utf8 >= 0 && wide >= 0, "cannot read the command's memory");
    QVERIFY2(
        utf8 + wide == 0,
        qPrintable(u"found %1 times (UTF-8) and %2 times (UTF-16) in: %3"_s.arg(utf8).arg(wide).arg(
            where.join(u", "_s))));

    PQclear(PQexec(writer, "ROLLBACK"));
    QVERIFY(command->waitForFinished(60000));
    QVERIFY2(command->exitCode() == 0, command->readAllStandardError().constData());
}

QTEST_GUILESS_MAIN(tst_ServerAway)
#include "tst_serveraway.moc"
