/*
 * Checks the rules for typing, pasting, reading and formatting numbers against tables of rows,
 * with no widget involved. An editing row gives the text before and after in a caret notation:
 * parse() turns the first into a state, the machine changes it, and render() writes it back for
 * the comparison. A key that the machine lets through is put into the text by a separate call to
 * type(), as an edit control would do. The decimal separator is a comma throughout, and after a
 * key or a paste the text must still be well formed.
 */
#include "forms/numeditkeymachine.h"

#include <QTest>

namespace {

using State = NumEditKeyMachine::State;

// Edit states written as text: "|" is the caret, "[...]" the selection.
State parse(const QString &notation)
{
    State state;
    for (const QChar c : notation) {
        if (c == u'|') {
            // Markers are not stored, so the length so far is the marker's place in the real text:
            // "1|2,50" gives selStart 1 in "12,50".
            state.selStart = int(state.text.size());
        } else if (c == u'[') {
            state.selStart = int(state.text.size());
        } else if (c == u']') {
            // Counted from selStart, so "[" has to come first: "1[23]" gives selStart 1 and a
            // length of 3 - 1 = 2.
            state.selLength = int(state.text.size()) - state.selStart;
        } else {
            state.text.append(c);
        }
    }
    return state;
}

// Inverse of parse(), so a failed comparison prints the caret and the selection as the table
// writes them.
QString render(const State &state)
{
    QString text = state.text;
    if (state.selLength > 0) {
        // The closing bracket goes in first; "[" put in before it would shift its place by one.
        // "123" with start 1 and length 2 becomes "123]", then "1[23]".
        text.insert(state.selStart + state.selLength, u']');
        text.insert(state.selStart, u'[');
    } else {
        text.insert(state.selStart, u'|');
    }
    return text;
}

QChar keyOf(const QString &typed)
{
    if (typed == QLatin1String("Backspace"))
        return QChar(NumEditKeyMachine::Backspace);
    if (typed == QLatin1String("Ctrl+C"))
        return QChar(NumEditKeyMachine::Copy);
    if (typed == QLatin1String("Ctrl+V"))
        return QChar(NumEditKeyMachine::Paste);
    // Only the first character counts, so a misspelt key name would be typed as its first letter.
    // The text must not be empty.
    return typed.at(0);
}

} // namespace

// Qt Test runs each slot once per row of the table that the slot of the same name ending in _data
// has filled.
class TestNumEditKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedCharacters_data();
    void typedCharacters();
    void paste_data();
    void paste();
    void valueOfText_data();
    void valueOfText();
    void formatting_data();
    void formatting();
};

