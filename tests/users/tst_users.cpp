#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sqlite3.h>

// Several users on one embedded database at once: report commands, lookups
// and another program writing main-table and session rows, each process with
// its own connection. Nobody fails for a lock within the wait, and everyone
// reads the rows a lone run reads.
class tst_Users : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in the order declared, with initTestCase first; the tests after it
    // need the database it makes.
    void initTestCase();
    void demoDatabaseKeepsAWriteAheadLog();
    void reportsLookupsAndAWriterAtOnce();
    void aLockThatNeverComesIsSaid();

private:
    struct Run
    {
        QStringList arguments;
        QString pdf;
        std::unique_ptr<QProcess> process;
    };
    std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments);
    static QString finish(QProcess &p);
    QString pdfText(const QString &pdf);
    QList<QStringList> readers(const QString &tag);

    // Holds the database, the settings, the PDFs and the stop file, and removes them all when the
    // test object goes.
    QTemporaryDir m_dir;
    QString m_db;
    QString m_settings;
};

std::unique_ptr<QProcess> tst_Users::start(const QString &program, const QStringList &arguments)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("America/Sao_Paulo"));
    // The users' language, which their regional settings name.
    env.insert(QStringLiteral("SUMARIO_LOCALE"), QStringLiteral("pt_BR"));
    // The report's printing time is the server's clock: pinned, every run
    // prints the same page.
    env.insert(QStringLiteral("SUMARIO_SERVER_NOW"), QStringLiteral("2024-03-11 10:00:00"));
    p->setProcessEnvironment(env);
    p->start(program, arguments);
    return p;
}

// Waits for `p`; its standard error, or why it did not end well, prefixed
// with "FAILED" when it did not.
QString tst_Users::finish(QProcess &p)
{
    // Three minutes, longer than the two after which the writer stops by itself. Standard output
    // is not read here and stays in `p` for the caller.
    if (!p.waitForFinished(180000))
        return QStringLiteral("FAILED: timed out");
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is checked for
    // separately. An exit code of 1 gives "FAILED (status 1): " and the error text, which
    // aLockThatNeverComesIsSaid looks for.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("FAILED (status %1): %2").arg(p.exitCode()).arg(err);
    return err;
}

// Reports are compared by their text, laid out as on the page, rather than by the bytes of the
// PDF. A failure gives a message with the file's path; the paths differ between the lone run and
// the rounds, so it cannot pass for an equal result.
QString tst_Users::pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed on ") + pdf;
    return QString::fromUtf8(p.readAllStandardOutput());
}

void tst_Users::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("demo.db"));
    m_settings = m_dir.filePath(QStringLiteral("sumario.ini"));
    auto p = start(QStringLiteral(SUMARIO_INVENTARIO_EXE),
                   {QStringLiteral("demo-db"), QStringLiteral("--out"), m_db,
                    QStringLiteral("--settings"), m_settings});
    const QString err = finish(*p);
    QVERIFY2(!err.startsWith(QStringLiteral("FAILED")), qPrintable(err));
}

