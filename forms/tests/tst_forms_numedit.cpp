/*
 * Drives TNumEdit with real key, mouse, clipboard, context menu and focus events and checks three
 * views of its number: the editable text, the painted DisplayText and the double from Value.
 * Signal spies count the beeps and the enter and exit signals, so a refused key shows both as
 * unchanged text and as a beep. Tests that need focus build a Window, wait until it is active and
 * then move the focus between its two edits. Others use a bare TNumEdit that never has the focus.
 * Expected texts follow the pt_BR separators that initTestCase applies before the other slots run.
 */
#include "../numedit_p.h"
#include "regional/regionalsettings.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with the box under test and another edit to take the focus.
struct Window
{
    // Declared first because the two edits take it as their parent when they are initialised. It
    // also deletes them when a test returns, even after a failed check.
    QWidget window;
    TNumEdit *edit = new TNumEdit(&window);
    QLineEdit *other = new QLineEdit(&window);

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setFixedWidth(120);
        // Keeps the box under test unfocused at the start, so that a later setFocus on it is a
        // true entry.
        other->setFocus();
        window.show();
    }
    // Activation arrives asynchronously, and focus is given only inside an active window, so tests
    // wait here before they move it.
    bool active() { return QTest::qWaitForWindowActive(&window); }
};