void TestNumEditKeys::typedCharacters_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("beep");

    const auto row = [](const char *name, int decimals, const char *before, const char *typed,
                        const char *after, bool beep) {
        // The values must follow the columns above in number, order and type.
        QTest::newRow(name) << decimals << QString::fromUtf8(before) << QString::fromUtf8(typed)
                            << QString::fromUtf8(after) << beep;
    };
    row("comma without decimals beeps", 0, "12|", ",", "12|", true);
    row("full stop without decimals beeps", 0, "12|", ".", "12|", true);
    row("letter beeps", 0, "12|", "a", "12|", true);
    row("space beeps", 2, "12|", " ", "12|", true);
    row("digit typed at the caret", 0, "1|2", "5", "15|2", false);
    row("digit replaces the selection", 0, "[123]", "7", "7|", false);
    // A digit here would give "5-12", which is no number.
    row("nothing goes in front of the minus", 0, "|-12", "5", "|-12", true);
    // A typed minus switches the sign wherever the caret stands. The text grows in front, so the
    // caret index goes from 2 to 3 to stay between the same digits.
    row("minus in front of a positive value keeps the caret among the digits", 0, "12|3", "-",
        "-12|3", false);
    row("minus again removes it", 0, "-12|3", "-", "12|3", false);
    // The caret is already at index 0 and stays there instead of moving back with the sign.
    row("minus with the caret before the sign", 0, "|-12", "-", "|12", false);
    // Nothing changes, yet the key counts as accepted: no beep.
    row("minus on zero changes nothing", 0, "0|", "-", "0|", false);
    row("minus clears a partial selection", 0, "1[23]", "-", "-1|23", false);
    // With everything selected the minus replaces the text instead of switching its sign. A lone
    // "-" therefore has to pass isWellFormed().
    row("minus replaces a whole selection", 0, "[12]", "-", "-|", false);
    row("full stop becomes the decimal separator", 2, "12|", ".", "12,|", false);
    row("separator moves the caret after the existing one", 2, "1|2,50", ",", "12,|50", false);
    // The digits after the caret become decimals: "1,2345" is cut to "1,23".
    row("separator cuts the digits beyond the decimals", 2, "1|2345", ",", "1,|23", false);
    row("separator over the whole text", 2, "[1234]", ",", ",|", false);
    row("digit at the end of a full decimal part beeps", 2, "1,23|", "4", "1,23|", true);
    row("digit before the last decimal overwrites it", 2, "1,2|3", "9", "1,29|", false);
    // The digit goes in at the caret and the last decimal drops off the end: "23" becomes "92",
    // not "93".
    row("digit after the separator overwrites the last decimal", 2, "1,|23", "9", "1,9|2", false);
    row("digit in a short decimal part is inserted", 2, "1,2|", "5", "1,25|", false);
    row("digit before the separator is free", 2, "1|,23", "5", "15|,23", false);
    // Replacing the selected digit leaves room, so the 3 behind it is kept.
    row("digit over a selection in the decimals", 2, "1,[2]3", "9", "1,9|3", false);
    row("backspace at the end of a full decimal part", 2, "1,23|", "Backspace", "1,2|", false);
    // The dropping of the last decimal applies to digits only; backspace must take the 2 and leave
    // the 3.
    row("backspace inside a full decimal part deletes one digit", 2, "1,2|3", "Backspace", "1,|3",
        false);
    row("copy inside a full decimal part leaves the text", 2, "1,2|3", "Ctrl+C", "1,2|3", false);
    // keyPress() neither changes the text nor beeps here; inserting the clipboard text is the work
    // of paste().
    row("paste is left to the edit", 0, "12|", "Ctrl+V", "12|", false);
    row("digit in front of a lone minus beeps", 0, "|-", "3", "|-", true);
    row("digit in front of the minus of a zero beeps", 2, "|-0", "3", "|-0", true);
    row("separator in front of a lone minus beeps", 2, "|-", ",", "|-", true);
    row("digit after a lone minus", 0, "-|", "3", "-3|", false);
    row("minus takes away a lone minus", 0, "-|", "-", "|", false);
    // A zero does not gain a minus by typing, but it can lose one.
    row("minus takes away the minus of a zero", 2, "-0,0|0", "-", "0,0|0", false);
    // Empty text reads as zero in valueOf(), but is not treated as a zero here, so that a negative
    // number can be started.
    row("minus typed into an empty box", 0, "|", "-", "-|", false);
    row("digit over the selected minus replaces it", 0, "[-]123", "5", "5|123", false);
    // Replacing the minus would leave ",123", one decimal too many. The key is refused as a whole
    // and the selection stays, whereas the next row cuts the digits.
    row("separator cutting the text with the minus selected beeps", 2, "[-]123", ",", "[-]123",
        true);
    row("separator right after the minus", 2, "-|123", ",", "-,|12", false);
    row("backspace at the start of a negative beeps", 0, "|-12", "Backspace", "|-12", true);
}

void TestNumEditKeys::typedCharacters()
{
    QFETCH(int, decimals);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(bool, beep);

    const NumEditKeyMachine machine(decimals, u',');
    State state = parse(before);
    const NumEditKeyMachine::Result result = machine.keyPress(state, keyOf(typed));
    // type() is static and knows neither the decimals nor the separator, so whatever depends on
    // them is settled in keyPress(). It gets result.key, not the key pressed: a full stop has to
    // arrive as a comma.
    if (result.outcome == NumEditKeyMachine::Outcome::Typed)
        NumEditKeyMachine::type(state, result.key);
    QCOMPARE(render(state), after);
    QCOMPARE(result.beep, beep);
    // A beep and a discarded key must go together, so neither a silent refusal nor a beep for an
    // accepted key passes.
    QCOMPARE(result.outcome == NumEditKeyMachine::Outcome::Discarded, beep);
    // A number stays a number.
    QVERIFY(machine.isWellFormed(state.text));
}

void TestNumEditKeys::paste_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");

    const auto row = [](const char *name, int decimals, const char *before, const char *pasted,
                        const char *after) {
        QTest::newRow(name) << decimals << QString::fromUtf8(before) << QString::fromUtf8(pasted)
                            << QString::fromUtf8(after);
    };
    row("digits at the caret", 2, "1|2", "34", "134|2");
    row("over the whole text", 2, "[12,50]", "7", "7|");
    row("negative number over the whole text", 2, "[12]", "-7,5", "-7,5|");
    // Full stops between groups of three digits are grouping and are taken out.
    row("grouped number loses its grouping", 2, "[0,00]", "1.234.567,89", "1234567,89|");
    row("spaces around are dropped", 2, "|", " 42 ", "42|");
    // One digit after the full stop cannot be a group of three, so it is read as the decimal
    // separator.
    row("full stop stands for the separator", 2, "|", "3.5", "3,5|");
    // A paste is taken whole or not at all; the valid "1" is not kept.
    row("a letter is refused", 2, "12|", "1a", "12|");
    // Unlike a typed minus, a pasted one does not switch the sign; it goes in at the caret, where
    // "1-2" would be no number.
    row("a minus inside is refused", 0, "1|2", "-", "1|2");
    row("a minus in front of a minus is refused", 0, "-|12", "-3", "-|12");
    row("a minus in front of the text", 0, "|12", "-", "-|12");
    row("a second separator is refused", 2, "1,5|", ",2", "1,5|");
    // "1,523" would have three decimals; it is refused, not cut.
    row("too many decimals are refused", 2, "1,5|", "23", "1,5|");
    row("decimals up to the limit", 2, "1,5|", "2", "1,52|");
    row("a separator without decimals is refused", 0, "12|", ",5", "12|");
    row("thousands grouping in the wrong places is refused", 2, "|", "12.34,5", "|");
    // The selection survives, so the empty paste does not delete the 2.
    row("empty text changes nothing", 2, "1[2]", "", "1[2]");
}

