#include "numeric/decimal.h"

#include <QRandomGenerator>
#include <QTest>

#include <charconv>

using numeric::Decimal;

namespace {

Decimal number(const char *text)
{
    const std::optional<Decimal> parsed = Decimal::parse(text);
    if (!parsed)
        qFatal("bad test number %s", text);
    return *parsed;
}

// Gives an empty result a text that no number produces, so one string column can expect either a
// value or a refusal.
QString show(const std::optional<Decimal> &value)
{
    return value ? QString::fromStdString(value->toString()) : QStringLiteral("<none>");
}

} // namespace

// Qt Test finds the tests through the private slots and takes a slot ending in _data as the table
// of its namesake. The column names there must match the QFETCH names, and the values of a row
// must follow the order and types of the columns.
class tst_Decimal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void arithmetic_data();
    void arithmetic();
    void rounding_data();
    void rounding();
    void doublesStandForTheirShortestDecimal();
    void shortestFormAgreesWithTheStandardLibrary();
};

void tst_Decimal::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("18.292") << QStringLiteral("18.292");
    // Spaces, a sign and a missing integer digit in one text; the output gets its leading zero
    // back.
    QTest::newRow("no leading digit") << QStringLiteral(" -.5 ") << QStringLiteral("-0.5");
    QTest::newRow("zeros inside") << QStringLiteral("100.005") << QStringLiteral("100.005");
    QTest::newRow("trailing zeros go") << QStringLiteral("1200.500") << QStringLiteral("1200.5");
    QTest::newRow("scientific") << QStringLiteral("1.5e-3") << QStringLiteral("0.0015");
    // The longest coefficient that fits. The next row has one digit more, none of them a trailing
    // zero, and must be refused rather than rounded.
    QTest::newRow("38 digits") << QStringLiteral("12345678901234567890123456789012345678")
                               << QStringLiteral("12345678901234567890123456789012345678");
    QTest::newRow("39 digits") << QStringLiteral("123456789012345678901234567890123456789")
                               << QStringLiteral("<none>");
    QTest::newRow("not a number") << QStringLiteral("12a") << QStringLiteral("<none>");
    QTest::newRow("sign alone") << QStringLiteral("-") << QStringLiteral("<none>");
}

void tst_Decimal::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(show(Decimal::parse(text.toStdString())), expected);
}

void tst_Decimal::arithmetic_data()
{
    QTest::addColumn<QString>("a");
    // '%' stands for remainder(), since the class has no operator for it.
    QTest::addColumn<char>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sum of weights")
        << QStringLiteral("108.307") << '+' << QStringLiteral("0.018") << QStringLiteral("108.325");
    QTest::newRow("difference to zero")
        << QStringLiteral("0.3") << '-' << QStringLiteral("0.3") << QStringLiteral("0");
    QTest::newRow("negative difference")
        << QStringLiteral("17.753") << '-' << QStringLiteral("18.24") << QStringLiteral("-0.487");
    QTest::newRow("product of weight and price")
        << QStringLiteral("18.245") << '*' << QStringLiteral("12.34") << QStringLiteral("225.1433");
    QTest::newRow("product of negatives")
        << QStringLiteral("-0.5") << '*' << QStringLiteral("-0.5") << QStringLiteral("0.25");
    QTest::newRow("quotient that ends")
        << QStringLiteral("10") << '/' << QStringLiteral("4") << QStringLiteral("2.5");
    // The zero before the point is not significant, so all 36 digits stand after it, and the last
    // 6 is rounded up to 7.
    QTest::newRow("quotient rounded to 36 digits")
        << QStringLiteral("2") << '/' << QStringLiteral("3")
        << QStringLiteral("0.666666666666666666666666666666666667");
    QTest::newRow("negative quotient")
        << QStringLiteral("-7") << '/' << QStringLiteral("2") << QStringLiteral("-3.5");
    QTest::newRow("division by zero")
        << QStringLiteral("1") << '/' << QStringLiteral("0") << QStringLiteral("<none>");
    // -7 / 3 truncates to -2, and -7 - 3 * -2 leaves -1; rounding the quotient down to -3 would
    // give 2.
    QTest::newRow("remainder takes the dividend's sign")
        << QStringLiteral("-7") << '%' << QStringLiteral("3") << QStringLiteral("-1");
    // 7.5 / 2 truncates to 3, and 7.5 - 6 leaves 1.5.
    QTest::newRow("remainder of decimals")
        << QStringLiteral("7.5") << '%' << QStringLiteral("2") << QStringLiteral("1.5");
    QTest::newRow("remainder by zero is the dividend")
        << QStringLiteral("7") << '%' << QStringLiteral("0") << QStringLiteral("7");
    // The sum is 39 digits long and ends in 8, so no trailing zero can move into the exponent to
    // make it fit.
    QTest::newRow("sum of two 38-digit numbers")
        << QStringLiteral("99999999999999999999999999999999999999") << '+'
        << QStringLiteral("99999999999999999999999999999999999999") << QStringLiteral("<none>");
    // The limit counts digits of the coefficient, not of the written number: 10^38 is coefficient
    // 1 with exponent 38.
    QTest::newRow("sum that carries into a 39th digit of zeros")
        << QStringLiteral("99999999999999999999999999999999999999") << '+' << QStringLiteral("1")
        << QStringLiteral("1") + QString(38, u'0');
    // Both operands are short, but their exact sum spans 41 digits, from 10^20 down to 10^-20.
    QTest::newRow("sum beyond 38 digits")
        << QStringLiteral("1e20") << '+' << QStringLiteral("1e-20") << QStringLiteral("<none>");
    // Each coefficient has 21 digits and ends in 1, so the product has 41 digits, also ends in 1
    // and cannot be shortened.
    QTest::newRow("product beyond 38 digits")
        << QStringLiteral("12345678901234567890.1") << '*'
        << QStringLiteral("12345678901234567890.1") << QStringLiteral("<none>");
    // The coefficients multiply to 1 and the exponents add up to 40; toString() writes all the
    // zeros out.
    QTest::newRow("large exponents stay exact")
        << QStringLiteral("1e20") << '*' << QStringLiteral("1e20")
        << QStringLiteral("1") + QString(40, u'0');
}

