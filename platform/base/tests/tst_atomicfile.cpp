/*
 * Drives AtomicFile against real folders and checks what is left on disk: the contents of the
 * target, its mode and the list of entries beside it. Most tests follow one path, from open() or
 * openForNamedWriter() through writing to commit(), revert() or plain destruction, and several run
 * both ways of writing in turn. Inner blocks matter, since the end of a block destroys the writer
 * and so triggers the clean-up that the next check looks for. The tests for a full disk and a
 * read-only folder need a small mounted file system and are skipped without it.
 */
#include "base/atomicfile.h"
#include "base/error.h"
#include "base/nativepath.h"
#include "tests/support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// A file written all or nothing: the target is the old file or the new one,
// never a part of it, and no temporary stays behind.
class tst_AtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesTheTargetWhole_data();
    void replacesTheTargetWhole();
    void leavesTheTargetWhenNotCommitted();
    void keepsTheModeOrMakesItOwnerOnly_data();
    void keepsTheModeOrMakesItOwnerOnly();
    void refusesTargetsItCannotReplace_data();
    void refusesTargetsItCannotReplace();
    void removesOnlyDeadTemporaries();
    void writerByNameGetsAPrivateFolder();
    void revertPutsThePreviousFileBack();
    void twoWritersOfOneTarget();
    void fullFileSystem_data();
    void fullFileSystem();
    void readOnlyFolder();
    void nameThatIsNotUtf8();

private:
    static QByteArray contents(const QString &path);
    static QStringList entries(const QString &folder);
};

QByteArray tst_AtomicFile::contents(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that is missing apart from one that is there but empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

QStringList tst_AtomicFile::entries(const QString &folder)
{
    // Hidden entries are listed because temporaries have names that start with a dot; sorting by
    // name makes the lists comparable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

void tst_AtomicFile::replacesTheTargetWhole_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing a file") << true;
}

void tst_AtomicFile::replacesTheTargetWhole()
{
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatório.pdf"));
    if (existing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    base::AtomicFile file(target);
    file.open();
    // Two writes must land one after the other, 4 + 100000 bytes in all.
    file.write("new ");
    file.write(QByteArray(100000, 'x'));
    // Before the commit a reader still finds the old file, or none.
    QCOMPARE(contents(target), existing ? QByteArray("old") : QByteArray("<absent>"));
    file.commit();
    QCOMPARE(contents(target), "new " + QByteArray(100000, 'x'));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("relatório.pdf")});
}

void tst_AtomicFile::leavesTheTargetWhenNotCommitted()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.pdf"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        // The block ends without commit(), so the destructor has to drop the temporary.
        base::AtomicFile file(target);
        file.open();
        file.write("half of it");
    }
    {
        base::AtomicFile file(target);
        file.openForNamedWriter();
        // Declared after the AtomicFile, so it is destroyed first: its data is flushed and closed
        // before the folder around it goes.
        QFile byName(file.temporaryPath());
        QVERIFY(byName.open(QIODevice::WriteOnly));
        byName.write("half of it");
    }
    QCOMPARE(contents(target), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.pdf")});
}

void tst_AtomicFile::keepsTheModeOrMakesItOwnerOnly_data()
{
    QTest::addColumn<int>("before"); // 0: no file
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<int>("after");

    // The umask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0666 & ~022 = 0644 for a new file.
    const int umasked = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return int(0666 & ~mask);
    }();
    QTest::newRow("new file") << 0 << false << umasked;
    QTest::newRow("replacing a 0640 file") << 0640 << false << 0640;
    QTest::newRow("settings, new") << 0 << true << 0600;
    QTest::newRow("settings over a 0644 file") << 0644 << true << 0600;
}

void tst_AtomicFile::keepsTheModeOrMakesItOwnerOnly()
{
    QFETCH(int, before);
    QFETCH(bool, ownerOnly);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.ini"));
    const QByteArray native = QFile::encodeName(target);
    if (before != 0) {
        // The mode is set by fchmod() afterwards, as the umask would cut bits from a mode given to
        // open().
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        ::fchmod(fd, mode_t(before));
        ::close(fd);
    }
    // The second pass replaces the file the first one left. In the rows without a file only the
    // first pass meets an absent target, and the second must keep the mode it finds or force 0600
    // again.
    for (const bool named : {false, true}) {
        base::AtomicFile file(target, ownerOnly ? base::AtomicFile::Access::OwnerOnly
                                                : base::AtomicFile::Access::Kept);
        if (named) {
            file.openForNamedWriter();
            // Goes out of scope with this branch, so the file is closed before the commit.
            QFile byName(file.temporaryPath());
            QVERIFY(byName.open(QIODevice::WriteOnly));
        } else {
            file.open();
        }
        file.commit();
        struct stat st;
        QCOMPARE(::stat(native.constData(), &st), 0);
        // The mask drops the file type and leaves the permission bits, with setuid, setgid and
        // sticky among them.
        QCOMPARE(int(st.st_mode & 07777), after);
    }
}

