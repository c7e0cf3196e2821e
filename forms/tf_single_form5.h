#pragma once

#include "forms/formcreate.h"
#include "forms/tf_global_form5.h"

#include <QChar>

class ExitValidator;
class QAction;
class QMenu;
class SpeedButton;

// A sizeable form of the family with the exit button "&Sair", Esc bound to it
// through the context menu item Sair1, the Enter-key rule (the form sees every
// key first) and exit validation of its fields (see ExitValidator).
//
// Derived forms pass DerivedFormCreate to the protected constructor and call
// FormCreate(this) at the end of their own constructor; a derived form with a
// create handler of its own calls this one first. Handlers of the family are
// bound to their controls with SpeedButton::setOnClick(), so a derived form
// rebinds B_Sair (and with it Esc) the same way.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *owner = nullptr);
    ~TF_Single_Form5() override;

    SpeedButton *B_Sair;
    QMenu *PopupMenu3;
    QAction *Sair1;

    ExitValidator *exitValidator() const { return m_exitValidator; }

    // Processes the application's pending window messages once.
    void FormCreate(QObject *sender);
    // The Enter-key rule; sets `Key` to 0 when the control is not to get it.
    void FormKeyPress(QObject *sender, QChar &Key);
    void B_SairClick(QObject *sender);
    // Clicks B_Sair, running whatever handler it has at that moment.
    void Sair1Click(QObject *sender);

protected:
    TF_Single_Form5(QWidget *owner, DerivedFormCreate);
    void keyPressEvent(QKeyEvent *event) override;

private:
    ExitValidator *m_exitValidator;
};
