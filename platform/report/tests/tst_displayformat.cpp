/*
 * Checks the text that DisplayFormat makes of numbers, dates and plain values, mostly through
 * tables whose rows give a value, a format and the text expected. Qt Test fills a table through
 * the function ending in _data, then runs the function of the same name once per row.
 * initTestCase() comes first and applies the pt_BR settings, on which the expected commas, points
 * and slashes depend; only otherSeparators() passes settings of its own. The last test asks for
 * many formats in turn and checks that the answers stay the same.
 */
#include "report/displayformat.h"
#include "tests/support/timezonescope.h"

#include <QTest>

using report::DisplayFormat;
using report::RegionalSettings;

// The class is declared in a .cpp file with Q_OBJECT, so the .moc include at the end of the file
// is needed for it to link.
class TestDisplayFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void regionalSettingsFollowTheLocaleSetting();
    void numbers_data();
    void numbers();
    void datesAndTimes_data();
    void datesAndTimes();
    void plainValues_data();
    void plainValues();
    void otherSeparators();
    void manyFormatsInTurn();
};

void TestDisplayFormat::initTestCase()
{
    // Without this the tables would follow the locale of the machine, and "1.234,50" would fail
    // wherever the decimal separator is a point.
    RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void TestDisplayFormat::regionalSettingsFollowTheLocaleSetting()
{
    // Checked apart from the formatter, so that wrong settings show up here and not only as many
    // failing rows in the tables.
    const RegionalSettings &settings = RegionalSettings::current();
    QCOMPARE(settings.decimalSeparator(), QStringLiteral(","));
    QCOMPARE(settings.thousandSeparator(), QStringLiteral("."));
    QCOMPARE(settings.dateSeparator(), QStringLiteral("/"));
    QCOMPARE(settings.shortDateFormat(), QStringLiteral("dd/mm/yyyy"));
}

void TestDisplayFormat::numbers_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // The section before the semicolon is for positive numbers, the one after it for negative
    // numbers, which writes its own minus sign.
    const QString whole = QStringLiteral("#,0;-#,0");
    const QString two = QStringLiteral("#,0.00;-#,0.00");
    const QString three = QStringLiteral("#,0.000;-#,0.000");
    const QString twoOneSection = QStringLiteral("#,0.00");

    QTest::newRow("whole number with grouping") << QVariant(1234567) << whole << "1.234.567";
    QTest::newRow("whole number rounds half up") << QVariant(2.5) << whole << "3";
    QTest::newRow("whole number negative") << QVariant(-1234.4) << whole << "-1.234";
    QTest::newRow("negative half rounds away from zero") << QVariant(-2.5) << whole << "-3";
    QTest::newRow("zero") << QVariant(0) << whole << "0";
    // The sign follows the rounded number: -0.4 becomes 0 and must not print as "-0", although the
    // negative section holds a minus.
    QTest::newRow("small negative rounding to zero has no sign") << QVariant(-0.4) << whole << "0";
    QTest::newRow("two decimals") << QVariant(1234.5) << two << "1.234,50";
    QTest::newRow("two decimals below one") << QVariant(0.05) << two << "0,05";
    QTest::newRow("two decimals negative") << QVariant(-1234.567) << two << "-1.234,57";
    // The double nearest to 2.675 lies slightly below it, so rounding the stored binary value
    // would give 2,67. The expected 2,68 needs rounding on the decimal digits 2.675.
    QTest::newRow("half rounds as written, not as stored") << QVariant(2.675) << two << "2,68";
    QTest::newRow("one cent half") << QVariant(1.005) << two << "1,01";
    // Rounding up runs through all the nines and adds a digit, so grouping has to be done on the
    // rounded 1000000.00 and not on 999999.
    QTest::newRow("carry into a new digit") << QVariant(999999.995) << two << "1.000.000,00";
    QTest::newRow("negative cents rounding to zero") << QVariant(-0.001) << two << "0,00";
    QTest::newRow("three decimals") << QVariant(12345.6789) << three << "12.345,679";
    // A half rounds away from zero, so a last digit of 1 remains and the minus stays, unlike
    // -0.001 at two decimals above.
    QTest::newRow("three decimals negative") << QVariant(-0.0005) << three << "-0,001";
    // With a single section there is no minus in the format, so the formatter has to add it.
    QTest::newRow("one section negative gets a minus")
        << QVariant(-1234.5) << twoOneSection << "-1.234,50";
    QTest::newRow("one section positive") << QVariant(12.3) << twoOneSection << "12,30";
    QTest::newRow("large value") << QVariant(123456789012.0) << two << "123.456.789.012,00";
    QTest::newRow("number held as text") << QVariant(QStringLiteral("1234.5")) << two << "1.234,50";
    QTest::newRow("literal prefix")
        << QVariant(1234) << QStringLiteral("Total:,0") << "Total:1.234";
    QTest::newRow("zero section") << QVariant(0.0) << QStringLiteral("#,0;-#,0;zero") << "zero";
    QTest::newRow("optional decimals") << QVariant(1.5) << QStringLiteral("0.##") << "1,5";
    QTest::newRow("no grouping") << QVariant(12345.5) << QStringLiteral("0.0") << "12345,5";
    QTest::newRow("null shows nothing") << QVariant() << two << "";
    QTest::newRow("huge value written out")
        << QVariant(1e20) << two << "100.000.000.000.000.000.000,00";
    QTest::newRow("tiny value") << QVariant(1e-10) << two << "0,00";
    QTest::newRow("tiny value rounding up") << QVariant(0.0095) << two << "0,01";
    // 0.125 is exact in binary and so a true tie: rounding halves to the even digit would give
    // 0,12.
    QTest::newRow("exact binary half") << QVariant(0.125) << two << "0,13";
    // The comma is the decimal separator here: the result is ten with three decimals, not ten
    // thousand.
    QTest::newRow("nines carry through the point") << QVariant(9.9995) << three << "10,000";
    QTest::newRow("integer digits padded with zeros")
        << QVariant(5) << QStringLiteral("000") << "005";
    // The format asks for seven integer digits, so 5 becomes 0000005 and is then grouped from the
    // right as 0.000.005; the decimal part .25 rounds up to 3.
    QTest::newRow("padded zeros grouped too")
        << QVariant(5.25) << QStringLiteral("0,000000.0") << "0.000.005,3";
    QTest::newRow("carry adds a group") << QVariant(999.9996) << three << "1.000,000";
    // No double equals 1e23 exactly; the nearest is slightly smaller. Printing its exact value
    // would give a row of nines.
    QTest::newRow("large value as the decimal it stands for")
        << QVariant(1e23) << whole << "100.000.000.000.000.000.000.000";
    // The value is 2 to the power of 70. The shortest decimal that reads back as the same double
    // has 17 digits, and zeros fill the places after them, so the exact ending 303424 is not
    // shown.
    QTest::newRow("power of two beyond 2^53 as its shortest decimal")
        << QVariant(1180591620717411303424.0) << QStringLiteral("0") << "1180591620717411300000";
    QTest::newRow("quoted text is copied without its quotes")
        << QVariant(1234.5) << QStringLiteral("#,0.00 \"kg\"") << "1.234,50 kg";
    // Only the 0 outside the quotes is a placeholder and takes the 7; the one inside is copied.
    QTest::newRow("quoted digits are text")
        << QVariant(7) << QStringLiteral("'No. 0' 0") << "No. 0 7";
    // Splitting at the quoted semicolon would cut this format into three sections instead of two,
    // so a positive and a negative value are both tried.
    QTest::newRow("semicolon in quotes does not split, positive")
        << QVariant(5) << QStringLiteral("0\" a;b\";(0)") << "5 a;b";
    QTest::newRow("semicolon in quotes does not split, negative")
        << QVariant(-5) << QStringLiteral("0\" a;b\";(0)") << "(5)";
    // The negative section is there but empty, so the value falls back to the first section and
    // gets a minus, as with one section.
    QTest::newRow("empty negative section stands for the positive one")
        << QVariant(-1234.5) << QStringLiteral("#,0.00;") << "-1.234,50";
    QTest::newRow("empty zero section stands for the positive one")
        << QVariant(0.0) << QStringLiteral("#,0.00;-#,0.00;") << "0,00";
    QTest::newRow("zero section with placeholders")
        << QVariant(0) << QStringLiteral("#,0;-#,0;0.0") << "0,0";
    // The zero section is chosen after rounding: -0.001 is negative, but it rounds to 0 under
    // "#,0".
    QTest::newRow("zero section quoted")
        << QVariant(-0.001) << QStringLiteral("#,0;-#,0;'nada'") << "nada";
    // A "#" prints nothing for an integer part of zero, so no 0 stands before the comma, and the
    // brackets take the place of the minus.
    QTest::newRow("only decimals below one")
        << QVariant(-0.25) << QStringLiteral("#.00;(#.00)") << "(,25)";
}

