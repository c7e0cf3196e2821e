/*
 * Builds the plain dialog that other windows start from, with white text and a toolbar panel. The
 * panel makes its own inner widgets and their pointers are copied into this form's members, so it
 * has to exist before they are read or the separator is added.
 */
#include "forms/tf_global_form5.h"

#include "app/formlook.h"
#include "forms/toolbarpanel.h"

#include <QPalette>

TF_Global_Form5::TF_Global_Form5(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(398, 210);
    setFont(app::windowFont());
    setFontColor(Qt::white);

    Panel_ToolBar = new ToolBarPanel(this);
    Bevel_Panel = Panel_ToolBar->Bevel_Panel;
    Panel_TopToolBar = Panel_ToolBar->Panel_TopToolBar;
    ToolBar1 = Panel_ToolBar->ToolBar1;

    Panel_Separator_1 = new QWidget;
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    app::setWhiteBackground(Panel_Separator_1);
    Panel_ToolBar->addToToolBar(Panel_Separator_1);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::setFontColor(const QColor &color)
{
    // Starts from the current palette so that the other colour roles keep their values.
    QPalette text = palette();
    text.setColor(QPalette::WindowText, color);
    setPalette(text);
}