// Presses the keys written in `keys`, separated by spaces: a single
// character is typed; "Home", "End", "Left", "Right", "Backspace", "Delete"
// and "SelectAll" are what they say, "Shift+Home" and the like select;
// "Paste:TEXT" puts TEXT on the clipboard and presses Ctrl+V.
void press(QWidget *edit, const QString &keys)
{
    // Shift combinations are looked up here too, so a name after "Shift+" must be in this table. A
    // missing one yields key 0.
    static const QHash<QString, Qt::Key> named = {
        {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("Delete"), Qt::Key_Delete},
    };
    // A space always ends a token, so neither typed nor pasted text can hold one.
    const QStringList tokens = keys.split(u' ', Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        if (token.startsWith(QLatin1String("Paste:"))) {
            QGuiApplication::clipboard()->setText(token.mid(6));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (token == QLatin1String("SelectAll")) {
            static_cast<QLineEdit *>(edit)->selectAll();
        } else if (token.startsWith(QLatin1String("Shift+"))) {
            QTest::keyClick(edit, named.value(token.mid(6)), Qt::ShiftModifier);
        } else if (named.contains(token)) {
            QTest::keyClick(edit, named.value(token));
        } else {
            // A longer token that matches nothing above is typed character by character: "-123"
            // sends four keys.
            QTest::keyClicks(edit, token);
        }
    }
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data is not a test
// itself: it fills the rows for the slot of the same name, which then runs once per row.
class TestNumEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void defaults();
    void newBoxShowsZeroWithItsDecimals_data();
    void newBoxShowsZeroWithItsDecimals();
    void paintsSeparatorsOnlyWithoutFocus();
    void decimalsReformatTheValue();
    void enteringSelectsAllAndShowsPlainText();
    void refusedCharactersBeep();
    void minusToggles();
    void overwritesFullDecimalPart();
    void typingStopsWhenTheBoxIsFull();
    void textAndValueAgree_data();
    void textAndValueAgree();
    void setterRoundsAsWritten_data();
    void setterRoundsAsWritten();
    void dropsAreRefused();
    void contextMenuPasteFollowsThePasteRules_data();
    void contextMenuPasteFollowsThePasteRules();
    void outOfRangeKeepsTheFocus_data();
    void outOfRangeKeepsTheFocus();
    void inRangeExits();
    void firstClickSelectsAll();
};

// Numbers and dates as the users in Brazil read them.
void TestNumEdit::initTestCase()
{
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void TestNumEdit::defaults()
{
    TNumEdit edit;
    QCOMPARE(edit.Decimals(), 2);
    QCOMPARE(edit.Alignment(), TNumEdit::TAlignment::RightJustify);
    // Tests the single flag, since the Qt alignment can carry a vertical part as well.
    QVERIFY(edit.alignment() & Qt::AlignRight);
    QVERIFY(edit.ShowSeparator());
    // Both limits at 0 mean that no range is checked, so a new box accepts any number on leaving.
    QCOMPARE(edit.MinValue(), 0.0);
    QCOMPARE(edit.MaxValue(), 0.0);
    QCOMPARE(edit.Value(), 0.0);
    edit.SetAlignment(TNumEdit::TAlignment::Center);
    QVERIFY(edit.alignment() & Qt::AlignHCenter);
}

void TestNumEdit::newBoxShowsZeroWithItsDecimals_data()
{
    QTest::addColumn<QString>("decimalSeparator");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal comma") << ","
                                   << "0,00";
    QTest::newRow("decimal point") << "."
                                   << "0.00";
}

void TestNumEdit::newBoxShowsZeroWithItsDecimals()
{
    QFETCH(QString, decimalSeparator);
    QFETCH(QString, text);
    // The settings are shared by the whole process, so the old ones are kept to be put back.
    const report::RegionalSettings saved = report::RegionalSettings::current();
    report::RegionalSettings settings = saved;
    settings.setDecimalSeparator(decimalSeparator);
    // The two separators are swapped together, because the same character for both would make a
    // number ambiguous.
    settings.setThousandSeparator(decimalSeparator == u"," ? QStringLiteral(".")
                                                           : QStringLiteral(","));
    report::RegionalSettings::setCurrent(settings);
    const TNumEdit edit;
    const QString shown = edit.text();
    const QString painted = edit.DisplayText();
    // Restored before the comparisons: a failing QCOMPARE returns at once and would leave the
    // changed separators to the later tests.
    report::RegionalSettings::setCurrent(saved);
    QCOMPARE(shown, text);
    QCOMPARE(painted, text);
}

void TestNumEdit::paintsSeparatorsOnlyWithoutFocus()
{
    Window w;
    QVERIFY(w.active());
    w.edit->SetDecimals(0);
    w.edit->SetValue(1234567);
    // The grouping exists only in DisplayText; text() stays plain even while the box has no focus.
    QCOMPARE(w.edit->text(), QStringLiteral("1234567"));
    QCOMPARE(w.edit->DisplayText(), QStringLiteral("1.234.567"));
    w.edit->SetShowSeparator(false);
    QCOMPARE(w.edit->DisplayText(), QStringLiteral("1234567"));
    w.edit->SetShowSeparator(true);
    w.edit->setFocus();
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->text(), QStringLiteral("1234567"));
}

void TestNumEdit::decimalsReformatTheValue()
{
    TNumEdit edit;
    edit.SetValue(-1234.5);
    QCOMPARE(edit.text(), QStringLiteral("-1234,50"));
    QCOMPARE(edit.DisplayText(), QStringLiteral("-1.234,50"));
    // Rounds -1234.5 away from zero to -1235 and drops the fraction for good.
    edit.SetDecimals(0);
    QCOMPARE(edit.text(), QStringLiteral("-1235"));
    // The rounded value is what stays.
    edit.SetDecimals(3);
    QCOMPARE(edit.text(), QStringLiteral("-1235,000"));
}

void TestNumEdit::enteringSelectsAllAndShowsPlainText()
{
    Window w;
    QVERIFY(w.active());
    QSignalSpy entered(w.edit, &TNumEdit::OnEnter);
    // setText goes past the key handling, so grouped text with one decimal can stand in the box.
    // Entering reads it as 1234.5 and writes it back with two decimals.
    w.edit->setText(QStringLiteral("1.234,5"));
    w.edit->setFocus();
    QCOMPARE(entered.size(), 1);
    QCOMPARE(w.edit->text(), QStringLiteral("1234,50"));
    QCOMPARE(w.edit->selectedText(), w.edit->text());
}

void TestNumEdit::refusedCharactersBeep()
{
    Window w;
    QVERIFY(w.active());
    w.edit->SetDecimals(0);
    w.edit->SetValue(12);
    w.edit->setFocus();
    // Drops the selection made on entry; otherwise the 3 typed below would replace the 12 instead
    // of following it.
    w.edit->end(false);
    QSignalSpy beeps(w.edit, &TNumEdit::Beeped);
    QTest::keyClick(w.edit, Qt::Key_Comma);
    QTest::keyClick(w.edit, Qt::Key_Period);
    QTest::keyClick(w.edit, Qt::Key_A);
    // Ctrl+A is refused like a letter. Had it selected the text, the next digit would leave "3"
    // and not "123".
    QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(beeps.size(), 4);
    QCOMPARE(w.edit->text(), QStringLiteral("12"));
    QTest::keyClick(w.edit, Qt::Key_3);
    QCOMPARE(w.edit->text(), QStringLiteral("123"));
    QCOMPARE(beeps.size(), 4);
}

void TestNumEdit::minusToggles()
{
    Window w;
    QVERIFY(w.active());
    w.edit->SetDecimals(0);
    w.edit->SetValue(123);
    w.edit->setFocus();
    // Also clears the selection from entering, as a minus typed over selected text replaces it
    // instead of toggling the sign.
    w.edit->setCursorPosition(2);
    QTest::keyClick(w.edit, Qt::Key_Minus);
    QCOMPARE(w.edit->text(), QStringLiteral("-123"));
    // The cursor stays between the same two digits: the new sign in front moves it from 2 to 3,
    // and removing the sign brings it back.
    QCOMPARE(w.edit->cursorPosition(), 3);
    QCOMPARE(w.edit->Value(), -123.0);
    QTest::keyClick(w.edit, Qt::Key_Minus);
    QCOMPARE(w.edit->text(), QStringLiteral("123"));
    QCOMPARE(w.edit->cursorPosition(), 2);
}

void TestNumEdit::overwritesFullDecimalPart()
{
    Window w;
    QVERIFY(w.active());
    w.edit->SetValue(1.25);
    w.edit->setFocus();
    QSignalSpy beeps(w.edit, &TNumEdit::Beeped);
    w.edit->end(false);
    // Both decimals are filled and no digit follows the cursor, so there is nothing to overwrite
    // and the key is refused.
    QTest::keyClick(w.edit, Qt::Key_7);
    QCOMPARE(beeps.size(), 1);
    QCOMPARE(w.edit->text(), QStringLiteral("1,25"));
    // Position 3 in "1,25" lies before the 5, so the 7 takes its place and the cursor steps on to
    // 4.
    w.edit->setCursorPosition(3);
    QTest::keyClick(w.edit, Qt::Key_7);
    QCOMPARE(w.edit->text(), QStringLiteral("1,27"));
    QCOMPARE(w.edit->cursorPosition(), 4);
    QCOMPARE(beeps.size(), 1);
}

void TestNumEdit::typingStopsWhenTheBoxIsFull()
{
    Window w;
    QVERIFY(w.active());
    // Too narrow for nine digits. How many fit depends on the font, so the checks below compare
    // with the length reached and not with a fixed number.
    w.edit->setFixedWidth(34);
    w.edit->SetDecimals(0);
    w.edit->setFocus();
    QSignalSpy beeps(w.edit, &TNumEdit::Beeped);
    QTest::keyClicks(w.edit, QStringLiteral("123456789"));
    QVERIFY(w.edit->text().size() < 9);
    QVERIFY(QStringLiteral("123456789").startsWith(w.edit->text()));
    // Each figure that finds no room is refused with the beep.
    QCOMPARE(beeps.count(), 9 - w.edit->text().size());
}

void TestNumEdit::textAndValueAgree_data()
{
    // Each row must give values of exactly the column types, which is why doubles are written 0.0
    // and not 0.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("beeps");

    // The box is entered first: its text is the start value, all selected.
    QTest::newRow("minus on an empty box, Home, digits") << 0 << 0.0 << "Backspace - Home 3 End 5"
                                                         << "-5" << -5.0 << 1;
    // The minus replaces the selected "7,00". The 3 would land before it and is refused, and a
    // lone minus reads as 0.
    QTest::newRow("minus over the selected text, Home, digit") << 2 << 7.0 << "- Home 3"
                                                               << "-" << 0.0 << 1;
    QTest::newRow("minus twice on an empty box") << 0 << 0.0 << "Backspace - -"
                                                 << "" << 0.0 << 0;
    QTest::newRow("minus on a typed zero") << 2 << 0.0 << "- 0 -"
                                           << "0" << 0.0 << 0;
    // The separator would replace the selected minus at the front; it is refused and the
    // selection's text stays.
    QTest::newRow("separator with the minus selected") << 2 << 0.0 << "-123 Home Shift+Right ,"
                                                       << "-123" << -123.0 << 1;
    QTest::newRow("digit over the selected minus") << 0 << -123.0 << "Home Shift+Right 5"
                                                   << "5123" << 5123.0 << 0;
    QTest::newRow("delete takes the minus away") << 0 << -42.0 << "Home Delete"
                                                 << "42" << 42.0 << 0;
    // In "12,50" two steps left from the end put the cursor just after the comma, which Backspace
    // removes. The old decimals become whole digits and the value grows from 12.5 to 1250.
    QTest::newRow("backspace over the separator joins the digits")
        << 2 << 12.5 << "End Left Left Backspace"
        << "1250" << 1250.0 << 0;
    // The separator lands after the 1, giving "1,2345", and the digits past the second decimal are
    // cut without a beep.
    QTest::newRow("separator cuts the digits beyond the decimals")
        << 2 << 0.0 << "12345 Home Right ,"
        << "1,23" << 1.23 << 0;
    QTest::newRow("paste of a grouped number") << 2 << 0.0 << "Paste:1.234,56"
                                               << "1234,56" << 1234.56 << 0;
    // The pasted text keeps its single decimal; filling up to two happens on the next entry.
    QTest::newRow("paste of a negative number over the text") << 2 << 5.0 << "Paste:-7,5"
                                                              << "-7,5" << -7.5 << 0;
    QTest::newRow("paste of text with a minus inside beeps") << 0 << 0.0 << "Paste:3-5"
                                                             << "0" << 0.0 << 1;
    // A typed minus toggles the sign from any position, but a pasted one counts as text at the
    // cursor.
    QTest::newRow("paste of a minus in the middle beeps") << 0 << 12.0 << "End Left Paste:-"
                                                          << "12" << 12.0 << 1;
    // The paste is refused whole. Pasting just the digits would also leave "12", so only the beep
    // tells the two apart.
    QTest::newRow("paste of letters beeps") << 0 << 12.0 << "Paste:12abc"
                                            << "12" << 12.0 << 1;
    QTest::newRow("paste of too many decimals beeps") << 2 << 1.5 << "End Paste:9"
                                                      << "1,50" << 1.5 << 1;
    QTest::newRow("paste in front of the minus beeps") << 0 << -12.0 << "Home Paste:3"
                                                       << "-12" << -12.0 << 1;
}

// Whatever keys are pressed, the text reads as the value: a minus only
// first, digits, one separator with the box's decimals at most.
void TestNumEdit::textAndValueAgree()
{
    QFETCH(int, decimals);
    QFETCH(double, start);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, beeps);

    Window w;
    QVERIFY(w.active());
    w.edit->SetDecimals(decimals);
    w.edit->SetValue(start);
    w.edit->setFocus();
    QCOMPARE(w.edit->selectedText(), w.edit->text());
    // Created after the entry, so it counts only beeps caused by the keys.
    QSignalSpy beeped(w.edit, &TNumEdit::Beeped);
    press(w.edit, keys);
    QCOMPARE(w.edit->text(), text);
    QCOMPARE(w.edit->Value(), value);
    QCOMPARE(beeped.size(), beeps);
    // Leaving and entering again writes the value back in fixed notation.
    w.other->setFocus();
    w.edit->setFocus();
    // The limits are still 0, so no range check holds the focus. The rewritten text must read as
    // the same number.
    QCOMPARE(w.edit->Value(), value);
}