void TestDisplayFormat::numbers()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::format(value, format), expected);
}

void TestDisplayFormat::datesAndTimes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // Day, month, hour, minute and second are all different and below ten, so a mixed-up field or
    // a missing leading zero shows in the text.
    const QDateTime moment(QDate(2024, 3, 7), QTime(9, 5, 4));
    QTest::newRow("date") << QVariant(moment) << QStringLiteral("dd/mm/yyyy") << "07/03/2024";
    QTest::newRow("date value without time")
        << QVariant(QDate(2023, 12, 31)) << QStringLiteral("dd/mm/yyyy") << "31/12/2023";
    QTest::newRow("mm after hh is minutes")
        << QVariant(moment) << QStringLiteral("dd/mm/yyyy hh:mm") << "07/03/2024 09:05";
    QTest::newRow("nn is minutes") << QVariant(moment) << QStringLiteral("hh:nn:ss") << "09:05:04";
    QTest::newRow("short forms") << QVariant(moment) << QStringLiteral("d/m/yy") << "7/3/24";
    QTest::newRow("quoted text is copied")
        << QVariant(moment) << QStringLiteral("\"dia\" dd") << "dia 07";
    // This variant has a type but no value, a different case from the untyped QVariant() in the
    // numbers table.
    QTest::newRow("null date") << QVariant(QMetaType(QMetaType::QDateTime))
                               << QStringLiteral("dd/mm/yyyy") << "";
    // São Paulo's clocks skipped that midnight; a date value has no zone.
    QTest::newRow("date value on a day summer time began")
        << QVariant(QDate(2018, 11, 4)) << QStringLiteral("dd/mm/yyyy hh:nn") << "04/11/2018 00:00";
}

