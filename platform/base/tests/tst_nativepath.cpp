/*
 * Checks that a file name made of arbitrary bytes can be held in a QString and turned back into
 * the same bytes. The tables feed decode() and encode() with valid and broken UTF-8, and
 * folderOf() and fileNameOf() with slash cases. The last test goes to the disk: it creates a file
 * through POSIX calls and reaches it through the decoded path.
 */
#include "base/nativepath.h"

#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

// Names from outside are bytes: every one survives the trip through QString.
class tst_NativePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesComeBackUnchanged_data();
    void bytesComeBackUnchanged();
    void readableNameReplacesStrayBytes();
    void foldersAndNames_data();
    void foldersAndNames();
    void opensAFileWhoseNameIsNotUtf8();
};

void tst_NativePath::bytesComeBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("validUtf8");

    QTest::newRow("ascii") << QByteArray("relatorio.pdf") << true;
    QTest::newRow("accented utf-8") << QByteArray("relat\xC3\xB3rio.pdf") << true;
    QTest::newRow("four-byte utf-8") << QByteArray("\xF0\x9F\x93\x84.pdf") << true;
    QTest::newRow("latin-1 byte") << QByteArray("relat\xF3rio.pdf") << false;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << false;
    QTest::newRow("truncated sequence at the end") << QByteArray("abc\xE2\x82") << false;
    // C0 AF is a two-byte spelling of '/', which UTF-8 forbids. The literal is split because \xAFb
    // would be read as one hex escape.
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF"
                                                  "b")
                                    << false;
    // These bytes would spell U+DC80, a lone surrogate, which UTF-8 may not encode.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xB2\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("every high byte") << [] {
        QByteArray all;
        // The counter is an int, because an unsigned char could never exceed 0xFF and the loop
        // would not end.
        for (int b = 0x80; b <= 0xFF; ++b)
            all += char(b);
        return all;
    }() << false;
}

void tst_NativePath::bytesComeBackUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, validUtf8);

    const QString decoded = base::NativePath::decode(bytes);
    QCOMPARE(base::NativePath::encode(decoded), bytes);
    // Valid UTF-8 decodes just as fromUtf8() does it. Anything else must differ, as fromUtf8()
    // puts U+FFFD in place of broken bytes and so loses them.
    if (validUtf8)
        QCOMPARE(decoded, QString::fromUtf8(bytes));
    else
        QVERIFY(decoded != QString::fromUtf8(bytes));
}

void tst_NativePath::readableNameReplacesStrayBytes()
{
    // F3 opens a sequence that the 'r' breaks off, so it alone is replaced; C3 A9 in the same name
    // is valid and stays é.
    const QString decoded = base::NativePath::decode("relat\xF3rio \xC3\xA9.pdf");
    QCOMPARE(base::NativePath::readable(decoded), QStringLiteral("relat\uFFFDrio é.pdf"));
    // This character takes two UTF-16 surrogates, which must not be mistaken for stray bytes.
    QCOMPARE(base::NativePath::readable(QStringLiteral("\U0001F4C4.pdf")),
             QStringLiteral("\U0001F4C4.pdf"));
}

void tst_NativePath::foldersAndNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    QTest::newRow("bare name") << QStringLiteral("a.pdf") << QStringLiteral(".")
                               << QStringLiteral("a.pdf");
    QTest::newRow("relative") << QStringLiteral("out/a.pdf") << QStringLiteral("out")
                              << QStringLiteral("a.pdf");
    QTest::newRow("in the root") << QStringLiteral("/a.pdf") << QStringLiteral("/")
                                 << QStringLiteral("a.pdf");
    QTest::newRow("doubled slash")
        << QStringLiteral("/tmp//a.pdf") << QStringLiteral("/tmp") << QStringLiteral("a.pdf");
    QTest::newRow("trailing slash") << QStringLiteral("out/") << QStringLiteral("out") << QString();
}

void tst_NativePath::foldersAndNames()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QCOMPARE(base::NativePath::folderOf(path), folder);
    QCOMPARE(base::NativePath::fileNameOf(path), name);
}

void tst_NativePath::opensAFileWhoseNameIsNotUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
    // Created with open() so that the byte E9 is passed on as it is; O_EXCL makes the call fail if
    // the name already exists.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "ok", 2), ssize_t(2));
    ::close(fd);

    const QString path = base::NativePath::decode(raw);
    QVERIFY(base::NativePath::exists(path));
    QVERIFY(!base::NativePath::isFolder(path));
    QCOMPARE(base::NativePath::readAll(path), QByteArray("ok"));
    // Qt's own encoding of the same text names another file.
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(tst_NativePath)
#include "tst_nativepath.moc"
