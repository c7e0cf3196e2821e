/*
 * Runs the inventory command and the host program as child processes on damaged or misleading
 * files and judges them by exit status, output and files left behind. initTestCase() comes first:
 * it has the command make a good demo database and settings file, and keeps the role password
 * found there. Each data row then names a kind of file, which hostile() turns into a path, run()
 * starts the program on it and verifyRefused() checks the refusal. The translation rows differ in
 * that the program must succeed and only warn. All tests share one temporary folder and one
 * counter for file names.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

// Files that are not what they claim to be, handed to the command and to the
// host program: the settings file, the database file it names and the
// translation file beside the program. Each gives a clear error naming the
// file (or, for the translation file, a warning and the built-in texts):
// never a crash, never a secret on screen, nothing written over.
class tst_Hostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void settingsFile_data();
    void settingsFile();
    void databaseFile_data();
    void databaseFile();
    void translationFile_data();
    void translationFile();

private:
    // One finished child process. When normalExit is false the program crashed or was killed, and
    // exitCode then says nothing about its own verdict.
    struct Result
    {
        bool normalExit;
        int exitCode;
        QString out;
        QString err;
    };
    Result run(const QString &program, const QStringList &arguments);
    QString settingsNaming(const QString &databaseFile);
    QString hostile(const QString &kind, const QByteArray &bytes);
    void verifyRefused(const Result &r, const QString &file, const QString &said);

    // Holds the good demo files, the hostile ones and the PDFs, and is the children's working
    // folder. It is deleted with the test object.
    QTemporaryDir m_dir;
    QString m_db;
    QString m_settings;
    // Taken from the generated settings so that verifyRefused() can search the programs' output
    // for the real value.
    QString m_rolePassword;
    // Raised before each use by both settingsNaming() and hostile(), so names do not repeat across
    // rows: hostile1, then naming2.ini, then hostile3.
    int m_count = 0;
};

tst_Hostile::Result tst_Hostile::run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the host program open its windows on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("America/Sao_Paulo"));
    // A value inherited from the tester's shell must not choose the settings; the arguments of
    // each run do.
    env.remove(QStringLiteral("SUMARIO_CONFIG"));
    // The users' language, which their regional settings name.
    env.insert(QStringLiteral("SUMARIO_LOCALE"), QStringLiteral("pt_BR"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_dir.path());
    p.start(program, arguments);
    // Two minutes at most. waitForFinished() also returns false when the program could not be
    // started, so that case gives the same "timed out" result.
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waits for the killed process to end before the QProcess goes out of scope.
        p.waitForFinished();
        return {false, -1, {}, QStringLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit, p.exitCode(),
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void tst_Hostile::initTestCase()
{
    // A failure anywhere in initTestCase() makes Qt Test skip the other tests, which all need
    // these files.
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("demo.db"));
    m_settings = m_dir.filePath(QStringLiteral("demo.ini"));
    const Result r = run(QStringLiteral(SUMARIO_INVENTARIO_EXE),
                         {QStringLiteral("demo-db"), QStringLiteral("--out"), m_db,
                          QStringLiteral("--settings"), m_settings});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QFile settings(m_settings);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // Expects the password in quotes, made of capitals and digits alone. If the settings are
    // written in another form, the run stops here instead of searching later for the wrong text.
    const QRegularExpression password(QStringLiteral("role_password=\"([A-Z0-9]+)\""));
    const QRegularExpressionMatch match = password.match(QString::fromUtf8(settings.readAll()));
    QVERIFY(match.hasMatch());
    m_rolePassword = match.captured(1);
}

// A settings file like the demo's, naming `databaseFile`.
QString tst_Hostile::settingsNaming(const QString &databaseFile)
{
    QFile in(m_settings);
    // An empty path tells the caller that no settings file was made; databaseFile() checks for it.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(in.readAll());
    // The leading newline ties the match to a key that starts its line, so a longer key ending in
    // "file" keeps its value. The rest of the demo settings stays, the role password included.
    text.replace(QRegularExpression(QStringLiteral("\nfile=\"[^\"]*\"")),
                 QStringLiteral("\nfile=\"") + databaseFile + QLatin1Char('"'));
    const QString path = m_dir.filePath(QStringLiteral("naming%1.ini").arg(++m_count));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(text.toUtf8());
    return path;
}

// The hostile file of `kind`: a path named in the kind itself ("/dev/zero"),
// a folder, a missing file, a large sparse file, or a file with `bytes`.
QString tst_Hostile::hostile(const QString &kind, const QByteArray &bytes)
{
    // A device is used where it is: nothing is created and the counter does not move.
    if (kind.startsWith(QLatin1Char('/')))
        return kind;
    // The kind "missing" matches no branch below, so its path is returned with nothing there.
    const QString path = m_dir.filePath(QStringLiteral("hostile%1").arg(++m_count));
    if (kind == QStringLiteral("folder")) {
        QDir().mkpath(path);
    } else if (kind == QStringLiteral("huge")) {
        // resize() sets the length without writing data: 50 * 1024 * 1024 is 52,428,800 bytes.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.resize(50 * 1024 * 1024);
    } else if (kind == QStringLiteral("copy")) {
        QFile::copy(m_db, path);
        QFile f(path);
        // The first half keeps the SQLite header, so the file still looks like a database at its
        // start while later pages are gone.
        f.resize(f.size() / 2);
    } else if (kind == QStringLiteral("other sqlite")) {
        // A sound SQLite file whose only table is foreign to the program, so the refusal has to
        // come from its contents, not its format.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE agenda (nome TEXT, fone TEXT);"
                     "INSERT INTO agenda VALUES ('Ana', '555-0101');",
                     nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    } else if (kind == QStringLiteral("bytes")) {
        // Opening for writing creates the file, so empty `bytes` still give a file of length zero.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    return path;
}

// A failed QVERIFY2 returns from this helper only. The test is marked as failed, but its caller
// goes on with the next run.
void tst_Hostile::verifyRefused(const Result &r, const QString &file, const QString &said)
{
    QVERIFY2(r.normalExit, qPrintable(r.err));
    QVERIFY2(r.exitCode != 0, qPrintable(r.out + r.err));
    QVERIFY2(r.err.contains(file), qPrintable(r.err));
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    // Both streams are searched, as a secret could slip out in a report as well as in an error.
    QVERIFY2(!(r.out + r.err).contains(m_rolePassword), qPrintable(r.err));
    // The marker that settingsFile_data() plants where a password or a path would be quoted back.
    QVERIFY2(!(r.out + r.err).contains(QStringLiteral("SEGREDO")), qPrintable(r.err));
}

void tst_Hostile::settingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    const QByteArray start = "[database]\ndriver=SQLITE\nfile=demo.db\n";
    QTest::newRow("missing") << QStringLiteral("missing") << QByteArray()
                             << QStringLiteral("não existe");
    QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray()
                              << QStringLiteral("é uma pasta");
    QTest::newRow("the device /dev/zero")
        << QStringLiteral("/dev/zero") << QByteArray() << QStringLiteral("não é um arquivo comum");
    // A null QString is contained in any text, so this row checks the exit, the file's name and
    // the secrets, but no particular wording.
    QTest::newRow("empty") << QStringLiteral("bytes") << QByteArray() << QString();
    QTest::newRow("not INI: a PDF")
        << QStringLiteral("bytes") << QByteArray("%PDF-1.4\n1 0 obj\n<< >>\nendobj\n")
        << QStringLiteral("linha 1");
    QTest::newRow("huge: 50 MB") << QStringLiteral("huge") << QByteArray()
                                 << QStringLiteral("grande demais");
    QTest::newRow("a newline inside the quoted password")
        << QStringLiteral("bytes") << start + "role_password=\"SEGREDO\nSEGREDO\"\n"
        << QStringLiteral("linha 4");
    static const char nulInPath[] = "[database]\nfile=demo.db\0.SEGREDO\n";
    // The length is passed because a QByteArray built from the pointer alone would end at the NUL.
    // The 1 taken off is the literal's own terminator.
    QTest::newRow("a NUL inside the database path")
        << QStringLiteral("bytes") << QByteArray(nulInPath, sizeof nulInPath - 1)
        << QStringLiteral("caractere de controle");
    QTest::newRow("a control character in the role password")
        << QStringLiteral("bytes") << start + "role_password=SEGREDO\x01\n"
        << QStringLiteral("linha 4");
}

// Through the command's report and the host program, which both read the
// settings before anything else.
void tst_Hostile::settingsFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    const QString file = hostile(kind, bytes);
    const QString pdf = m_dir.filePath(QStringLiteral("settings.pdf"));
    const Result command =
        run(QStringLiteral(SUMARIO_INVENTARIO_EXE),
            {QStringLiteral("--config"), file, QStringLiteral("report"),
             QStringLiteral("--inventory"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf});
    verifyRefused(command, file, said);
    // The refusal must come before any output. No row of this test may create the PDF, since they
    // all share its name.
    QVERIFY(!QFile::exists(pdf));
    const Result host =
        run(QStringLiteral(SUMARIO_HOST),
            {QStringLiteral("--config"), file, QStringLiteral("--plugin"),
             QStringLiteral(SUMARIO_PLUGIN), QStringLiteral("--close"), QStringLiteral("sair")});
    verifyRefused(host, file, said);
}

void tst_Hostile::databaseFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray()
                              << QStringLiteral("é uma pasta");
    QTest::newRow("the device /dev/zero")
        << QStringLiteral("/dev/zero") << QByteArray() << QStringLiteral("não é um arquivo comum");
    // Reads as empty, yet the expected text is the one for devices, not "está vazio": the type of
    // file has to be judged before its size.
    QTest::newRow("the device /dev/null")
        << QStringLiteral("/dev/null") << QByteArray() << QStringLiteral("não é um arquivo comum");
    QTest::newRow("zero-length") << QStringLiteral("bytes") << QByteArray()
                                 << QStringLiteral("está vazio");
    // 38 bytes repeated 200 times make 7,600, well over SQLite's 100-byte header, so the file is
    // refused for its content and not for being short.
    QTest::newRow("garbage") << QStringLiteral("bytes")
                             << QByteArray("this is no database at all, only text\n").repeated(200)
                             << QStringLiteral("não é um banco de dados ou está danificado");
    // This text is also the end of the garbage row's message, so either wording passes.
    QTest::newRow("truncated to half")
        << QStringLiteral("copy") << QByteArray() << QStringLiteral("está danificado");
    QTest::newRow("another program's SQLite database")
        << QStringLiteral("other sqlite") << QByteArray()
        << QStringLiteral("banco de dados de outro programa");
}

// Through the command's own connection (--db), the library's (settings) and
// the host program's; the file is left as it was.
void tst_Hostile::databaseFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    const QString file = hostile(kind, bytes);
    // The isFile() test keeps readAll() away from /dev/zero, which has no end. Folders and devices
    // give the same placeholder before and after, so the final comparison holds for them
    // trivially.
    const auto contents = [&file] {
        QFile f(file);
        if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
            return QByteArray("(not a file)");
        return f.readAll();
    };
    // Taken before the first run, so that a change made by any of the three shows at the end.
    const QByteArray before = contents();
    const QString pdf = m_dir.filePath(QStringLiteral("database.pdf"));
    const QStringList report{QStringLiteral("report"), QStringLiteral("--inventory"),
                             QStringLiteral("1"), QStringLiteral("--pdf"), pdf};
    verifyRefused(run(QStringLiteral(SUMARIO_INVENTARIO_EXE),
                      report + QStringList{QStringLiteral("--db"), file}),
                  file, said);
    // This copy carries the real role password, so the two runs that read it could leak it if an
    // error quoted the settings.
    const QString settings = settingsNaming(file);
    QVERIFY(!settings.isEmpty());
    verifyRefused(run(QStringLiteral(SUMARIO_INVENTARIO_EXE),
                      QStringList{QStringLiteral("--config"), settings} + report),
                  file, said);
    verifyRefused(
        run(QStringLiteral(SUMARIO_HOST),
            {QStringLiteral("--config"), settings, QStringLiteral("--plugin"),
             QStringLiteral(SUMARIO_PLUGIN), QStringLiteral("--close"), QStringLiteral("sair")}),
        file, said);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(contents() == before);
}

void tst_Hostile::translationFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    // Section names without a closing bracket, a line with only "=", a key without a value and
    // quotes left open.
    QTest::newRow("malformed lines")
        << QStringLiteral("bytes")
        << QByteArray("[Languages\nNames=English,Português\n=\n[Português\ngrid.empty\n"
                      "\"unclosed=\nkey=\"value\n")
        << QStringLiteral("não está no formato INI");
    QTest::newRow("huge: 50 MB") << QStringLiteral("huge") << QByteArray()
                                 << QStringLiteral("grande demais");
    // The byte EA is "ê" in Latin-1, but in UTF-8 it needs continuation bytes after it, and FF
    // cannot occur in UTF-8 at all.
    QTest::newRow("not UTF-8") << QStringLiteral("bytes")
                               << QByteArray("[Languages]\nNames=English,Portugu\xea"
                                             "s\n[Portugu\xea"
                                             "s]\n"
                                             "grid.empty=<Nenhum registro\xff>\n")
                               << QStringLiteral("UTF-8");
    QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray()
                              << QStringLiteral("não é um arquivo comum");
}

// The translation file beside the program: a bad one is said and the report
// is written with the built-in texts.
void tst_Hostile::translationFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    // The program is copied to a folder of its own for each row, so the bad translation file can
    // lie beside it without touching the folder of the built program.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("sumario-inventario"));
    QVERIFY(QFile::copy(QStringLiteral(SUMARIO_INVENTARIO_EXE), program));
    const QString file = folder.filePath(QStringLiteral("traducaodevexpress.ini"));
    const QString made = hostile(kind, bytes);
    // hostile() makes its file in m_dir, so it has to be moved beside the copy. QDir's rename is
    // tried only if QFile's fails, as it may for the folder row.
    QVERIFY(QFile::rename(made, file) || QDir().rename(made, file));
    const QString pdf = m_dir.filePath(QStringLiteral("translation.pdf"));
    // Here the report does get written, so the PDF of the row before would otherwise satisfy the
    // exists() check below.
    QFile::remove(pdf);
    // The settings are the good ones from initTestCase(), which leaves the translation file as the
    // only bad input.
    const Result r = run(program, {QStringLiteral("--config"), m_settings, QStringLiteral("report"),
                                   QStringLiteral("--inventory"), QStringLiteral("1"),
                                   QStringLiteral("--pdf"), pdf});
    QVERIFY2(r.normalExit, qPrintable(r.err));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(pdf));
    // Success alone is not enough: the warning must still name the file and say what is wrong with
    // it.
    QVERIFY2(r.err.contains(file), qPrintable(r.err));
    QVERIFY2(r.err.contains(warning), qPrintable(r.err));
}

// The test itself needs no GUI application, since windows open only in the child processes.
QTEST_GUILESS_MAIN(tst_Hostile)
#include "tst_hostile.moc"