void tst_AtomicFile::refusesTargetsItCannotReplace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The fixed reasons are Portuguese, so these rows rely on that language being the one in
    // force; the reason for the missing folder is the system's own text.
    QTest::newRow("a folder") << QStringLiteral("pasta") << QStringLiteral("é uma pasta");
    QTest::newRow("a missing folder")
        << QStringLiteral("missing/a.pdf") << base::NativePath::systemError(ENOENT);
    QTest::newRow("a device") << QStringLiteral("/dev/null")
                              << QStringLiteral("não é um arquivo comum");
}

void tst_AtomicFile::refusesTargetsItCannotReplace()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    // An absolute name stands as it is; the others are placed in the temporary folder.
    const QString target = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);
    for (const bool named : {false, true}) {
        base::AtomicFile file(target);
        try {
            // The refusal has to come on opening, before a caller has written anything. QFAIL
            // returns from the test, so the handler below does not swallow it.
            named ? file.openForNamedWriter() : file.open();
            QFAIL("the target was accepted");
        } catch (const base::Error &e) {
            QVERIFY2(e.message().contains(QLatin1Char('"') + target + QLatin1Char('"')),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }
    // A refused target leaves no temporary, neither beside it nor inside the folder that was named
    // as the target.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("pasta")});
    QVERIFY(entries(dir.filePath(QStringLiteral("pasta"))).isEmpty());
}

void tst_AtomicFile::removesOnlyDeadTemporaries()
{
    QTemporaryDir dir;
    // True only when the byte was accepted; the file closes as the lambda returns, and no lock is
    // held on it.
    auto make = [&dir](const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    // Left by a killed writer (no lock), one that looks like ours but is not,
    // and the user's own files.
    const QString dead = QStringLiteral(".b.pdf.0123456789abcdef.sitmp");
    QVERIFY(make(dead));
    // A dead folder with a file in it, as a writer by name leaves: it must go with its contents.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".c.db.00000000000000aa.sitmp")));
    QVERIFY(make(QStringLiteral(".c.db.00000000000000aa.sitmp/c.db")));
    // The digits are in upper case, which is not the form of a temporary's name, so this one has
    // to stay.
    QVERIFY(make(QStringLiteral(".b.pdf.0123456789ABCDEF.sitmp")));
    QVERIFY(make(QStringLiteral("a.pdf.partial")));
    QVERIFY(make(QStringLiteral("a.pdf.sitmp")));
    // A live one: its writer holds the lock.
    const QString live = QStringLiteral(".d.pdf.fedcba9876543210.sitmp");
    QVERIFY(make(live));
    // A flock() lock belongs to the open file description, so this descriptor blocks an attempt
    // through another open() even within the same process, just as another writer would.
    const int liveFd = ::open(QFile::encodeName(dir.filePath(live)).constData(), O_RDONLY);
    QVERIFY(liveFd >= 0);
    QCOMPARE(::flock(liveFd, LOCK_EX), 0);

    // The target has nothing to do with the dead names: opening a file clears the folder of every
    // writer's leftovers, not only its own.
    base::AtomicFile file(dir.filePath(QStringLiteral("a.pdf")));
    file.open();
    file.write("new");
    file.commit();
    ::close(liveFd);
    // The dead file and the dead folder are gone; the locked one and the three with other names
    // remain beside the new target.
    QCOMPARE(
        entries(dir.path()),
        (QStringList{QStringLiteral(".b.pdf.0123456789ABCDEF.sitmp"), live, QStringLiteral("a.pdf"),
                     QStringLiteral("a.pdf.partial"), QStringLiteral("a.pdf.sitmp")}));
}

void tst_AtomicFile::writerByNameGetsAPrivateFolder()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("demo.db"));
    base::AtomicFile file(target);
    file.openForNamedWriter();
    const QString path = file.temporaryPath();
    // The last part of the name is the target's own; only the folder differs.
    QVERIFY(path.endsWith(QStringLiteral("/demo.db")));
    QVERIFY(path != target);
    {
        QFile byName(path);
        QVERIFY(byName.open(QIODevice::WriteOnly));
        byName.write("database");
        // A side file that the writer leaves behind must not reach the target's folder.
        QFile journal(path + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
    }
    // The file written by name is complete and closed, yet the target appears only with the
    // commit.
    QVERIFY(!QFile::exists(target));
    file.commit();
    QCOMPARE(contents(target), QByteArray("database"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("demo.db")});
}

void tst_AtomicFile::revertPutsThePreviousFileBack()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("demo.db"));
    {
        // Nothing was there before, so revert() has to remove the new file.
        base::AtomicFile file(target);
        file.setKeepPrevious(true);
        file.open();
        file.write("first");
        file.commit();
        file.revert();
    }
    QCOMPARE(contents(target), QByteArray("<absent>"));
    {
        // Sets up the file that the next two blocks replace.
        base::AtomicFile file(target);
        file.open();
        file.write("first");
        file.commit();
    }
    {
        // Now a file is replaced, and revert() has to bring "first" back in place of "second".
        base::AtomicFile file(target);
        file.setKeepPrevious(true);
        file.open();
        file.write("second");
        file.commit();
        QCOMPARE(contents(target), QByteArray("second"));
        file.revert();
    }
    QCOMPARE(contents(target), QByteArray("first"));
    {
        // Kept but not reverted: the new contents stay, and the listing below shows that the kept
        // file goes with the object.
        base::AtomicFile file(target);
        file.setKeepPrevious(true);
        file.open();
        file.write("third");
        file.commit();
    }
    QCOMPARE(contents(target), QByteArray("third"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("demo.db")});
}