void TestNumEdit::setterRoundsAsWritten_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("painted");

    QTest::newRow("half rounds away from zero") << 0 << 2.5 << "3"
                                                << "3";
    // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00. The expected 1,01 needs rounding of the decimal digits as written.
    QTest::newRow("cents half as written") << 2 << 1.005 << "1,01"
                                           << "1,01";
    QTest::newRow("negative cents half") << 2 << -2.675 << "-2,68"
                                         << "-2,68";
    // Doubles near 1e15 are 0.125 apart, so the half is held exactly and must carry into the last
    // of sixteen digits.
    QTest::newRow("half beyond 2^52") << 0 << 1e15 + 0.5 << "1000000000000001"
                                      << "1.000.000.000.000.001";
    QTest::newRow("negative value rounding to zero has no sign") << 2 << -0.004 << "0,00"
                                                                 << "0,00";
    QTest::newRow("infinity shows zero") << 2 << qInf() << "0,00"
                                         << "0,00";
}

void TestNumEdit::setterRoundsAsWritten()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QString, painted);
    TNumEdit edit;
    edit.SetDecimals(decimals);
    edit.SetValue(value);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.DisplayText(), painted);
    QCOMPARE(edit.Value(), text.replace(u',', u'.').toDouble());
}

// QLineEdit accepts drops by default, and a drop would bring in text without any key press.
void TestNumEdit::dropsAreRefused()
{
    TNumEdit edit;
    QVERIFY(!edit.acceptDrops());
}