void TestDisplayFormat::datesAndTimes()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // Held in a named variable so that it lasts until the comparison is done; an unnamed temporary
    // would be gone before it.
    const TimeZoneScope inZone("America/Sao_Paulo");
    QCOMPARE(DisplayFormat::format(value, format), expected);
}

void TestDisplayFormat::plainValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << QVariant(QStringLiteral("Alcatra")) << "Alcatra";
    QTest::newRow("whole number held as double") << QVariant(4711.0) << "4711";
    QTest::newRow("fraction uses the decimal separator") << QVariant(12.25) << "12,25";
    QTest::newRow("integer") << QVariant(qint64(42)) << "42";
    QTest::newRow("date uses the short date format") << QVariant(QDate(2024, 1, 2)) << "02/01/2024";
    // This row and the next hold the same type and date and differ only in the time: at 00:00 the
    // time is left out, at 13:04:05 it follows the date.
    QTest::newRow("date-time at midnight shows the date only")
        << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))) << "02/01/2024";
    QTest::newRow("date-time with a time")
        << QVariant(QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5))) << "02/01/2024 13:04:05";
    QTest::newRow("null") << QVariant() << "";
}

void TestDisplayFormat::plainValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // The empty format makes the formatter choose the form from the type of the value.
    QCOMPARE(DisplayFormat::format(value, QString()), expected);
}

void TestDisplayFormat::otherSeparators()
{
    const RegionalSettings us =
        RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(DisplayFormat::format(-1234.5, QStringLiteral("#,0.00;-#,0.00"), us),
             QStringLiteral("-1,234.50"));
    // Changes a copy in the date separator alone. The "/" in the format stands for that separator,
    // so the same format now gives dashes.
    RegionalSettings dashed = us;
    dashed.setDateSeparator(QStringLiteral("-"));
    QCOMPARE(DisplayFormat::format(QDate(2024, 3, 7), QStringLiteral("dd/mm/yyyy"), dashed),
             QStringLiteral("07-03-2024"));
}

void TestDisplayFormat::manyFormatsInTurn()
{
    // More formats than are kept parsed, each asked again after the others:
    // a format read from an earlier call never leaks into another.
    QStringList formats;
    // Each pass adds two formats, so index 2 * decimals holds the grouped one and the index after
    // it the one with brackets: 20 formats in all.
    for (int decimals = 0; decimals < 10; ++decimals) {
        const QString digits =
            decimals ? QStringLiteral(".") + QString(decimals, QLatin1Char('0')) : QString();
        formats.append(QStringLiteral("#,0") + digits);
        formats.append(QStringLiteral("0") + digits + QStringLiteral(";(0") + digits +
                       QStringLiteral(")"));
    }
    // Joins a positive and a negative result, so that both sections of a format are covered by one
    // comparison.
    auto both = [](const QString &format) {
        return DisplayFormat::format(1234.5678, format) + QLatin1Char('|') +
               DisplayFormat::format(-1, format);
    };
    QStringList first;
    for (const QString &format : std::as_const(formats))
        first.append(both(format));
    for (int round = 0; round < 3; ++round) {
        // Goes backwards, so the formats asked for most recently come first and those asked for
        // longest ago come last.
        for (qsizetype i = formats.size() - 1; i >= 0; --i)
            QCOMPARE(both(formats.at(i)), first.at(i));
    }
    // The loop above only compares results with each other and would pass if all were wrong in the
    // same way; these three fix the actual text. Index 3 is one decimal with brackets: 1234.5678
    // gives 1234,6 and -1 gives (1,0).
    QCOMPARE(first.at(0), QStringLiteral("1.235|-1"));
    QCOMPARE(first.at(3), QStringLiteral("1234,6|(1,0)"));
    QCOMPARE(first.at(19), QStringLiteral("1234,567800000|(1,000000000)"));
}

// Runs with a QCoreApplication, without a GUI, so tests added here cannot use fonts or painting.
QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