void tst_AtomicFile::twoWritersOfOneTarget()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.pdf"));
    // Both are open at the same time, so the clean-up done by the second open() must leave the
    // first writer's temporary alone.
    base::AtomicFile first(target), second(target);
    first.open();
    second.open();
    first.write("first");
    second.write("second");
    second.commit();
    QCOMPARE(contents(target), QByteArray("second"));
    // The commits run in the opposite order to the opens, which shows that the last commit decides
    // and not the last open.
    first.commit();
    QCOMPARE(contents(target), QByteArray("first"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.pdf")});
}

void tst_AtomicFile::fullFileSystem_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("written through the descriptor") << false;
    QTest::newRow("written by name") << true;
}

void tst_AtomicFile::fullFileSystem()
{
    QFETCH(bool, named);
    // Without the mount there is no disk to fill, so the test is skipped and does not fail.
    SmallFileSystem fs(256);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.reason()));
    const QString target = fs.path() + QStringLiteral("/a.pdf");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // 1024 KB against a file system of 256 KB, so the data cannot fit.
    const QByteArray big(1024 * 1024, 'x');
    if (named) {
        // The writer by name meets the full disk itself; its file is then
        // dropped with the object.
        base::AtomicFile file(target);
        file.openForNamedWriter();
        QFile byName(file.temporaryPath());
        QVERIFY(byName.open(QIODevice::WriteOnly));
        // QFile buffers its output, so the lack of room may show as a short write or only at the
        // flush.
        QVERIFY(byName.write(big) != big.size() || !byName.flush());
    } else {
        try {
            // Made inside the try block, so unwinding has destroyed it, and its temporary, before
            // the handler runs.
            base::AtomicFile file(target);
            file.open();
            file.write(big);
            file.commit();
            QFAIL("a megabyte was written to 256 KB");
        } catch (const base::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("\"%1\"").arg(target)),
                     qPrintable(e.text()));
            QVERIFY2(e.message().contains(base::NativePath::systemError(ENOSPC)),
                     qPrintable(e.text()));
        }
    }
    // Holds for both rows: the old file is whole and nothing is left beside it.
    QCOMPARE(contents(target), QByteArray("old"));
    QCOMPARE(entries(fs.path()), QStringList{QStringLiteral("a.pdf")});
}

void tst_AtomicFile::readOnlyFolder()
{
    SmallFileSystem fs(256);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.reason()));
    const QString target = fs.path() + QStringLiteral("/a.pdf");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Comes after the old file is written. A read-only mount also stops root, which permission
    // bits on a folder would not.
    QVERIFY(fs.makeReadOnly());
    for (const bool named : {false, true}) {
        base::AtomicFile file(target);
        try {
            named ? file.openForNamedWriter() : file.open();
            QFAIL("a read-only folder was written to");
        } catch (const base::Error &e) {
            // The error must give the system's reason, EROFS, for both ways of opening.
            QVERIFY2(e.message().contains(base::NativePath::systemError(EROFS)),
                     qPrintable(e.text()));
        }
    }
    QCOMPARE(contents(target), QByteArray("old"));
}

void tst_AtomicFile::nameThatIsNotUtf8()
{
    QTemporaryDir dir;
    // As UTF-8, 0xF3 would start a sequence of four bytes, but the "r" after it does not continue
    // one, so decode() turns it into U+DCF3.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/relat\xF3rio.pdf";
    const QString target = base::NativePath::decode(raw);
    base::AtomicFile file(target);
    file.open();
    file.write("pdf");
    file.commit();
    struct stat st;
    // Looks the file up by the raw bytes and not through NativePath, so a name changed on the way
    // to the disk would not be found.
    QCOMPARE(::stat(raw.constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), qint64(3));
    // Nothing else beside it (listed as bytes: Qt's listing cannot name it).
    int count = 0;
    if (DIR *folder = ::opendir(QFile::encodeName(dir.path()).constData())) {
        // Names that start with a dot are not counted, which leaves out "." and "..".
        while (const dirent *entry = ::readdir(folder))
            count += entry->d_name[0] != '.';
        ::closedir(folder);
    }
    // The file is then unlinked by its raw name, since Qt's listing, as said above, cannot name
    // it.
    QCOMPARE(count, 1);
    ::unlink(raw.constData());
}

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"
