/*
 * Feeds raw settings bytes to ConnectionSettings::parse and checks the file and password that come
 * out, or the text of the base::Error that is thrown. Accepted and refused inputs are two data
 * tables of QByteArray rows, so line ends, NULs and bytes that are not UTF-8 reach the parser just
 * as written. The last test goes through a real file, save then load, which ties the writer to the
 * reader. The tests share no state beyond one constant path, so each can run alone.
 */
#include "base/error.h"
#include "base/nativepath.h"
#include "data/connectionsettings.h"
#include "i18n/langdispatcher.h"

#include <QTemporaryDir>
#include <QTest>

// The settings file's bytes as the reader takes them: what it reads, and what
// it refuses with the line it is on, never showing a value.
class tst_SettingsReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void writtenValuesReadBack();
};

namespace {

// Named as the source of the bytes. Relative file values are expected under its folder,
// /plant/config, and each refusal must quote it in double quotes.
const QString origin = QStringLiteral("/plant/config/sumario.ini");

} // namespace

void tst_SettingsReader::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    // Inside quotes ; and # are data, and a backslash takes the next character literally: "p\"w\\"
    // reads as p"w\.
    QTest::newRow("quoted value with escapes and a comment after it")
        << QByteArray("[database]\nfile=\"/a;b#c.db\" ; note\npassword=\"p\\\"w\\\\\"\n")
        << QStringLiteral("/a;b#c.db") << QStringLiteral("p\"w\\");
    QTest::newRow("Windows line ends and a byte-order mark")
        << QByteArray("\xef\xbb\xbf[database]\r\nfile=x.db\r\npassword=s\r\n")
        << QStringLiteral("/plant/config/x.db") << QStringLiteral("s");
    QTest::newRow("a relative path that Qt would take for a resource")
        << QByteArray("[database]\nfile=:/x.db\n") << QStringLiteral("/plant/config/:/x.db")
        << QString();
    QTest::newRow("section and key in any case, spaces around")
        << QByteArray("[ DataBase ]\n  FILE =  /d.db  \n") << QStringLiteral("/d.db") << QString();
    QTest::newRow("the last of a repeated key")
        << QByteArray("[database]\nfile=/1.db\nfile=/2.db\n") << QStringLiteral("/2.db")
        << QString();
    QTest::newRow("empty file: the defaults") << QByteArray() << QString() << QString();
    QTest::newRow("a path that is not UTF-8 keeps its bytes")
        << QByteArray("[database]\nfile=/d\xff\xe9.db\n")
        << base::NativePath::decode("/d\xff\xe9.db") << QString();
    // The backslash splits C3 A9, the two UTF-8 bytes of é, so escapes must be undone on the bytes
    // before the text is decoded.
    QTest::newRow("an escape between the bytes of one character")
        << QByteArray("[database]\nfile=\"/d\xc3\\\xa9.db\"\npassword=\"\xe2\x82\\\xac\"\n")
        << QStringLiteral("/d\u00e9.db") << QStringLiteral("\u20ac");
}

void tst_SettingsReader::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, file);
    QFETCH(QString, password);
    const ConnectionSettings s = ConnectionSettings::parse(bytes, origin);
    QCOMPARE(s.file, file);
    QCOMPARE(s.password, password);
}

void tst_SettingsReader::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    // The length is explicit because a QByteArray made from a plain literal ends at the first NUL:
    // 11 + 10 + 1 + 7 + 1 = 30 bytes.
    QTest::newRow("a NUL inside a path") << QByteArray("[database]\nfile=/a.db\0SEGREDO\n", 30)
                                         << QStringLiteral("line 2: holds a control character");
    QTest::newRow("a carriage return inside a value")
        << QByteArray("[database]\npassword=SEGREDO\rX\n")
        << QStringLiteral("line 2: holds a control character");
    QTest::newRow("a newline inside a quoted password")
        << QByteArray("[database]\n\npassword=\"SEGREDO\nSEGREDO\"\n")
        << QStringLiteral("line 3: the quoted value has no closing quote");
    QTest::newRow("text after a quoted value")
        << QByteArray("[database]\npassword=\"SEGREDO\" SEGREDO\n")
        << QStringLiteral("line 2: there is text after the quoted value");
    QTest::newRow("a section without its bracket")
        << QByteArray("[database\n") << QStringLiteral("line 1: the section has no closing");
    QTest::newRow("a line that is no setting")
        << QByteArray("[database]\nSEGREDO\n")
        << QStringLiteral("line 2: is neither a setting (key=value) nor a section");
    QTest::newRow("a setting without a key")
        << QByteArray("=SEGREDO\n") << QStringLiteral("line 1: is neither");
}

void tst_SettingsReader::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    i18n::LangDispatcher english;
    // The expected fragments are English, so the language is set before parse runs.
    english.setActiveLanguage(3);
    try {
        ConnectionSettings::parse(bytes, origin);
        // Reached only when parse returned without throwing.
        QFAIL("the bytes must be refused");
    } catch (const base::Error &e) {
        QVERIFY2(e.message().contains(QLatin1Char('"') + origin + QLatin1Char('"')),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(said), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QStringLiteral("SEGREDO")), qPrintable(e.message()));
    }
}

// Whatever the writer is given comes back from its file as it was.
void tst_SettingsReader::writtenValuesReadBack()
{
    QTemporaryDir dir;
    ConnectionSettings s;
    // The values hold what the format itself uses: quotes, ; and #, a backslash, outer spaces, =
    // and brackets. The last sign of the password needs a surrogate pair.
    s.file = QStringLiteral("/dados/frigorífico/\"a\" b;c#d\\.db");
    s.password = QStringLiteral("  sp\taced €𝄞 ");
    s.userName = QStringLiteral("=[x]");
    s.locale = QStringLiteral("pt_BR");
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    s.save(path);
    const ConnectionSettings back = ConnectionSettings::load(path);
    QCOMPARE(back.file, s.file);
    QCOMPARE(back.password, s.password);
    QCOMPARE(back.userName, s.userName);
    QCOMPARE(back.locale, s.locale);
}

QTEST_GUILESS_MAIN(tst_SettingsReader)
#include "tst_settingsreader.moc"
