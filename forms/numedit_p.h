#pragma once

#include "forms/numeditkeymachine.h"

#include <QLineEdit>

// An edit box for one number. While it has the focus it shows the plain
// number; otherwise it paints the number formatted, with thousands separators
// when ShowSeparator is on. It filters the characters typed and, when MinValue
// and MaxValue are not both 0, checks the range as the focus leaves it.
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
public:
    enum class TAlignment
    {
        LeftJustify,
        RightJustify,
        Center
    };
    Q_ENUM(TAlignment)

    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int decimals);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { FMinValue = value; }
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool show);

    // Read from the text: its digits and first decimal separator, negative
    // when the text begins with a minus. Writing formats the text.
    double Value() const;
    void SetValue(double value);

    // The text painted while the control does not have the focus.
    QString DisplayText() const;
    // Whether the value lies within MinValue and MaxValue (always, when both
    // are 0).
    bool InRange() const;
    // The width at which the box holds `value` in full, typed as well as
    // painted with its separators.
    int WidthToHold(double value) const;

Q_SIGNALS:
    void OnEnter();
    void OnExit();
    // Every key going down in the box, before the box handles it.
    void OnKeyDown(int key, Qt::KeyboardModifiers shift);
    // The range check failed as the focus was leaving; the focus stays.
    void OnOutOfRange(QObject *sender);
    // The control refused something with the system beep.
    void Beeped();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Beep();
    void ShowFixed();
    // The width the text has inside the frame and margins.
    int TextRoom() const;
    bool FitsWidth(const QString &text) const;
    NumEditKeyMachine Machine() const;
    NumEditKeyMachine::State CurrentState() const;
    void ApplyState(const NumEditKeyMachine::State &edited);
    // Puts text from the clipboard or an input method over the selection,
    // or beeps when the result would be no number the box holds.
    void PasteText(const QString &pasted);

    TAlignment FAlignment = TAlignment::RightJustify;
    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool m_selectOnClick = false;
    bool m_refocusing = false;
    bool m_activeControl = false;
};
