/*
 * Runs the built command-line program as a child process and judges it by what a caller sees: exit
 * code, standard output, standard error and the files it leaves. The first step makes a demo
 * database and a settings file in a temporary folder, and the later tests work from them. Most
 * tests are tables of arguments and expected messages fed to one short body. Exit code 0 stands
 * for a finished run, with or without a warning, 1 for a request or connection that failed, and 2
 * for a wrong command line. The last test repeats the main job on a PostgreSQL cluster and
 * compares the results with the embedded server's.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// The sumario-inventario command as a support engineer runs it.
class tst_Cli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the other slots, which need the demo database and the file s.ini
    // it writes.
    void initTestCase();
    void demoDatabaseRefusesToOverwrite();
    void sqlPrintsCsv_data();
    void sqlPrintsCsv();
    void sqlErrorsGoToStandardError_data();
    void sqlErrorsGoToStandardError();
    void reportWritesPdf_data();
    void reportWritesPdf();
    void reportWritesWorkbook_data();
    void reportWritesWorkbook();
    void reportProgressOnATerminalOnly_data();
    void reportProgressOnATerminalOnly();
    void reportInTheRegionalSettings_data();
    void reportInTheRegionalSettings();
    void settingsFileIsPrivate();
    void commandHelp_data();
    void commandHelp();
    void serverOptionErrors_data();
    void serverOptionErrors();
    void oneLanguagePerRun_data();
    void oneLanguagePerRun();
    void reportHelpTellsTheOptions();
    void demoOnPostgres();

private:
    // What one run left behind. Exit code -1 stands for a run that gave no code of its own, so it
    // can be mistaken for neither a usage error nor a failed request.
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    // Arguments go to the program as a list, without a shell, so blanks, quotes and brackets in
    // them need no escaping.
    Result run(const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // Removed with its contents when the test object goes. The tests share this folder, so a file
    // name used by two of them means the same file.
    QTemporaryDir m_dir;
    // Path of the demo database. Tests read it, and the one that tries to overwrite it expects to
    // be refused.
    QString m_db;
};

tst_Cli::Result tst_Cli::run(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess p;
    // Replaces the child's whole environment. A caller that passes a hand-made one must put into
    // it whatever the program needs.
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(SUMARIO_INVENTARIO_EXE), arguments);
    // Two minutes. The same answer is given when the program could not be started, because the
    // wait fails then too; the QProcess destructor ends a child that is still running.
    if (!p.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    // QProcess has no meaningful exit code after a crash, so a crash is reported as -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void tst_Cli::initTestCase()
{
    m_db = m_dir.filePath(QStringLiteral("demo.db"));
    const Result r = run({QStringLiteral("demo-db"), QStringLiteral("--out"), m_db,
                          QStringLiteral("--settings"), m_dir.filePath(QStringLiteral("s.ini"))});
    // A failure here stops the class before its other tests, which would fail for want of the
    // database.
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

void tst_Cli::demoDatabaseRefusesToOverwrite()
{
    // The whole file is kept and compared byte for byte later, so a refusal that had already
    // touched the file would show.
    const QByteArray before = [this] {
        QFile f(m_db);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Result r = run({QStringLiteral("demo-db"), QStringLiteral("--out"), m_db});
    QVERIFY(r.exitCode != 0);
    // The refusal has to name the option that would allow the overwrite.
    QVERIFY(r.err.contains(QStringLiteral("--force")));
    QFile f(m_db);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    const QString other = m_dir.filePath(QStringLiteral("other.db"));
    // Here --force meets a path where no file exists, which must work as well.
    r = run({QStringLiteral("demo-db"), QStringLiteral("--out"), other, QStringLiteral("--seed"),
             QStringLiteral("7"), QStringLiteral("--force")});
    QCOMPARE(r.exitCode, 0);
    // A finished run leaves no file under the target's name with .partial added.
    QVERIFY(!QFile::exists(other + QStringLiteral(".partial")));
}

void tst_Cli::sqlPrintsCsv_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    // An unquoted column name is printed in capitals and a quoted alias as it was written:
    // ID_INVENTARIO beside Base.
    QTest::newRow("header, date and number")
        << QStringList{QStringLiteral("select id_inventario, data_base_estoque \"Base\" from "
                                      "korva_pcp.inventario where id_inventario = :id"),
                       QStringLiteral("--param"), QStringLiteral("id=1")}
        << QStringLiteral("ID_INVENTARIO,Base\n1,2024-03-10 18:00:00\n");
    // The comma inside 'x, y' would split the field, so that text is quoted. The null leaves
    // nothing before the first comma, which keeps it apart from any visible word for null.
    QTest::newRow("null is an empty field and text is quoted when needed")
        << QStringList{QStringLiteral("select null a, 'x, y' b, 2.5 c from dual")}
        << QStringLiteral("A,B,C\n,\"x, y\",2.5\n");
    QTest::newRow("a parameter that reads as text binds as text")
        << QStringList{QStringLiteral("select :v || '!' r from dual"), QStringLiteral("--param"),
                       QStringLiteral("v=abc")}
        << QStringLiteral("R\nabc!\n");
    // No product has the number -1, so the header alone is printed, and an empty result is still a
    // success.
    QTest::newRow("stored report query")
        << QStringList{QStringLiteral("--stored"), QStringLiteral("Q_Caixas"),
                       QStringLiteral("--param"), QStringLiteral("ID_INVENTARIO_PRODUTO=-1")}
        << QStringLiteral("NUMERO_CAIXA,PESO\n");
}

void tst_Cli::sqlPrintsCsv()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const Result r =
        run(QStringList{QStringLiteral("sql"), QStringLiteral("--db"), m_db} + arguments);
    // Checked before the output, so that a failed run shows its error text and not just a mismatch
    // of the CSV.
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, expected);
}

void tst_Cli::sqlErrorsGoToStandardError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown table") << QStringList{QStringLiteral("select * from korva_pcp.nada")}
                                   << QStringLiteral("ORA-00942");
    // A parameter in the statement without a value and a value without a parameter are both
    // errors, and each message names the parameter with its colon.
    QTest::newRow("unbound parameter")
        << QStringList{QStringLiteral("select :x from dual")} << QStringLiteral(":x");
    QTest::newRow("unknown parameter")
        << QStringList{QStringLiteral("select 1 from dual"), QStringLiteral("--param"),
                       QStringLiteral("y=1")}
        << QStringLiteral(":y");
    QTest::newRow("unsupported construct")
        << QStringList{QStringLiteral("select 1 from dual connect by level < 2")}
        << QStringLiteral("CONNECT BY");
    // The parser must refuse deep nesting with a message and not run out of stack. The row after
    // this one repeats 25 bytes 5000 times, about 125,000 in all and still under 131,072; with
    // 6000 levels it would be 150,000 and the program could not even be started.
    QTest::newRow("ten thousand nested brackets")
        << QStringList{QStringLiteral("select ") + QStringLiteral("(").repeated(10000) +
                       QStringLiteral("1") + QStringLiteral(")").repeated(10000) +
                       QStringLiteral(" from dual")}
        << QStringLiteral("nested more than 256 levels");
    // An argument of the command holds at most 128 KiB.
    QTest::newRow("five thousand nested CASE expressions")
        << QStringList{QStringLiteral("select ") +
                       QStringLiteral("case when 1 = 1 then ").repeated(5000) +
                       QStringLiteral("1") + QStringLiteral(" end").repeated(5000) +
                       QStringLiteral(" from dual")}
        << QStringLiteral("nested more than 256 levels");
    QTest::newRow("operator the server does not have")
        << QStringList{QStringLiteral("select 8 >>1 from dual")} << QStringLiteral("Unexpected");
}

void tst_Cli::sqlErrorsGoToStandardError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Result r =
        run(QStringList{QStringLiteral("sql"), QStringLiteral("--db"), m_db} + arguments);
    QVERIFY(r.exitCode != 0);
    // A failing statement must not leave a header or half a result for a script to take as data.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void tst_Cli::reportWritesPdf_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("valued with boxes")
        << QStringList{QStringLiteral("--inventory"), QStringLiteral("1"),
                       QStringLiteral("--basis"), QStringLiteral("0"), QStringLiteral("--boxes")}
        << 0 << QStringLiteral("pages written");
    QTest::newRow("price table by its number")
        << QStringList{QStringLiteral("--inventory"),   QStringLiteral("1"),
                       QStringLiteral("--basis"),       QStringLiteral("2"),
                       QStringLiteral("--price-table"), QStringLiteral("100")}
        << 0 << QStringLiteral("written");
    // A missing inventory is a warning with exit code 0, and a page is still written. The message
    // is what tells the user why it is empty.
    QTest::newRow("unknown inventory is one empty page, and said")
        << QStringList{QStringLiteral("--inventory"), QStringLiteral("999")} << 0
        << QStringLiteral("warning: the inventory 999 does not exist; the page is empty");
    // "nan" and "inf" can be read as floating-point values, so they would slip past a check that
    // only asked for a number.
    QTest::newRow("inventory that is no number")
        << QStringList{QStringLiteral("--inventory"), QStringLiteral("nan")} << 0
        << QStringLiteral("warning: the inventory nan is not a whole number");
    QTest::newRow("inventory that is infinite")
        << QStringList{QStringLiteral("--inventory"), QStringLiteral("inf")} << 0
        << QStringLiteral("warning: the inventory inf is not a whole number");
    QTest::newRow("inventory that is no whole number")
        << QStringList{QStringLiteral("--inventory"), QStringLiteral("1.5")} << 0
        << QStringLiteral("warning: the inventory 1.5 is not a whole number");
    // Basis 2 values the stock by a price table, so the request is refused when none is given.
    // Table 100 above is accepted and table 90 below is refused, which covers both sides of the
    // check.
    QTest::newRow("price table basis without a table")
        << QStringList{QStringLiteral("--inventory"), QStringLiteral("1"),
                       QStringLiteral("--basis"), QStringLiteral("2")}
        << 1 << QStringLiteral("error: Enter the price table!");
    QTest::newRow("cancelled price table")
        << QStringList{QStringLiteral("--inventory"),   QStringLiteral("1"),
                       QStringLiteral("--basis"),       QStringLiteral("2"),
                       QStringLiteral("--price-table"), QStringLiteral("90")}
        << 1 << QStringLiteral("error: The price table is not registered or is cancelled!");
}

void tst_Cli::reportWritesPdf()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // The row's name becomes the file name, so the check for the file cannot be met by one that an
    // earlier row wrote.
    const QString pdf =
        m_dir.filePath(QStringLiteral("%1.pdf").arg(QString::fromUtf8(QTest::currentDataTag())));
    const Result r = run(QStringList{QStringLiteral("report"), QStringLiteral("--db"), m_db,
                                     QStringLiteral("--pdf"), pdf} +
                         options);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
    // A warning goes with the pages written; a run that went as asked says nothing else.
    if (exitCode == 0)
        QVERIFY2(r.out.contains(QStringLiteral(" written to ")) &&
                     r.err.contains(QStringLiteral("warning:")) ==
                         message.contains(QStringLiteral("warning:")),
                 qPrintable(r.out + r.err));
    // The file exists exactly when the run succeeded. A refused request must not leave an empty or
    // half-written PDF.
    QCOMPARE(QFile::exists(pdf), exitCode == 0);
    QVERIFY(!QFile::exists(pdf + QStringLiteral(".partial")));
}

void tst_Cli::reportWritesWorkbook_data()
{
    QTest::addColumn<bool>("withPdf");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message");
    const QStringList valued{QStringLiteral("--inventory"), QStringLiteral("1"),
                             QStringLiteral("--basis"), QStringLiteral("0"),
                             QStringLiteral("--boxes")};
    QTest::newRow("workbook alone")
        << false << valued << true << QStringLiteral("workbook written to");
    QTest::newRow("workbook and PDF") << true << valued << true << QStringLiteral("pages written");
    // With both files asked for, the refusal has to come before either is written.
    QTest::newRow("refused request writes neither")
        << true
        << QStringList{QStringLiteral("--inventory"), QStringLiteral("1"),
                       QStringLiteral("--basis"), QStringLiteral("2")}
        << false << QStringLiteral("Enter the price table!");
}

// --xlsx writes the workbook with or without --pdf; a refused request writes
// no file at all.
void tst_Cli::reportWritesWorkbook()
{
    QFETCH(bool, withPdf);
    QFETCH(QStringList, options);
    QFETCH(bool, written);
    QFETCH(QString, message);
    // Both paths carry the row's name, so a file left by another row is not taken for this one's.
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
    const QString xlsx = m_dir.filePath(name + QStringLiteral(".xlsx"));
    QStringList arguments{QStringLiteral("report"), QStringLiteral("--db"), m_db,
                          QStringLiteral("--xlsx"), xlsx};
    if (withPdf)
        arguments << QStringLiteral("--pdf") << pdf;
    const Result r = run(arguments + options);
    QCOMPARE(r.exitCode == 0, written);
    QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
    QCOMPARE(QFile::exists(xlsx), written);
    // The PDF is expected only when it was asked for and the run was accepted; the workbook alone
    // must not bring one with it.
    QCOMPARE(QFile::exists(pdf), written && withPdf);
    if (written) {
        QFile file(xlsx);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A workbook of this kind is a ZIP package, and ZIP files begin with the letters PK.
        QCOMPARE(file.read(2), QByteArray("PK"));
    }
}

void tst_Cli::reportProgressOnATerminalOnly_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::newRow("on a terminal: one line written over") << true;
    QTest::newRow("into a pipe: the status line alone") << false;
}

// The report command's progress goes where its status goes (standard output)
// and only when that is a terminal; scripts reading the output see none of it.
void tst_Cli::reportProgressOnATerminalOnly()
{
    QFETCH(bool, terminal);
    // Both rows write to this path, so the second run also shows that a report replaces an
    // existing PDF without being told to.
    const QString pdf = m_dir.filePath(QStringLiteral("progress.pdf"));
    const QStringList arguments{QStringLiteral("report"),
                                QStringLiteral("--db"),
                                m_db,
                                QStringLiteral("--inventory"),
                                QStringLiteral("1"),
                                QStringLiteral("--basis"),
                                QStringLiteral("0"),
                                QStringLiteral("--boxes"),
                                QStringLiteral("--pdf"),
                                pdf};
    QString out;
    if (terminal) {
        // script(1) gives the command a pseudo-terminal and copies what it
        // shows to its own output.
        QStringList words{QStringLiteral(SUMARIO_INVENTARIO_EXE)};
        words += arguments;
        // script hands the command to a shell as one string, so each word is put in single quotes
        // to keep paths whole. That works as long as no word holds an apostrophe itself.
        for (QString &word : words)
            word = u'\'' + word + u'\'';
        QProcess p;
        // -q drops script's own start and end messages, -e passes on the command's exit code,
        // which is checked below, and -c takes the command. The recording itself goes to
        // /dev/null.
        p.start(QStringLiteral("script"),
                {QStringLiteral("-qec"), words.join(u' '), QStringLiteral("/dev/null")});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        out = QString::fromUtf8(p.readAllStandardOutput());
    } else {
        const Result r = run(arguments);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        out = r.out;
    }
    const QRegularExpression written(QStringLiteral("(\\d+) pages written to "));
    const QRegularExpressionMatch pages = written.match(out);
    QVERIFY2(pages.hasMatch(), qPrintable(out));
    // Final state of the progress line. The carriage return brings the cursor back so that the
    // line is written over. The text stops at "0:" because the time after it differs from run to
    // run; the demo inventory has 13 products.
    const QString last = QStringLiteral("\r%1 pages, 13 of 13 products, 0:").arg(pages.captured(1));
    if (terminal) {
        QVERIFY2(out.contains(QStringLiteral("\r1 page, ")), qPrintable(out));
        QVERIFY2(out.contains(last), qPrintable(out));
        // The status line starts on a line of its own.
        QVERIFY2(out.indexOf(last) < out.indexOf(written), qPrintable(out));
        // The number of pages has to follow a line break. Without one the status would be written
        // on the end of the progress line.
        QVERIFY2(out.contains(QRegularExpression(
                     QStringLiteral("\n%1 pages written").arg(pages.captured(1)))),
                 qPrintable(out));
    } else {
        // An exact comparison: one stray carriage return or progress text in a pipe makes it fail.
        QCOMPARE(out, QStringLiteral("%1 pages written to %2\n").arg(pages.captured(1), pdf));
    }
}

void tst_Cli::reportInTheRegionalSettings_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<QString>("environmentLocale");
    QTest::addColumn<QString>("money");
    // Matches 1.234,56 and the pattern below 1,234.56. The word boundaries keep them apart: in
    // 1.234,56 the second pattern could start on "1.23", but the 4 that follows is no boundary.
    const QString brazilian = QStringLiteral("\\b\\d{1,3}(\\.\\d{3})*,\\d{2}\\b");
    const QString american = QStringLiteral("\\b\\d{1,3}(,\\d{3})*\\.\\d{2}\\b");
    // The demo settings file names pt_BR.
    QTest::newRow("the settings file's locale before the environment's")
        << true << QStringLiteral("en_US") << brazilian;
    QTest::newRow("the environment's without a settings file")
        << false << QStringLiteral("pt_BR") << brazilian;
    // A null locale means that the variable is not set at all, so the system's own setting, C,
    // decides.
    QTest::newRow("the system's (C) when nothing names one") << false << QString() << american;
}

// Numbers follow the regional settings; the "Emissão:" date is in the library's
// short date format whatever the locale.
void tst_Cli::reportInTheRegionalSettings()
{
    QFETCH(bool, withSettings);
    QFETCH(QString, environmentLocale);
    QFETCH(QString, money);
    // Starts empty and not from the system's environment, so that a locale set on the machine
    // running the tests cannot decide the result.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Qt's offscreen platform draws without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The plant's zone, so that the date of issue is the plant's day.
    const QByteArray zone("America/Sao_Paulo");
    environment.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
    if (!environmentLocale.isEmpty())
        environment.insert(QStringLiteral("SUMARIO_LOCALE"), environmentLocale);
    const QString pdf = m_dir.filePath(QStringLiteral("regional.pdf"));
    QStringList arguments;
    // --config is an option of the program and not of its command, so it goes before the word
    // report.
    if (withSettings)
        arguments << QStringLiteral("--config") << m_dir.filePath(QStringLiteral("s.ini"));
    arguments << QStringLiteral("report") << QStringLiteral("--db") << m_db
              << QStringLiteral("--pdf") << pdf << QStringLiteral("--inventory")
              << QStringLiteral("1") << QStringLiteral("--basis") << QStringLiteral("0");
    const Result r = run(arguments, environment);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QProcess text;
    // The final "-" sends the text to standard output, and -layout keeps a label and its value on
    // one line, which the search for the date needs.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(page.contains(QRegularExpression(money)), qPrintable(page.left(3000)));
    const QRegularExpressionMatch issued =
        QRegularExpression(QStringLiteral("Emissão:\\s+(\\S+)")).match(page);
    QVERIFY2(issued.hasMatch(), qPrintable(page.left(3000)));
    // The expected day is taken in the plant's zone, not the machine's: at 02:00 UTC on the 11th
    // it is still 23:00 on the 10th in São Paulo.
    QCOMPARE(issued.captured(1), QDateTime::currentDateTimeUtc()
                                     .toTimeZone(QTimeZone(zone))
                                     .date()
                                     .toString(QStringLiteral("dd/MM/yyyy")));
}

// The file holds the role password in plain text, so neither the group nor other users may read
// it.
void tst_Cli::settingsFileIsPrivate()
{
    QFile settings(m_dir.filePath(QStringLiteral("s.ini")));
    QCOMPARE(settings.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(settings.readAll());
    const qsizetype at = text.indexOf(QStringLiteral("role_password=\""));
    QVERIFY(at >= 0);
    // 15 is the length of role_password=" with its quote, so the slice starts at the password's
    // first character.
    const QString password = text.mid(at + 15, 29);
    QCOMPARE(password.size(), 29);
    // Capitals A to Z and digits, 29 of them, is the form the PostgreSQL server demands of a role
    // password.
    for (const QChar c : password)
        QVERIFY(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')));
}

void tst_Cli::commandHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // start of the standard output, or of the error
    // The path one row passes to demo-db together with --help. No row may create it.
    const QString out = m_dir.filePath(QStringLiteral("help.db"));
    QTest::newRow("report --help")
        << QStringList{QStringLiteral("report"), QStringLiteral("--help")} << 0
        << QStringLiteral("usage: sumario-inventario [--config FILE] report [--db FILE] "
                          "--inventory N");
    // An inventory without a file to write is a wrong command line and gives 2, unlike a request
    // the program understands but has to refuse.
    QTest::newRow("report with no file to write")
        << QStringList{QStringLiteral("report"), QStringLiteral("--db"), m_db,
                       QStringLiteral("--inventory"), QStringLiteral("1")}
        << 2
        << QStringLiteral(
               "sumario-inventario: report needs --inventory N and --pdf OUT or --xlsx OUT");
    QTest::newRow("sql -h after other options")
        << QStringList{QStringLiteral("sql"), QStringLiteral("--db"), m_db, QStringLiteral("-h")}
        << 0 << QStringLiteral("usage: sumario-inventario [--config FILE] sql [--db FILE]");
    // Help wins over the rest of the line: --out is complete here, and still no database may be
    // made.
    QTest::newRow("demo-db --help writes nothing")
        << QStringList{QStringLiteral("demo-db"), QStringLiteral("--out"), out,
                       QStringLiteral("--help")}
        << 0 << QStringLiteral("usage: sumario-inventario [--config FILE] demo-db (--out FILE");
    QTest::newRow("demo --help with --config first")
        << QStringList{QStringLiteral("--config"), m_dir.filePath(QStringLiteral("s.ini")),
                       QStringLiteral("demo"), QStringLiteral("--help")}
        << 0 << QStringLiteral("usage: sumario-inventario [--config FILE] demo [--out DIR]");
    // --help does not rescue a command that does not exist.
    QTest::newRow("unknown command stays an error")
        << QStringList{QStringLiteral("nada"), QStringLiteral("--help")} << 2
        << QStringLiteral("sumario-inventario: unknown command 'nada'");
}

void tst_Cli::commandHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const Result r = run(arguments);
    QCOMPARE(r.exitCode, exitCode);
    // Help that was asked for goes to standard output, where it can be piped; a usage error goes
    // to standard error. Comparing only the start leaves the rest of the text free to change.
    QVERIFY2((exitCode == 0 ? r.out : r.err).startsWith(expected), qPrintable(r.out + r.err));
    if (exitCode == 0)
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // Checked after each row, though only one of them names the file.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("help.db"))));
}

void tst_Cli::serverOptionErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // A socket folder where no server listens: the connection fails at once.
    const QString nowhere = m_dir.filePath(QStringLiteral("no-server"));
    // Two rows pass this path to --settings and fail before a database exists, so the file must
    // not appear.
    const QString settings = m_dir.filePath(QStringLiteral("pg.ini"));
    QTest::newRow("unknown server kind")
        << QStringList{QStringLiteral("demo-db"), QStringLiteral("--server"),
                       QStringLiteral("oracle"), QStringLiteral("--database"),
                       QStringLiteral("korva")}
        << 2 << QStringLiteral("--server takes sqlite or postgres, not 'oracle'");
    // The option is written with an equals sign here and as two words in the rows around it; both
    // forms have to be understood.
    QTest::newRow("postgres without a database")
        << QStringList{QStringLiteral("demo-db"), QStringLiteral("--server=postgres"),
                       QStringLiteral("--settings"), settings}
        << 2 << QStringLiteral("needs --database NAME");
    QTest::newRow("postgres with a file to write")
        << QStringList{QStringLiteral("demo-db"),
                       QStringLiteral("--server"),
                       QStringLiteral("postgres"),
                       QStringLiteral("--database"),
                       QStringLiteral("korva"),
                       QStringLiteral("--out"),
                       m_dir.filePath(QStringLiteral("x.db"))}
        << 2 << QStringLiteral("--out and --force are for sqlite");
    // An option that would have no effect is refused, not ignored: --host means nothing for an
    // SQLite file, just as --out means nothing for a server.
    QTest::newRow("connection options without postgres")
        << QStringList{QStringLiteral("demo-db"), QStringLiteral("--out"),
                       m_dir.filePath(QStringLiteral("x.db")), QStringLiteral("--host"), nowhere}
        << 2 << QStringLiteral("are for --server postgres");
    QTest::newRow("port that is no number")
        << QStringList{QStringLiteral("demo-db"),  QStringLiteral("--server"),
                       QStringLiteral("postgres"), QStringLiteral("--database"),
                       QStringLiteral("korva"),    QStringLiteral("--port"),
                       QStringLiteral("54x")}
        << 2 << QStringLiteral("--port takes a port number, not '54x'");
    QTest::newRow("unknown plant size")
        << QStringList{QStringLiteral("demo-db"), QStringLiteral("--out"),
                       m_dir.filePath(QStringLiteral("x.db")), QStringLiteral("--size"),
                       QStringLiteral("giant")}
        << 2 << QStringLiteral("--size takes small, large or huge, not 'giant'");
    // 1e6 is a number but not written in plain digits, so it is refused and not read as one or as
    // a million.
    QTest::newRow("products that are no whole number")
        << QStringList{QStringLiteral("demo-db"), QStringLiteral("--out"),
                       m_dir.filePath(QStringLiteral("x.db")), QStringLiteral("--products"),
                       QStringLiteral("1e6")}
        << 2 << QStringLiteral("--products takes a whole number from 1, not '1e6'");
    // 10 products with 5 boxes each do make 50, and the pair is still refused. The rule is about
    // giving both options, not about whether they agree.
    QTest::newRow("counted boxes per product and in all")
        << QStringList{QStringLiteral("demo-db"),
                       QStringLiteral("--out"),
                       m_dir.filePath(QStringLiteral("x.db")),
                       QStringLiteral("--products"),
                       QStringLiteral("10"),
                       QStringLiteral("--boxes"),
                       QStringLiteral("50"),
                       QStringLiteral("--boxes-per-product"),
                       QStringLiteral("5")}
        << 2 << QStringLiteral("counted boxes go per product or in all, not both");
    // The command line is right and the file's content is wrong, so the code is 1 and the message
    // names the file along with the drivers it could hold.
    QTest::newRow("settings naming an unknown driver")
        << QStringList{QStringLiteral("--config"), m_dir.filePath(QStringLiteral("odbc.ini")),
                       QStringLiteral("demo")}
        << 1
        << QStringLiteral("error: the settings file \"%1\" names the driver 'ODBC'; known: "
                          "SQLITE, POSTGRES")
               .arg(m_dir.filePath(QStringLiteral("odbc.ini")));
    QTest::newRow("settings file that is not there")
        << QStringList{QStringLiteral("--config"), m_dir.filePath(QStringLiteral("none.ini")),
                       QStringLiteral("sql"), QStringLiteral("select 1 from dual")}
        << 1 << m_dir.filePath(QStringLiteral("none.ini"));
    QTest::newRow("settings naming a server that is not there")
        << QStringList{QStringLiteral("--config"), m_dir.filePath(QStringLiteral("gone.ini")),
                       QStringLiteral("sql"), QStringLiteral("select 1 from dual")}
        << 1 << QStringLiteral("database error: ");
    // The expected text ends at the colon, since the reason after it comes from the client
    // library. The part before it is the program's own and says where it looked.
    QTest::newRow("server not reachable")
        << QStringList{QStringLiteral("demo-db"),
                       QStringLiteral("--server"),
                       QStringLiteral("postgres"),
                       QStringLiteral("--database"),
                       QStringLiteral("korva"),
                       QStringLiteral("--host"),
                       nowhere,
                       QStringLiteral("--port"),
                       QStringLiteral("5999"),
                       QStringLiteral("--settings"),
                       settings}
        << 1
        << QStringLiteral("cannot connect to the PostgreSQL server (host %1, port 5999, "
                          "database korva): ")
               .arg(nowhere);
}

// Wrong server or plant options stop with a usage error (2), an unreachable
// server with a message naming where it was looked for (1); nothing is
// written either way.
void tst_Cli::serverOptionErrors()
{
    // True only when the whole text was accepted, so a full disk shows up as a failed set-up and
    // not as a strange message from the program.
    const auto write = [this](const char *name, const QByteArray &text) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    QVERIFY(write("odbc.ini", "[database]\ndriver=ODBC\nfile=demo.db\n"));
    // The host is a relative folder on purpose; the check for gone.ini further down depends on it.
    QVERIFY(write("gone.ini", "[database]\ndriver=POSTGRES\nhost=sockets/none\nport=5999\n"
                              "database=korva\nuser=korva\n"));
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Result r = run(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.startsWith(QStringLiteral("sumario-inventario: ")), qPrintable(r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Only a wrong command line sends the user to the help.
    QVERIFY2(r.err.contains(QStringLiteral("Try 'sumario-inventario --help'.")) == (exitCode == 2),
             qPrintable(r.err));
    // Nothing on standard output, so a script that reads it cannot take an error for a result.
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pg.ini"))));
    // The relative host is resolved against the folder of the settings file, not the current one.
    // libpq names the socket file .s.PGSQL. followed by the port, so the full path shows where it
    // really looked.
    if (arguments.contains(m_dir.filePath(QStringLiteral("gone.ini"))))
        QVERIFY2(r.err.contains(m_dir.filePath(QStringLiteral("sockets/none/.s.PGSQL.5999"))),
                 qPrintable(r.err));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.db"))));
}

void tst_Cli::oneLanguagePerRun_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Fragments that must all occur in the error output. They are separate because the system's
    // own wording can stand between them.
    QTest::addColumn<QStringList>("said");
    const QString missingFolder = m_dir.filePath(QStringLiteral("missing/x.pdf"));
    // Ends with --pdf, so whatever a row appends has to begin with the path of the file.
    const QStringList report{
        QStringLiteral("report"),      QStringLiteral("--db"), m_db,
        QStringLiteral("--inventory"), QStringLiteral("1"),    QStringLiteral("--pdf")};
    QTest::newRow("Portuguese: a PDF into a missing folder")
        << QStringLiteral("pt_BR") << report + QStringList{missingFolder} << 1
        << QStringList{QStringLiteral("sumario-inventario: erro: Não foi possível gravar o "
                                      "arquivo \"%1\": ")
                           .arg(missingFolder),
                       QStringLiteral("[abrindo a sua pasta]")};
    QTest::newRow("Spanish: a PDF into a missing folder")
        << QStringLiteral("es_ES") << report + QStringList{missingFolder} << 1
        << QStringList{QStringLiteral("sumario-inventario: error: No se pudo grabar el archivo "
                                      "\"%1\": ")
                           .arg(missingFolder),
                       QStringLiteral("[abriendo su carpeta]")};
    // In English the system's reason follows the colon directly. The Portuguese and Spanish rows
    // stop at the colon, because what comes there depends on the words at hand.
    QTest::newRow("English: a PDF into a missing folder")
        << QStringLiteral("en_US") << report + QStringList{missingFolder} << 1
        << QStringList{QStringLiteral("sumario-inventario: error: Could not write the file "
                                      "\"%1\": No such file or directory.")
                           .arg(missingFolder),
                       QStringLiteral("[opening its folder]")};
    QTest::newRow("Portuguese: the price table missing")
        << QStringLiteral("pt_BR")
        << report + QStringList{m_dir.filePath(QStringLiteral("pt.pdf")), QStringLiteral("--basis"),
                                QStringLiteral("2")}
        << 1 << QStringList{QStringLiteral("sumario-inventario: erro: Informe a Tabela de Preço!")};
    QTest::newRow("Spanish: the price table missing")
        << QStringLiteral("es_ES")
        << report + QStringList{m_dir.filePath(QStringLiteral("es.pdf")), QStringLiteral("--basis"),
                                QStringLiteral("2")}
        << 1
        << QStringList{QStringLiteral("sumario-inventario: error: ¡Informe la Tabla de Precios!")};
    QTest::newRow("Portuguese: a wrong command line")
        << QStringLiteral("pt_BR") << QStringList{QStringLiteral("nada")} << 2
        << QStringList{QStringLiteral("sumario-inventario: comando desconhecido 'nada'"),
                       QStringLiteral("Veja 'sumario-inventario --help'.")};
    // --inventory is given twice, 1 from the shared list and then 999; the warning about 999 shows
    // that the later one counts.
    QTest::newRow("Spanish: a missing inventory")
        << QStringLiteral("es_ES")
        << report + QStringList{m_dir.filePath(QStringLiteral("es999.pdf")),
                                QStringLiteral("--inventory"), QStringLiteral("999")}
        << 0
        << QStringList{QStringLiteral("sumario-inventario: aviso: el inventario 999 no existe; "
                                      "la página sale vacía")};
    // There is no German text, so a locale without a translation falls back to English and does
    // not fail.
    QTest::newRow("German speaks English")
        << QStringLiteral("de_DE") << QStringList{QStringLiteral("nada")} << 2
        << QStringList{QStringLiteral("sumario-inventario: unknown command 'nada'"),
                       QStringLiteral("Try 'sumario-inventario --help'.")};
}

// A run speaks the language of its regional settings, its own words, the
// library's and the system's alike (the system's, where it has no words in
// that language, set apart as its own).
void tst_Cli::oneLanguagePerRun()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    // Here the system's environment is kept and only the locale is set, the reverse of the test of
    // the regional settings, which begins with an empty one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SUMARIO_LOCALE"), locale);
    const Result r = run(arguments, environment);
    QCOMPARE(r.exitCode, exitCode);
    for (const QString &text : said)
        QVERIFY2(r.err.contains(text), qPrintable(r.err));
    // In the other languages the system's English sentence must not follow a colon as if it were
    // part of the message. Rows whose error has nothing to do with a file pass this as a matter of
    // course.
    if (!locale.startsWith(QStringLiteral("en")) && !locale.startsWith(QStringLiteral("de")))
        QVERIFY2(!r.err.contains(QStringLiteral(": No such file")), qPrintable(r.err));
}

// The report's help says what each option means, the bases by number and name.
void tst_Cli::reportHelpTellsTheOptions()
{
    const Result r = run({QStringLiteral("report"), QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    // Joins the wrapped lines and shrinks runs of blanks to one, so the phrases are found wherever
    // the help breaks its lines.
    const QString help = r.out.simplified();
    for (const char *text :
         {"0 product cost, 1 weighted average cost, 2 stock price table, 3 last entry, 4 "
          "quantities only",
          "4 unless told", "the number of the stock price table", "the boxes counted",
          "a whole number"})
        QVERIFY2(help.contains(QString::fromUtf8(text)), qPrintable(r.out));
}

namespace {

// The text of a PDF's pages without the lines that hold the moment of the run.
QStringList pageLines(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return {QStringLiteral("pdftotext did not finish")};
    QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The line with the issue date is dropped whole, since two reports made one after the other
    // may differ in it.
    lines.removeIf([](const QString &line) { return line.contains(QStringLiteral("Emissão:")); });
    return lines;
}

// The demo command's summary without the server's clock and the PDF's path.
QStringList summaryLines(const QString &out)
{
    QStringList lines = out.split(QLatin1Char('\n'));
    // Two kinds of line cannot agree between two runs: the server's date, and the report line with
    // the path of the output folder. The remaining lines are compared as they are.
    lines.removeIf([](const QString &line) {
        return line.startsWith(QStringLiteral("Data do servidor:")) ||
               line.startsWith(QStringLiteral("Relatório do inventário"));
    });
    return lines;
}

} // namespace

// The demo plant written into a PostgreSQL database by the command, and the
// main job on it through the settings it wrote: the same summary and pages as
// on the embedded server. A second write into the same database is refused
// and leaves it as it was.
void tst_Cli::demoOnPostgres()
{
    const QString socket = qEnvironmentVariable("SUMARIO_PG_SOCKET");
    const QString cluster = qEnvironmentVariable("SUMARIO_PG_CLUSTER");
    const QString clusterDir = qEnvironmentVariable("SUMARIO_PG_DIR");
    // Without the cluster this test is skipped and the rest of the class still counts.
    if (socket.isEmpty() || cluster.isEmpty())
        QSKIP("needs the test run's PostgreSQL cluster (the test cli.postgres)");
    // The process number in the name keeps two runs on one cluster from using, or dropping, each
    // other's database.
    const QString database =
        QStringLiteral("tst_cli_demo_%1").arg(QCoreApplication::applicationPid());
    // Runs one statement through the cluster script's psql command, connected to the database
    // postgres because the test's own database is created and dropped here. True only when it
    // ended normally with code 0.
    auto psql = [&](const QString &sql) {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {cluster, QStringLiteral("psql"), clusterDir, QStringLiteral("-d"),
                 QStringLiteral("postgres"), QStringLiteral("-qc"), sql});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    };
    QVERIFY(psql(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                "LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'")
                     .arg(database)));
    // A failed check returns from the function at once, and the guard still drops the database
    // then. It is declared after the name and the function it refers to, so it runs while both
    // still exist.
    const auto dropDatabase = qScopeGuard(
        [&] { psql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database)); });

    const QString settings = m_dir.filePath(QStringLiteral("postgres.ini"));
    const QStringList demoDb{QStringLiteral("demo-db"),
                             QStringLiteral("--server"),
                             QStringLiteral("postgres"),
                             QStringLiteral("--host"),
                             socket,
                             QStringLiteral("--port"),
                             qEnvironmentVariable("SUMARIO_PG_PORT", QStringLiteral("5432")),
                             QStringLiteral("--user"),
                             qEnvironmentVariable("SUMARIO_PG_USER"),
                             QStringLiteral("--database"),
                             database,
                             QStringLiteral("--settings"),
                             settings};
    Result r = run(demoDb);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QFile settingsFile(settings);
    QCOMPARE(settingsFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // Stays open to the end of the test, where the file is read a second time.
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    const QString settingsText = QString::fromUtf8(settingsFile.readAll());
    QVERIFY(settingsText.contains(QStringLiteral("driver=\"POSTGRES\"")));
    // The login role korva is the server's, made by the run's templates: its
    // password stays as it was, so the settings hold none (the test cluster
    // trusts its socket). The fresh role password is in the settings file and
    // nowhere in the output.
    QVERIFY2(r.err.contains(QStringLiteral("the login role korva exists on this server already")),
             qPrintable(r.err));
    // The line break in front is needed: without it the text would also be found inside
    // role_password="".
    QVERIFY(settingsText.contains(QStringLiteral("\npassword=\"\"")));
    const QString key = QStringLiteral("\nrole_password=\"");
    const qsizetype at = settingsText.indexOf(key);
    QVERIFY(at >= 0);
    // Thirty characters: the 29 of the password and the closing quote. If the thirtieth is not the
    // quote, the password has another length.
    const QString rolePassword = settingsText.mid(at + key.size(), 30);
    QVERIFY2(rolePassword.endsWith(QLatin1Char('"')), qPrintable(rolePassword));
    // The quote is cut off again before the search, so the bare password is looked for in both
    // streams.
    QVERIFY(!(r.out + r.err).contains(rolePassword.left(29)));

    const QString onServer = m_dir.filePath(QStringLiteral("postgres-demo"));
    const QString embedded = m_dir.filePath(QStringLiteral("embedded-demo"));
    // The demo command runs twice with nothing different but the settings file and the folder, so
    // a difference in the summary or the pages comes from the database behind it.
    const Result server = run({QStringLiteral("--config"), settings, QStringLiteral("demo"),
                               QStringLiteral("--out"), onServer});
    QVERIFY2(server.exitCode == 0, qPrintable(server.err));
    const Result local = run({QStringLiteral("--config"), m_dir.filePath(QStringLiteral("s.ini")),
                              QStringLiteral("demo"), QStringLiteral("--out"), embedded});
    QVERIFY2(local.exitCode == 0, qPrintable(local.err));
    QCOMPARE(summaryLines(server.out), summaryLines(local.out));
    const QString pdf = QStringLiteral("sumario-inventario-1.pdf");
    QCOMPARE(pageLines(QDir(onServer).filePath(pdf)), pageLines(QDir(embedded).filePath(pdf)));

    // The stored inventory and box queries give the same rows on both.
    for (const QStringList &query :
         {QStringList{QStringLiteral("--stored"), QStringLiteral("Q_Inventario"),
                      QStringLiteral("--param"), QStringLiteral("ID_INVENTARIO=1")},
          QStringList{QStringLiteral("--stored"), QStringLiteral("Q_Caixas"),
                      QStringLiteral("--param"), QStringLiteral("ID_INVENTARIO_PRODUTO=10002")}}) {
        const Result rows =
            run(QStringList{QStringLiteral("--config"), settings, QStringLiteral("sql")} + query);
        QVERIFY2(rows.exitCode == 0, qPrintable(rows.err));
        const Result expected =
            run(QStringList{QStringLiteral("sql"), QStringLiteral("--db"), m_db} + query);
        // More than one line break means a header and at least one row. Two empty answers would be
        // equal and prove nothing.
        QVERIFY(expected.out.count(QLatin1Char('\n')) > 1);
        // Section 1 onwards leaves out the first line, so the rows are compared and the header is
        // not.
        QCOMPARE(rows.out.section(QLatin1Char('\n'), 1),
                 expected.out.section(QLatin1Char('\n'), 1));
    }

    // Into a database that holds the plant already: refused, settings kept.
    r = run(demoDb);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(
        r.err.startsWith(QStringLiteral("sumario-inventario: error: the PostgreSQL database %1 is "
                                        "not empty (it holds schema korva, ")
                             .arg(database)),
        qPrintable(r.err));
    // The first reading left the position at the end, and without going back the second would
    // return nothing.
    QVERIFY(settingsFile.seek(0));
    QCOMPARE(QString::fromUtf8(settingsFile.readAll()), settingsText);
}

// The test process needs no window system: the program under test is a process of its own and
// brings its own set-up.
QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
