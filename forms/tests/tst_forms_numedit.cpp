#include "../numedit_p.h"
#include "regional/regionalsettings.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with the box under test and another edit to take the focus.
struct Window
{
    QWidget window;
    TNumEdit *edit = new TNumEdit(&window);
    QLineEdit *other = new QLineEdit(&window);

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setFixedWidth(120);
        other->setFocus();
        window.show();
    }
    bool active() { return QTest::qWaitForWindowActive(&window); }
};

} // namespace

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
    QVERIFY(edit.alignment() & Qt::AlignRight);
    QVERIFY(edit.ShowSeparator());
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
    const report::RegionalSettings saved = report::RegionalSettings::current();
    report::RegionalSettings settings = saved;
    settings.setDecimalSeparator(decimalSeparator);
    settings.setThousandSeparator(decimalSeparator == u"," ? QStringLiteral(".")
                                                           : QStringLiteral(","));
    report::RegionalSettings::setCurrent(settings);
    const TNumEdit edit;
    const QString shown = edit.text();
    const QString painted = edit.DisplayText();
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
    w.edit->end(false);
    QSignalSpy beeps(w.edit, &TNumEdit::Beeped);
    QTest::keyClick(w.edit, Qt::Key_Comma);
    QTest::keyClick(w.edit, Qt::Key_Period);
    QTest::keyClick(w.edit, Qt::Key_A);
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
    w.edit->setCursorPosition(2);
    QTest::keyClick(w.edit, Qt::Key_Minus);
    QCOMPARE(w.edit->text(), QStringLiteral("-123"));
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
    QTest::keyClick(w.edit, Qt::Key_7);
    QCOMPARE(beeps.size(), 1);
    QCOMPARE(w.edit->text(), QStringLiteral("1,25"));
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
    w.edit->setFixedWidth(34);
    w.edit->SetDecimals(0);
    w.edit->setFocus();
    QTest::keyClicks(w.edit, QStringLiteral("123456789"));
    QVERIFY(w.edit->text().size() < 9);
    QVERIFY(QStringLiteral("123456789").startsWith(w.edit->text()));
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
    QCOMPARE(beeps.size(), handler ? 0 : 1);
    QCOMPARE(exits.size(), 0);
    QVERIFY(w.edit->hasFocus());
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
    QCOMPARE(exits.size(), 2);
    QCOMPARE(beeps.size(), 0);
}

void TestNumEdit::firstClickSelectsAll()
{
    Window w;
    QVERIFY(w.active());
    w.edit->SetValue(123.45);
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(5, w.edit->height() / 2));
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->selectedText(), w.edit->text());
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(5, w.edit->height() / 2));
    QVERIFY(!w.edit->hasSelectedText());
}

QTEST_MAIN(TestNumEdit)
#include "tst_forms_numedit.moc"
