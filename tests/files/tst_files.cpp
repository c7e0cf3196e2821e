/*
 * Checks what is left on disk after writing succeeds, fails or is cut short. Most tests spawn the
 * real command through start() and finish(), then compare exit code, messages, file contents and
 * folder listings with what was there before; the workbook and settings tests call the save
 * functions in this process instead. Paths are handled as raw bytes so that no conversion hides a
 * naming problem. initTestCase fixes the environment and makes the demo database that several
 * tests read. Tests needing a full or read-only disk mount a small file system and skip when that
 * is not possible.
 */
#include "base/error.h"
#include "base/nativepath.h"
#include "data/connectionsettings.h"
#include "tests/support/smallfilesystem.h"
#include "xlsx/workbook.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// What the product writes lands whole or not at all, under the very name it
// was given: the real command on full and read-only file systems, killed in
// the middle, run twice at once, and with file names that are not UTF-8.
class tst_Files : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pdfTargetThatIsAFolder();
    void twoReportsToOneTarget();
    void reportKilledWhileWriting();
    void namesThatAreNotUtf8();
    void demoDatabaseOnAFullDisk();
    void demoDatabaseWhoseSettingsCannotBeWritten_data();
    void demoDatabaseWhoseSettingsCannotBeWritten();
    void pdfOnAFullDisk();
    void workbookAndSettingsOnAFullDisk_data();
    void workbookAndSettingsOnAFullDisk();
    void workbookAndSettingsInAReadOnlyFolder();

private:
    struct Result
    {
        // Stays -1 when the command could not be started or did not exit by itself; real exit
        // codes run from 0 to 255.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // The command with its arguments as bytes (QProcess would re-encode
    // them); `environment` adds NAME=VALUE entries to the test's own.
    pid_t start(const QByteArrayList &arguments, const QByteArrayList &environment = {});
    Result finish(pid_t pid);
    Result run(const QByteArrayList &arguments, const QByteArrayList &environment = {})
    {
        return finish(start(arguments, environment));
    }
    // The names in a folder as bytes, hidden ones included.
    static QSet<QByteArray> entries(const QByteArray &folder);
    static QByteArray contents(const QByteArray &path);
    static void write(const QByteArray &path, const QByteArray &bytes);

    QTemporaryDir m_dir;
    QByteArray m_root; // m_dir as bytes
    // The demo database made by initTestCase; tests that need another one make it in their own
    // folder.
    QByteArray m_db;
    // Numbers the output files of the runs, so that two commands running at once do not write to
    // the same ones.
    int m_runs = 0;
};

