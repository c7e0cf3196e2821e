/*
 * Tests the printing of doubles with a fixed number of decimals. Each row of fixed_data() gives a
 * value, a number of places and the exact text, and fixed() compares them. The rows cover ties,
 * carries, signs, extreme sizes and values that are not finite.
 */
#include "numeric/doubletext.h"

#include <QTest>

#include <limits>

using numeric::DoubleText;

class tst_DoubleText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixed_data();
    void fixed();
};

void tst_DoubleText::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("expected");

    QTest::newRow("padded with zeros") << 1234.5 << 2 << "1234.50";
    QTest::newRow("whole number") << 42.0 << 0 << "42";
    QTest::newRow("half rounds away from zero") << 2.5 << 0 << "3";
    QTest::newRow("negative half rounds away from zero") << -2.5 << 0 << "-3";
    QTest::newRow("half below one") << 0.5 << 0 << "1";
    // The nearest double lies slightly below 1.005, but rounding looks at the shortest digits,
    // where the third decimal is a 5.
    QTest::newRow("binary-inexact half as written") << 1.005 << 2 << "1.01";
    QTest::newRow("binary-inexact half, negative") << -2.675 << 2 << "-2.68";
    QTest::newRow("just below a half stays") << 1.00499 << 2 << "1.00";
    QTest::newRow("exact binary half") << 0.125 << 2 << "0.13";
    QTest::newRow("half beyond 2^52") << 1e15 + 0.5 << 0 << "1000000000000001";
    // The carry runs through every 9 into the spare zero kept in front: 099999 becomes 100000.
    QTest::newRow("carry into a new digit") << 999.995 << 2 << "1000.00";
    QTest::newRow("carry from the decimals to the integer") << 9.96 << 1 << "10.0";
    // The minus sign depends on the rounded digits, which are all zero here.
    QTest::newRow("negative rounding to zero has no sign") << -0.0049 << 2 << "0.00";
    QTest::newRow("negative zero") << -0.0 << 1 << "0.0";
    QTest::newRow("negative places are none") << 7.5 << -3 << "8";
    QTest::newRow("tiny value") << 1e-300 << 3 << "0.000";
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << 0 << "0";
    QTest::newRow("huge value written out") << 1e20 << 1 << "100000000000000000000.0";
    QTest::newRow("large value as the decimal it stands for")
        << 1e23 << 0 << "100000000000000000000000";
    // The literal has 17 digits, but 16 are enough to read back the same double. Exponent 95 means
    // 96 integer digits, hence 80 zeros.
    QTest::newRow("beyond 2^53 with its shortest digits")
        << -9.5912638049965555e+95 << 1
        << QStringLiteral("-9591263804996556") + QString(80, u'0') + QStringLiteral(".0");
    QTest::newRow("many decimals keep the shortest form") << 0.1 << 20 << "0.10000000000000000000";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2 << "";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 2 << "";
}

void tst_DoubleText::fixed()
{
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(DoubleText::fixed(value, places)), expected);
}

// The code under test needs no application object, so none is created.
QTEST_APPLESS_MAIN(tst_DoubleText)
#include "tst_doubletext.moc"