void TestNumEdit::contextMenuPasteFollowsThePasteRules_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    QTest::newRow("a number goes in") << "-1.234,5"
                                      << "-1234,5" << 0;
    QTest::newRow("text with a minus inside is refused") << "3-5"
                                                         << "12,00" << 1;
}

void TestNumEdit::contextMenuPasteFollowsThePasteRules()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    Window w;
    QVERIFY(w.active());
    w.edit->SetValue(12);
    w.edit->setFocus();
    // Set before the menu opens, since Qt enables the Paste entry by what the clipboard holds when
    // the menu is built.
    QGuiApplication::clipboard()->setText(clipboard);
    QSignalSpy beeped(w.edit, &TNumEdit::Beeped);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            w.edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.edit, &event);
    QMenu *menu = nullptr;
    // The popup may appear only after events are processed, so this polls for it.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *paste = nullptr;
    for (QAction *action : menu->actions()) {
        // The label can hold a mnemonic ampersand and a shortcut after the name, so only its start
        // is compared. It matches Qt's untranslated English text.
        if (action->text().remove(u'&').startsWith(QLatin1String("Paste")))
            paste = action;
    }
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    paste->trigger();
    menu->close();
    QCOMPARE(w.edit->text(), text);
    QCOMPARE(beeped.size(), beeps);
}