// Returns without waiting for the command, or gives -1 when it could not be started. The caller
// has to collect each started process, through finish() or waitpid().
pid_t tst_Files::start(const QByteArrayList &arguments, const QByteArrayList &environment)
{
    // The ".run" prefix is what entries() leaves out, so these files do not disturb the folder
    // comparisons.
    const QByteArray out = m_root + "/.run" + QByteArray::number(++m_runs);
    QByteArrayList args{QByteArrayLiteral(SUMARIO_INVENTARIO_EXE)};
    args += arguments;
    // The pointers lead into the byte arrays of `args`, which must stay alive and unchanged until
    // the spawn.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of both lists by a null pointer.
    argv.push_back(nullptr);
    QByteArrayList env;
    // The environment is read at each start, so what initTestCase sets with qputenv reaches the
    // command.
    for (char **e = environ; *e; ++e)
        env << QByteArray(*e);
    env += environment;
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // These actions take place in the child: descriptors 1 and 2 are opened on the two files, and
    // the test's own output is untouched.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outName = out + ".out", errName = out + ".err";
    posix_spawn_file_actions_addopen(&actions, 1, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errName.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    // The first argument doubles as the path of the program; posix_spawn, unlike posix_spawnp,
    // does not search PATH.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

tst_Files::Result tst_Files::finish(pid_t pid)
{
    Result r;
    // Without a process there is nothing to wait for: the result keeps exit code -1 and empty
    // outputs.
    if (pid < 0)
        return r;
    int status = 0;
    // A signal may interrupt the wait before the child has ended, so that case is tried again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // WEXITSTATUS has a meaning only after a normal exit; death by a signal becomes -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The outputs of the last run started (runs here are finished in turn,
    // or their outputs are not read).
    const QByteArray out = m_root + "/.run" + QByteArray::number(m_runs);
    r.out = contents(out + ".out");
    r.err = contents(out + ".err");
    ::unlink((out + ".out").constData());
    ::unlink((out + ".err").constData());
    return r;
}

QSet<QByteArray> tst_Files::entries(const QByteArray &folder)
{
    QSet<QByteArray> names;
    // A folder that cannot be opened gives an empty set.
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            // Other hidden names are kept, so a temporary file left beside a target shows up in
            // the comparisons.
            if (name != "." && name != ".." && !name.startsWith(".run"))
                names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

QByteArray tst_Files::contents(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A marker instead of empty bytes, so that a file that is not there does not pass for an empty
    // one.
    if (fd < 0)
        return "<absent>";
    char buffer[65536];
    // Reads in pieces of up to 64 KiB until read() returns 0 at the end, or an error.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

void tst_Files::write(const QByteArray &path, const QByteArray &bytes)
{
    // Replaces what the file held. The tests use it to put an earlier file in place, whose bytes
    // they look for afterwards.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

void tst_Files::initTestCase()
{
    // The command's regional settings, whatever the runner's.
    qputenv("TZ", "America/Sao_Paulo");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("SUMARIO_LOCALE", "pt_BR");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // An inherited value would point the commands at the runner's settings. It would also stand
    // beside the entry that namesThatAreNotUtf8 adds, as start() appends without replacing.
    qunsetenv("SUMARIO_CONFIG");
    QVERIFY(m_dir.isValid());
    m_root = QFile::encodeName(m_dir.path());
    m_db = m_root + "/demo.db";
    const Result r = run({"demo-db", "--out", m_db});
    QVERIFY2(r.exitCode == 0, r.err.constData());
}

void tst_Files::pdfTargetThatIsAFolder()
{
    const QByteArray folder = m_root + "/pasta.pdf";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    // Taken after the folder is made, so the folder itself is on both sides of the comparison.
    const QSet<QByteArray> before = entries(m_root);
    const Result r = run({"report", "--db", m_db, "--inventory", "1", "--pdf", folder});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("\"" + folder + "\"") && r.err.contains("é uma pasta"),
             r.err.constData());
    // SQLite may leave or remove these two beside the database at any run, so they are taken out
    // of both listings.
    const QSet<QByteArray> sqliteOwn{"demo.db-wal", "demo.db-shm"};
    QCOMPARE(entries(m_root) - sqliteOwn, before - sqliteOwn);
    // Nothing may have been put inside the folder either.
    QVERIFY(entries(folder).isEmpty());
}

void tst_Files::twoReportsToOneTarget()
{
    // A report made alone gives the bytes that the two simultaneous ones are measured against.
    // This relies on the same command producing the same bytes each time.
    const QByteArray lone = m_root + "/lone.pdf";
    Result r = run({"report", "--db", m_db, "--inventory", "1", "--boxes", "--pdf", lone});
    QVERIFY2(r.exitCode == 0, r.err.constData());

    // A file of the user's that an earlier version took for its own.
    const QByteArray target = m_root + "/same.pdf";
    write(target + ".partial", "the user's");
    const QSet<QByteArray> before = entries(m_root);
    // Both are started before either is waited for, so that they can overlap.
    const pid_t first =
        start({"report", "--db", m_db, "--inventory", "1", "--boxes", "--pdf", target});
    const pid_t second =
        start({"report", "--db", m_db, "--inventory", "1", "--boxes", "--pdf", target});
    QCOMPARE(finish(first).exitCode, 0);
    r = finish(second);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Whichever report lands last, the target must be one complete report and not a mixture of the
    // two.
    QCOMPARE(contents(target), contents(lone));
    QCOMPARE(contents(target + ".partial"), QByteArray("the user's"));
    // Two connections that end together may both leave the database's
    // write-ahead log and its index to the next one (SQLite's own files).
    const QSet<QByteArray> sqliteOwn{"demo.db-wal", "demo.db-shm"};
    // Compared with the listing before, one new name is allowed: the target.
    QCOMPARE(entries(m_root) - sqliteOwn, (before - sqliteOwn) + QSet<QByteArray>{"same.pdf"});
}

void tst_Files::reportKilledWhileWriting()
{
    // A plant whose report with boxes runs to megabytes.
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray db = root + "/big.db";
    Result r = run({"demo-db", "--out", db, "--products", "2000", "--boxes-per-product", "60"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QByteArray target = root + "/big.pdf";
    // Known bytes in the target show afterwards whether the killed run touched it.
    write(target, "the previous report");

    const pid_t pid = start({"report", "--db", db, "--inventory", "5", "--boxes", "--pdf", target});
    QVERIFY(pid > 0);
    // Killed once its file holds a megabyte: the file it is writing is the
    // one open for writing beside the target.
    bool killed = false;
    // On Linux this folder has one link per open descriptor of the process. Through it the file
    // being written can be found without knowing its name, or even if it has none.
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd/";
    // Up to 6000 rounds with a pause of 10 ms each, so at least a minute before giving up.
    for (int i = 0; i < 6000 && !killed; ++i) {
        if (DIR *list = ::opendir(fds.constData())) {
            while (const dirent *entry = ::readdir(list)) {
                char link[4096];
                const QByteArray fd = fds + entry->d_name;
                // readlink() does not end the text with a zero, so the length it returns is used.
                // It fails for "." and "..", which n > 0 then passes over.
                const ssize_t n = ::readlink(fd.constData(), link, sizeof link - 1);
                struct stat st;
                // The database prefix also excludes "big.db-wal" and "big.db-shm", which may grow
                // large themselves. stat() follows the descriptor's link and so gives the size of
                // the open file; 1024 * 1024 is 1,048,576 bytes.
                if (n > 0 && QByteArray(link, n).startsWith(root + "/") &&
                    !QByteArray(link, n).startsWith(db) && ::stat(fd.constData(), &st) == 0 &&
                    st.st_size > 1024 * 1024) {
                    ::kill(pid, SIGKILL);
                    killed = true;
                    break;
                }
            }
            ::closedir(list);
        }
        if (!killed)
            ::usleep(10000);
    }
    // Waited for here and not through finish(), which would turn the signal into a plain -1. The
    // check below needs the status itself to tell a kill from a normal end.
    int status = 0;
    ::waitpid(pid, &status, 0);
    QVERIFY2(killed, "the report ended before its file reached a megabyte");
    QVERIFY(WIFSIGNALED(status));
    // The earlier report is whole even though a megabyte of the new one had been written.
    QCOMPARE(contents(target), QByteArray("the previous report"));
    // Nothing of the killed run stays, not even until the next one. The
    // database's write-ahead log and its index (SQLite's, not the report's)
    // stay until the next connection to it ends.
    const QSet<QByteArray> sqliteOwn{"big.db-wal", "big.db-shm"};
    QCOMPARE(entries(root) - sqliteOwn, (QSet<QByteArray>{"big.db", "big.pdf"}));

    // An ordinary run over the same target then succeeds. Its connection is the last to close, so
    // SQLite's two files are expected to be gone and are not subtracted here.
    r = run({"report", "--db", db, "--inventory", "1", "--pdf", target});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(contents(target).startsWith("%PDF-"));
    QCOMPARE(entries(root), (QSet<QByteArray>{"big.db", "big.pdf"}));
}

void tst_Files::namesThatAreNotUtf8()
{
    // Latin-1 names, as an older system or a copied disk has them.
    const QByteArray folder = m_root + "/pasta\xF1";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    // A lone byte such as E9 before ".db" is not valid UTF-8, so a path that went through a
    // decoding text type would come back changed.
    const QByteArray db = folder + "/base\xE9.db";
    const QByteArray ini = folder + "/conf\xE9.ini";
    Result r = run({"demo-db", "--out", db, "--settings", ini});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The names are compared byte for byte: a file created under a converted name would fail here.
    QCOMPARE(entries(folder), (QSet<QByteArray>{"base\xE9.db", "conf\xE9.ini"}));

    r = run({"sql", "--db", db, "select count(*) n from korva_pcp.inventario"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The first line of the output is the column heading; the alias n comes back in upper case.
    QVERIFY(r.out.startsWith("N\n"));

    const QByteArray pdf = folder + "/relat\xF3rio.pdf";
    r = run({"report", "--db", db, "--inventory", "1", "--pdf", pdf});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(contents(pdf).startsWith("%PDF-"));

    // The settings name the database by its bytes; found through --config
    // and through SUMARIO_CONFIG alike.
    const QByteArray viaConfig = folder + "/config\xE7.pdf";
    // No --db is given, so the report can find its database just through the path kept in the
    // settings.
    r = run({"--config", ini, "report", "--inventory", "1", "--pdf", viaConfig});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QByteArray viaEnvironment = folder + "/ambiente\xE7.pdf";
    r = run({"report", "--inventory", "1", "--pdf", viaEnvironment}, {"SUMARIO_CONFIG=" + ini});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The main job's folder, made by its bytes.
    r = run({"--config", ini, "demo", "--out",
             folder + "/sa\xED"
                      "da"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The literal is in two parts because a hex escape takes in all hex digits that follow it: in
    // "\xEDda" the d and the a would become part of the number.
    QCOMPARE(entries(folder + "/sa\xED"
                              "da"),
             QSet<QByteArray>{"sumario-inventario-1.pdf"});
    QCOMPARE(entries(folder), (QSet<QByteArray>{"base\xE9.db", "conf\xE9.ini", "relat\xF3rio.pdf",
                                                "config\xE7.pdf", "ambiente\xE7.pdf",
                                                "sa\xED"
                                                "da"}));

    // A name that is not there is reported readably.
    r = run({"sql", "--db", folder + "/falta\xE9.db", "select 1 from dual"});
    QCOMPARE(r.exitCode, 1);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, which takes the place of
    // the byte E9 in the message.
    QVERIFY2(r.err.contains("falta\xEF\xBF\xBD.db"), r.err.constData());
}

void tst_Files::demoDatabaseOnAFullDisk()
{
    SmallFileSystem fs(256);
    // Where the file system cannot be mounted the test is skipped with the reason, not failed.
    if (!fs.mounted())
        QSKIP(qPrintable(fs.reason()));
    const QByteArray root = QFile::encodeName(fs.path());
    fs.fill(16 * 1024);
    Result r = run({"demo-db", "--out", root + "/demo.db", "--settings", root + "/demo.ini"});
    QVERIFY(r.exitCode != 0);
    // The command must not announce a file as written when it failed.
    QVERIFY2(!r.err.contains("written"), r.err.constData());
    QVERIFY2(r.err.contains("demo.db"), r.err.constData());
    // No piece of the new database or of its settings stays behind; "filler" comes from filling
    // the disk.
    QCOMPARE(entries(root), QSet<QByteArray>{"filler"});

    // Over an earlier database: it stays, with its settings.
    write(root + "/demo.db", "the earlier database");
    write(root + "/demo.ini", "the earlier settings");
    // Both targets exist now, and --force asks for them to be replaced. The failure must still
    // come before either is lost.
    r = run({"demo-db", "--out", root + "/demo.db", "--settings", root + "/demo.ini", "--force"});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(contents(root + "/demo.db"), QByteArray("the earlier database"));
    QCOMPARE(contents(root + "/demo.ini"), QByteArray("the earlier settings"));
    QCOMPARE(entries(root), (QSet<QByteArray>{"demo.db", "demo.ini", "filler"}));
}

void tst_Files::demoDatabaseWhoseSettingsCannotBeWritten_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("settings folder missing") << false;
    QTest::newRow("settings folder read-only") << true;
}

void tst_Files::demoDatabaseWhoseSettingsCannotBeWritten()
{
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // This folder is never created, so opening the settings file fails even though the database's
    // own folder is writable.
    QByteArray settings = root + "/missing/demo.ini";
    // Declared outside the branch so that the mounted file system lasts until the test ends.
    std::unique_ptr<SmallFileSystem> fs;
    if (readOnly) {
        fs = std::make_unique<SmallFileSystem>(256, true);
        if (!fs->mounted())
            QSKIP(qPrintable(fs->reason()));
        settings = QFile::encodeName(fs->path()) + "/demo.ini";
    }
    write(root + "/demo.db", "the earlier database");
    const Result r =
        run({"demo-db", "--out", root + "/demo.db", "--settings", settings, "--force"});
    QVERIFY(r.exitCode != 0);
    // The error names the settings path in quotes, as that is the file that failed and not the
    // database.
    QVERIFY2(r.err.contains("\"" + settings + "\""), r.err.constData());
    QVERIFY2(!r.err.contains("written"), r.err.constData());
    // The earlier database keeps its place, and its password with it.
    QCOMPARE(contents(root + "/demo.db"), QByteArray("the earlier database"));
    // The database could have been written here, so this shows that no new one is left beside the
    // old when the settings fail.
    QCOMPARE(entries(root), QSet<QByteArray>{"demo.db"});
}

void tst_Files::pdfOnAFullDisk()
{
    SmallFileSystem fs(256);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.reason()));
    const QByteArray root = QFile::encodeName(fs.path());
    // Written before the disk is filled, while there is still room for it.
    write(root + "/r.pdf", "the previous report");
    fs.fill();
    const Result r =
        run({"report", "--db", m_db, "--inventory", "1", "--boxes", "--pdf", root + "/r.pdf"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("\"" + root + "/r.pdf\""), r.err.constData());
    // Failing for lack of space must leave the earlier report complete, with no partial file
    // beside it.
    QCOMPARE(contents(root + "/r.pdf"), QByteArray("the previous report"));
    QCOMPARE(entries(root), (QSet<QByteArray>{"r.pdf", "filler"}));
}

void tst_Files::workbookAndSettingsOnAFullDisk_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::newRow("workbook") << true;
    QTest::newRow("settings") << false;
}

namespace {

// A workbook of some size, or settings: written to `path`.
void save(bool workbook, const QString &path)
{
    // The 20,000 cells hold different texts, such as "texto 12 3 que não se repete" for row 12 and
    // column 3, so storing equal texts once cannot make the workbook small.
    if (workbook) {
        xlsx::Workbook book;
        const int sheet = book.addSheet();
        for (int row = 0; row < 2000; ++row)
            for (int column = 0; column < 10; ++column)
                book.writeText(
                    sheet, column, row,
                    QStringLiteral("texto %1 %2 que não se repete").arg(row).arg(column));
        book.save(path);
    } else {
        // Both kinds of file are saved within the test process, so a failure arrives as an
        // exception and not as an exit code.
        ConnectionSettings settings;
        settings.file = QStringLiteral("/var/lib/korva/demo.db");
        settings.rolePassword = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
        settings.save(path);
    }
}

} // namespace

void tst_Files::workbookAndSettingsOnAFullDisk()
{
    QFETCH(bool, workbook);
    SmallFileSystem fs(256);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.reason()));
    const QByteArray root = QFile::encodeName(fs.path());
    write(root + "/old", "the previous file");
    fs.fill();
    // The same file as root + "/old", as text for the save functions; the checks afterwards use
    // the bytes.
    const QString target = fs.path() + QStringLiteral("/old");
    try {
        // The save has to throw; if it returns, the next line fails the test.
        save(workbook, target);
        QFAIL("written to a full disk");
    } catch (const base::Error &e) {
        // The message must name the requested target and not just some temporary file.
        QVERIFY2(e.message().contains(target), qPrintable(e.text()));
    }
    QCOMPARE(contents(root + "/old"), QByteArray("the previous file"));
    QCOMPARE(entries(root), (QSet<QByteArray>{"old", "filler"}));
}

void tst_Files::workbookAndSettingsInAReadOnlyFolder()
{
    SmallFileSystem fs(256);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.reason()));
    const QByteArray root = QFile::encodeName(fs.path());
    write(root + "/old", "the previous file");
    // The earlier file has to be in place before this, as nothing can be written afterwards.
    QVERIFY(fs.makeReadOnly());
    // Both kinds are tried in turn on the same mount, and the file and listing are checked once
    // after the two failures.
    for (const bool workbook : {true, false}) {
        const QString target = fs.path() + QStringLiteral("/old");
        try {
            save(workbook, target);
            QFAIL("written to a read-only folder");
        } catch (const base::Error &e) {
            // The expected reason is taken from the system's own text for EROFS, so the check does
            // not depend on one fixed wording.
            QVERIFY2(e.message().contains(target) &&
                         e.message().contains(base::NativePath::systemError(EROFS)),
                     qPrintable(e.text()));
        }
    }
    QCOMPARE(contents(root + "/old"), QByteArray("the previous file"));
    // The disk was not filled here, so the earlier file is the sole entry expected.
    QCOMPARE(entries(root), QSet<QByteArray>{"old"});
}

// The test process itself needs no GUI application; the reports are drawn in the commands it
// spawns.
QTEST_GUILESS_MAIN(tst_Files)
#include "tst_files.moc"
