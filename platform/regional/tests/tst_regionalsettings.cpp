/*
 * Checks the order in which a locale is chosen and how dates without a format of their own are
 * written in it. Each data row calls apply(), which replaces the shared settings and Qt's default
 * locale, so a row does not depend on the settings an earlier one left. The environment variable
 * is the exception: apply() reads it but does not reset it, so it has to be cleared between rows.
 */
#include "regional/datetimetext.h"
#include "regional/regionalsettings.h"

#include <QTest>

using regional::DateTimeText;
using regional::RegionalSettings;

// Which regional settings a program runs with, and dates as text in them.
class tst_RegionalSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void oneDecision_data();
    void oneDecision();
    void datesWithoutAFormatOfTheirOwn_data();
    void datesWithoutAFormatOfTheirOwn();
};

void tst_RegionalSettings::cleanup()
{
    // Runs after each data row, so a locale set by one row cannot decide the next.
    qunsetenv("SUMARIO_LOCALE");
}

void tst_RegionalSettings::oneDecision_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("decimal");
    // en_US would give a point as the decimal separator, so the comma shows that the configured
    // name won.
    QTest::newRow("the settings file before the environment")
        << QStringLiteral("pt_BR") << QByteArray("en_US") << QStringLiteral("pt_BR")
        << QStringLiteral(",");
    QTest::newRow("the environment when the settings file names none")
        << QString() << QByteArray("de_DE") << QStringLiteral("de_DE") << QStringLiteral(",");
    // The expected values are read at run time, as they differ between machines.
    QTest::newRow("the system when neither names one")
        << QString() << QByteArray() << QLocale::system().name()
        << QLocale::system().decimalPoint();
}

void tst_RegionalSettings::oneDecision()
{
    QFETCH(QString, configured);
    QFETCH(QByteArray, environment);
    QFETCH(QString, locale);
    QFETCH(QString, decimal);
    if (!environment.isEmpty())
        qputenv("SUMARIO_LOCALE", environment);
    RegionalSettings::apply(configured);
    const RegionalSettings &settings = RegionalSettings::current();
    QCOMPARE(settings.locale().name(), locale);
    QCOMPARE(settings.decimalSeparator(), decimal);
    QCOMPARE(settings.shortDateFormat(), QStringLiteral("dd/mm/yyyy"));
    // Widgets read and show numbers in the same locale.
    QCOMPARE(QLocale().name(), locale);
}

void tst_RegionalSettings::datesWithoutAFormatOfTheirOwn_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // The C locale's own short format would write "15 Dec 2026".
    QTest::newRow("C locale, a day")
        << QStringLiteral("C") << QTime(0, 0) << QStringLiteral("15/12/2026");
    // The day comes first although US English puts the month first: the order is the library's,
    // and only the separators are the locale's.
    QTest::newRow("US English, a day")
        << QStringLiteral("en_US") << QTime(0, 0) << QStringLiteral("15/12/2026");
    QTest::newRow("Brazil, with the time")
        << QStringLiteral("pt_BR") << QTime(7, 5, 9) << QStringLiteral("15/12/2026 07:05:09");
    QTest::newRow("German separators")
        << QStringLiteral("de_DE") << QTime(0, 0) << QStringLiteral("15.12.2026");
}

void tst_RegionalSettings::datesWithoutAFormatOfTheirOwn()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    RegionalSettings::apply(locale);
    QCOMPARE(DateTimeText::plain(QDate(2026, 12, 15), time), expected);
    // The same format given outright must give the same date. The first ten characters of the
    // expected text are the date without its time.
    QCOMPARE(DateTimeText::format(QDate(2026, 12, 15), time, QStringLiteral("dd/mm/yyyy")),
             expected.left(10));
}

QTEST_GUILESS_MAIN(tst_RegionalSettings)
#include "tst_regionalsettings.moc"