void tst_Decimal::arithmetic()
{
    QFETCH(QString, a);
    QFETCH(char, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    // The temporary byte array lives until the end of the statement, so the pointer stays valid
    // while number() parses it.
    const Decimal x = number(a.toLatin1().constData());
    const Decimal y = number(b.toLatin1().constData());
    std::optional<Decimal> result;
    switch (op) {
    case '+':
        result = x + y;
        break;
    case '-':
        result = x - y;
        break;
    case '*':
        result = x * y;
        break;
    case '/':
        result = x / y;
        break;
    // Serves '%', but any other letter without a case lands here too, so a new operator in the
    // table needs its own case.
    default:
        result = x.remainder(y);
    }
    QCOMPARE(show(result), expected);
}

// Each row holds one value with both its rounded and its truncated form, so the two can be
// compared at the same place.
void tst_Decimal::rounding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("rounded");
    QTest::addColumn<QString>("truncated");
    QTest::newRow("half up") << QStringLiteral("2.5") << 0 << QStringLiteral("3")
                             << QStringLiteral("2");
    QTest::newRow("half away from zero when negative")
        << QStringLiteral("-2.5") << 0 << QStringLiteral("-3") << QStringLiteral("-2");
    // The operand is parsed from text, so the tie is exact: 100.5 hundredths round to 101 and
    // truncate to 100, which prints as "1" without trailing zeros.
    QTest::newRow("half in the decimals as written")
        << QStringLiteral("1.005") << 2 << QStringLiteral("1.01") << QStringLiteral("1");
    QTest::newRow("six places") << QStringLiteral("2.34567851") << 6 << QStringLiteral("2.345679")
                                << QStringLiteral("2.345678");
    QTest::newRow("fewer decimals than asked")
        << QStringLiteral("1.5") << 6 << QStringLiteral("1.5") << QStringLiteral("1.5");
    // 1250 is 12.5 hundreds, a tie that goes up to 13 hundreds or is cut to 12.
    QTest::newRow("to hundreds") << QStringLiteral("1250") << -2 << QStringLiteral("1300")
                                 << QStringLiteral("1200");
    // 9999.5 hundredths round to 10000, one digit longer than before, and the trailing zeros then
    // go.
    QTest::newRow("carry into a new digit")
        << QStringLiteral("99.995") << 2 << QStringLiteral("100") << QStringLiteral("99.99");
    // Every digit lies beyond the second decimal, so nothing is left and the result prints as a
    // plain zero.
    QTest::newRow("far below the place")
        << QStringLiteral("0.0000004") << 2 << QStringLiteral("0") << QStringLiteral("0");
}