void TestNumEditKeys::paste()
{
    QFETCH(int, decimals);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);

    const NumEditKeyMachine machine(decimals, u',', QStringLiteral("."));
    State state = parse(before);
    const bool accepted = machine.paste(state, pasted);
    QCOMPARE(render(state), after);
    // Accepted is derived from the row: a refused paste must leave text, caret and selection as
    // they were.
    QCOMPARE(accepted, before != after);
    QVERIFY(machine.isWellFormed(state.text));
}

// valueOf() is lenient: it skips what it cannot use instead of rejecting the text.
void TestNumEditKeys::valueOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain digits") << QStringLiteral("42") << 42.0;
    QTest::newRow("leading minus reads negative") << QStringLiteral("-12,5") << -12.5;
    QTest::newRow("minus elsewhere is ignored") << QStringLiteral("1-2") << 12.0;
    QTest::newRow("empty text reads zero") << QString() << 0.0;
    QTest::newRow("lone minus reads zero") << QStringLiteral("-") << 0.0;
    QTest::newRow("thousands separators are skipped") << QStringLiteral("1.234,5") << 1234.5;
    // The second comma is skipped and the digits after it go on as decimals.
    QTest::newRow("only the first separator counts") << QStringLiteral("12,3,4") << 12.34;
    QTest::newRow("letters are skipped") << QStringLiteral("a1b") << 1.0;
}

void TestNumEditKeys::valueOfText()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE allows doubles a small relative difference, so 12.34 need not match to the last
    // bit.
    QCOMPARE(NumEditKeyMachine::valueOf(text, u','), value);
}

void TestNumEditKeys::formatting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("number");
    QTest::newRow("decimals are padded")
        << 1234.5 << 2 << QStringLiteral("1234,50") << QStringLiteral("1.234,50");
    QTest::newRow("millions") << 1234567.0 << 0 << QStringLiteral("1234567")
                              << QStringLiteral("1.234.567");
    QTest::newRow("negative") << -1234.5 << 1 << QStringLiteral("-1234,5")
                              << QStringLiteral("-1.234,5");
    QTest::newRow("three digits have no separator")
        << 123.0 << 0 << QStringLiteral("123") << QStringLiteral("123");
    QTest::newRow("negative three digits")
        << -123.0 << 0 << QStringLiteral("-123") << QStringLiteral("-123");
    QTest::newRow("negative zero shows as zero")
        << -0.0 << 0 << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("half rounds away from zero")
        << 2.5 << 0 << QStringLiteral("3") << QStringLiteral("3");
    QTest::newRow("negative half rounds away from zero")
        << -0.5 << 0 << QStringLiteral("-1") << QStringLiteral("-1");
    // The double nearest to 1.005 lies slightly below it, so rounding the stored value would give
    // 1,00. The half has to be judged on the decimal digits as written.
    QTest::newRow("cents half as written, not as stored")
        << 1.005 << 2 << QStringLiteral("1,01") << QStringLiteral("1,01");
    QTest::newRow("another binary-inexact half")
        << 2.675 << 2 << QStringLiteral("2,68") << QStringLiteral("2,68");
    // Doubles of this size are 0.125 apart, so the half is held exactly, but writing it takes 17
    // significant digits. Fewer would lose it before the rounding.
    QTest::newRow("half beyond 2^52") << 1e15 + 0.5 << 0 << QStringLiteral("1000000000000001")
                                      << QStringLiteral("1.000.000.000.000.001");
    // Rounding turns six whole digits into seven, so the grouping has to come after it.
    QTest::newRow("carry adds a group")
        << 999999.995 << 2 << QStringLiteral("1000000,00") << QStringLiteral("1.000.000,00");
    // The sign depends on the rounded result: -0.004 loses it, while -0.5 above keeps it as -1.
    QTest::newRow("negative rounding to zero has no sign")
        << -0.004 << 2 << QStringLiteral("0,00") << QStringLiteral("0,00");
    QTest::newRow("infinity shows as zero")
        << qInf() << 1 << QStringLiteral("0,0") << QStringLiteral("0,0");
    QTest::newRow("not a number shows as zero")
        << qQNaN() << 0 << QStringLiteral("0") << QStringLiteral("0");
}

void TestNumEditKeys::formatting()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, fixed);
    QFETCH(QString, number);
    QCOMPARE(NumEditKeyMachine::fixed(value, decimals, u','), fixed);
    QCOMPARE(NumEditKeyMachine::number(value, decimals, u',', QStringLiteral(".")), number);
}

// No application object is created, as nothing here needs one. The .moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestNumEditKeys)
#include "tst_forms_numeditkeys.moc"
