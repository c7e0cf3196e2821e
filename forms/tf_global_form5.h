#pragma once

#include <QDialog>

class QFrame;
class ToolBarPanel;

// The root of the library's ordinary windows: a form with the white toolbar
// strip across its top. Fixed single border, centred, client area 398 x 210,
// window font in white; each derived form sets its own caption. No behaviour
// of its own.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *owner = nullptr);
    ~TF_Global_Form5() override;

    ToolBarPanel *Panel_ToolBar;
    QFrame *Bevel_Panel;
    QFrame *Panel_TopToolBar;
    QWidget *ToolBar1;
    QWidget *Panel_Separator_1;

protected:
    // Sets the text colour of the form's font.
    void setFontColor(const QColor &color);
};