void tst_Decimal::rounding()
{
    QFETCH(QString, value);
    QFETCH(int, places);
    QFETCH(QString, rounded);
    QFETCH(QString, truncated);
    const Decimal x = number(value.toLatin1().constData());
    QCOMPARE(show(x.rounded(places)), rounded);
    QCOMPARE(show(x.truncated(places)), truncated);
}

void tst_Decimal::doublesStandForTheirShortestDecimal()
{
    // Binary floating point gives 108.32499999999999 for this sum.
    const double weights[] = {18.292, 18.095, 17.753, 17.758, 18.187, 18.240};
    // A default-constructed Decimal is zero, the start value the sum needs.
    Decimal sum;
    // Both optionals may be dereferenced here: the weights are finite, and with three decimals at
    // most the sums stay far below 38 digits.
    for (const double weight : weights)
        sum = *(sum + *Decimal::fromDouble(weight));
    QCOMPARE(QString::fromStdString(sum.toString()), QStringLiteral("108.325"));
    QCOMPARE(sum.toDouble(), 108.325);
    // The double sum is not the one nearest to 0.3, so its shortest form needs 17 digits and must
    // not be tidied to 0.3.
    QCOMPARE(QString::fromStdString(Decimal::fromDouble(0.1 + 0.2)->toString()),
             QStringLiteral("0.30000000000000004"));
    // Large whole numbers too: their shortest digits, not the binary expansion.
    QCOMPARE(QString::fromStdString(Decimal::fromDouble(1.2345678901234567e19)->toString()),
             QStringLiteral("12345678901234567000"));
    QCOMPARE(QString::fromStdString(Decimal::fromDouble(1e23)->toString()),
             QStringLiteral("100000000000000000000000"));
    QVERIFY(!Decimal::fromDouble(std::numeric_limits<double>::infinity()));
    // The coefficient is an integer and has no negative zero, so the sign is lost.
    QVERIFY(Decimal::fromDouble(-0.0)->isZero());
    QVERIFY(Decimal::fromInteger(-42).isInt64());
    // Trailing zeros sit in the exponent (3 times 10^15), so the integer has to be built back from
    // both parts.
    QCOMPARE(Decimal::fromDouble(3e15)->toInt64(), qint64(3000000000000000));
    QVERIFY(!Decimal::fromDouble(0.5)->isInt64());
    // Beyond 2^53 or 10^22 the conversion reads the decimal text.
    QCOMPARE(number("12345678901234567890.5").toDouble(), 12345678901234567890.5);
    QCOMPARE(number("1.5e-30").toDouble(), 1.5e-30);
}

// The quick ways of reading a double must give the decimal of its shortest
// round-trip digits, as std::to_chars writes them in scientific notation.
void tst_Decimal::shortestFormAgreesWithTheStandardLibrary()
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    QRandomGenerator random(20261215);
    const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e12};
    for (int i = 0; i < 200000; ++i) {
        const double scale = powers[random.bounded(int(std::size(powers)))];
        // Dividing a whole number by a power of ten gives values with few decimals, like stored
        // figures. Odd rounds stay below 2^40; even rounds go up to 2^56, beyond the 2^53 up to
        // which a double holds every integer.
        double value = double(random.bounded(quint64(1) << (i % 2 ? 40 : 56))) / scale;
        if (i % 3 == 0)
            value = -value;
        // Replaces the value after the sign was set, so these rounds are not negative;
        // generateDouble() lies in [0, 1).
        if (i % 7 == 0)
            value = random.generateDouble() * scale; // full 17 digits
        char text[64];
        const auto written =
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
        // std::to_chars writes no terminating zero, so the length has to come from the end
        // pointer.
        const std::string reference =
            Decimal::parse(std::string_view(text, std::size_t(written.ptr - text)))->toString();
        const std::string quick = Decimal::fromDouble(value)->toString();
        // QFAIL leaves the test at the first mismatch, and its message names the input in its
        // shortest form.
        if (quick != reference)
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                 .arg(QString::fromLatin1(text, int(written.ptr - text)),
                                      QString::fromStdString(quick),
                                      QString::fromStdString(reference))));
        QCOMPARE(Decimal::fromDouble(value)->toDouble(), value);
    }
}

// Runs with a core application only, so no display is needed. The .moc file must be included
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_Decimal)
#include "tst_decimal.moc"