// Readers and a writer coexist only when readers do not hold the writer off:
// the demo database is made with a write-ahead log, kept in the file.
void tst_Users::demoDatabaseKeepsAWriteAheadLog()
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(m_db.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    // Copied before the statement is finalized, because SQLite's text pointer is not valid after
    // that.
    const QByteArray mode(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    QCOMPARE(mode, QByteArray("wal"));
}

// The command lines of the readers: reports through the command's own
// connection (--db) and through the settings' (the library's data module),
// and lookups of products and inventories.
QList<QStringList> tst_Users::readers(const QString &tag)
{
    // `tag` goes into the PDF names, as in "round0-valued-db.pdf", so that runs at the same time
    // do not write to one file. The order of the list must be the same for each tag: a reader's
    // position finds its expected result.
    const QString report = QStringLiteral("report");
    const QStringList valued{QStringLiteral("--inventory"), QStringLiteral("1"),
                             QStringLiteral("--basis"), QStringLiteral("0"),
                             QStringLiteral("--boxes")};
    const QStringList priced{QStringLiteral("--inventory"),   QStringLiteral("1"),
                             QStringLiteral("--basis"),       QStringLiteral("2"),
                             QStringLiteral("--price-table"), QStringLiteral("100")};
    const QStringList db{QStringLiteral("--db"), m_db};
    const QStringList config{QStringLiteral("--config"), m_settings};
    const auto pdf = [&](const QString &name) {
        return QStringList{QStringLiteral("--pdf"),
                           m_dir.filePath(tag + QLatin1Char('-') + name + QStringLiteral(".pdf"))};
    };
    // --db follows the subcommand, while --config comes before it. The product lookup sorts by
    // number after description, so that equal descriptions cannot change places between runs.
    return {
        QStringList{report} + db + valued + pdf(QStringLiteral("valued-db")),
        config + QStringList{report} + valued + pdf(QStringLiteral("valued-settings")),
        QStringList{report} + db + priced + pdf(QStringLiteral("priced-db")),
        config + QStringList{report} + priced + pdf(QStringLiteral("priced-settings")),
        QStringList{QStringLiteral("sql")} + db +
            QStringList{QStringLiteral("select sequencial_produto, descricao from "
                                       "korva_ven.produto where upper(descricao) like 'C%' "
                                       "order by descricao, sequencial_produto")},
        config + QStringList{QStringLiteral("sql"), QStringLiteral("--stored"),
                             QStringLiteral("Q_Inventario"), QStringLiteral("--param"),
                             QStringLiteral("ID_INVENTARIO=1")},
    };
}

void tst_Users::reportsLookupsAndAWriterAtOnce()
{
    // What each reader gives alone.
    const QList<QStringList> lone = readers(QStringLiteral("lone"));
    QStringList expected;
    // One at a time and before the writer starts, so these results are free of any interference.
    for (const QStringList &arguments : lone) {
        auto p = start(QStringLiteral(SUMARIO_INVENTARIO_EXE), arguments);
        const QString err = finish(*p);
        QVERIFY2(!err.startsWith(QStringLiteral("FAILED")), qPrintable(err));
        // The path follows "--pdf". Lookups have no such argument, so indexOf gives -1 and their
        // result is the standard output.
        const qsizetype at = arguments.indexOf(QStringLiteral("--pdf"));
        expected << (at >= 0 ? pdfText(arguments.at(at + 1))
                             : QString::fromUtf8(p->readAllStandardOutput()));
        // Two empty results would compare equal and prove nothing.
        QVERIFY2(!expected.last().isEmpty(), qPrintable(arguments.join(QLatin1Char(' '))));
    }

    // The same readers twice over, all at once, while another program writes.
    const QString stop = m_dir.filePath(QStringLiteral("stop"));
    // Started first and waited for, so that the writer's process is running before the first
    // reader is launched.
    auto writer = start(QStringLiteral(USERS_WRITER_EXE), {m_db, stop});
    QVERIFY(writer->waitForStarted());
    struct Reader
    {
        QStringList arguments;
        int index;
        std::unique_ptr<QProcess> process;
    };
    // A Reader holds a unique_ptr and can only be moved, which std::vector allows.
    std::vector<Reader> running;
    // Two rounds of six readers put twelve processes on the database beside the writer.
    for (int round = 0; round < 2; ++round) {
        const QList<QStringList> list = readers(QStringLiteral("round%1").arg(round));
        for (int i = 0; i < list.size(); ++i)
            running.push_back({list[i], i, start(QStringLiteral(SUMARIO_INVENTARIO_EXE), list[i])});
    }
    // Failures are collected, not checked on the spot: a failing QVERIFY2 would leave the function
    // before the stop file is made and the writer's own report is read.
    QStringList failures;
    for (Reader &r : running) {
        const QString err = finish(*r.process);
        const QString line = r.arguments.join(QLatin1Char(' '));
        if (err.startsWith(QStringLiteral("FAILED"))) {
            failures << line + QStringLiteral(": ") + err;
            continue;
        }
        const qsizetype at = r.arguments.indexOf(QStringLiteral("--pdf"));
        const QString got = at >= 0 ? pdfText(r.arguments.at(at + 1))
                                    : QString::fromUtf8(r.process->readAllStandardOutput());
        if (got != expected.at(r.index))
            failures << line + QStringLiteral(": not what it gives alone");
    }
    // The writer looks only for the file's existence, so an empty one will do. The temporary QFile
    // closes it at the end of the statement.
    QFile(stop).open(QIODevice::WriteOnly);
    const QString writerErr = finish(*writer);
    const QString writerOut = QString::fromUtf8(writer->readAllStandardOutput());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY2(!writerErr.startsWith(QStringLiteral("FAILED")), qPrintable(writerErr + writerOut));
    // A writer that never managed a write would have put the readers to no test, so "writes 0
    // failures 0" is refused although its exit status is 0.
    QVERIFY2(writerOut.startsWith(QStringLiteral("writes ")) &&
                 !writerOut.startsWith(QStringLiteral("writes 0 ")),
             qPrintable(writerOut));
}

// Another program keeps the database's write lock longer than the wait: the
// command's write waits, then says so, naming the database and the wait.
void tst_Users::aLockThatNeverComesIsSaid()
{
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open_v2(m_db.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without a write. With the write-ahead log others can
    // still read, so it is the command's write that has to wait.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer clock;
    clock.start();
    // An UPDATE asks for the write lock before it looks for rows, so it waits even if none
    // matches. Setting descricao to itself would leave the data as it was in any case.
    auto p = start(QStringLiteral(SUMARIO_INVENTARIO_EXE),
                   {QStringLiteral("sql"), QStringLiteral("--db"), m_db,
                    QStringLiteral("update korva_ven.produto set descricao = descricao "
                                   "where sequencial_produto < 0")});
    const QString err = finish(*p);
    const qint64 waited = clock.elapsed();
    // The lock is given back before the checks, as a failing one returns at once and would leave
    // the connection open with its transaction.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    QVERIFY2(err.startsWith(QStringLiteral("FAILED (status 1)")), qPrintable(err));
    // The command answers with Oracle's code for a busy resource, and SQLite's own wording must
    // not come through.
    QVERIFY2(err.contains(QStringLiteral("ORA-00054")), qPrintable(err));
    QVERIFY2(err.contains(m_db), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("10 segundos")), qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("database is locked")), qPrintable(err));
    // A second of slack under the ten the message names. The time measured also includes the
    // command's start and end, so it runs over rather than under.
    QVERIFY2(waited >= 9000, qPrintable(QString::number(waited)));
}

// No GUI application is needed here: the reports are drawn in the child processes.
QTEST_GUILESS_MAIN(tst_Users)
#include "tst_users.moc"