void TestNumEdit::outOfRangeKeepsTheFocus_data()
{
    QTest::addColumn<bool>("handler");
    QTest::newRow("with a handler") << true;
    QTest::newRow("without a handler it beeps") << false;
}

void TestNumEdit::outOfRangeKeepsTheFocus()
{
    QFETCH(bool, handler);
    Window w;
    QVERIFY(w.active());
    w.edit->SetMinValue(1);
    w.edit->SetMaxValue(10);
    // The setter takes a value beyond the maximum; the range is checked on leaving.
    w.edit->SetValue(11);
    QList<QObject *> senders;
    if (handler)
        connect(w.edit, &TNumEdit::OnOutOfRange, this, [&](QObject *sender) { senders << sender; });
    QSignalSpy beeps(w.edit, &TNumEdit::Beeped);
    QSignalSpy exits(w.edit, &TNumEdit::OnExit);
    w.edit->setFocus();
    w.other->setFocus();
    QCOMPARE(senders.size(), handler ? 1 : 0);
    if (handler)
        QCOMPARE(senders.first(), w.edit);
    // The beep stands in for a handler: with OnOutOfRange connected the box stays silent, without
    // it one beep is heard.
    QCOMPARE(beeps.size(), handler ? 0 : 1);
    QCOMPARE(exits.size(), 0);
    QVERIFY(w.edit->hasFocus());
    // Getting the focus back selects the text again, so the next key replaces the wrong number.
    QCOMPARE(w.edit->selectedText(), w.edit->text());
}

void TestNumEdit::inRangeExits()
{
    Window w;
    QVERIFY(w.active());
    QSignalSpy exits(w.edit, &TNumEdit::OnExit);
    QSignalSpy beeps(w.edit, &TNumEdit::Beeped);
    w.edit->SetMinValue(1);
    w.edit->SetMaxValue(10);
    // Equal to the maximum, which shows that the limit itself is in range.
    w.edit->SetValue(10);
    w.edit->setFocus();
    w.other->setFocus();
    QCOMPARE(exits.size(), 1);
    QVERIFY(w.other->hasFocus());
    // No range when both limits are 0.
    w.edit->SetMinValue(0);
    w.edit->SetMaxValue(0);
    w.edit->SetValue(-500);
    w.edit->setFocus();
    w.other->setFocus();
    // The spy still holds the first exit, so 2 means one more for -500.
    QCOMPARE(exits.size(), 2);
    QCOMPARE(beeps.size(), 0);
}

void TestNumEdit::firstClickSelectsAll()
{
    Window w;
    QVERIFY(w.active());
    w.edit->SetValue(123.45);
    // A plain line edit would only place the cursor here; the click that brings the focus must
    // leave the whole text selected.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(5, w.edit->height() / 2));
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->selectedText(), w.edit->text());
    // With the focus already there, the click places the cursor as usual and clears the selection.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(5, w.edit->height() / 2));
    QVERIFY(!w.edit->hasSelectedText());
}

// Creates the QApplication that the widgets and the clipboard need. The moc output is included
// after it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestNumEdit)
#include "tst_forms_numedit.moc"
