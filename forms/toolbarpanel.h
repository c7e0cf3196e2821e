#pragma once

#include <QFrame>

class QHBoxLayout;

// The white strip across the top of the library's forms, kept as wide as its
// form: Panel_ToolBar (37 high, no bevel) holding the bottom line Bevel_Panel
// (3 high), the white top strip Panel_TopToolBar (5 high) and the button row
// ToolBar1 (30 high, below the strip) whose buttons line up from the left.
// Where a button needs more height than 26 for its glyph and caption, the
// button row and the panel grow with it.
class SpeedButton;

class ToolBarPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ToolBarPanel(QWidget *form);

    QFrame *Bevel_Panel;
    QFrame *Panel_TopToolBar;
    QWidget *ToolBar1;

    // Appends a control to the right end of ToolBar1.
    void addToToolBar(QWidget *control);
    // Adds a toolbar button with its component name, caption, hint and glyph
    // (a name of the forms' glyph set).
    SpeedButton *addButton(const char *name, const QString &caption, const QString &hint,
                           const char *glyph);
    // Appends a divider 8 wide, named `name`.
    QWidget *addDivider(const QString &name);

    // The panel's height for the buttons it holds: 37 unless they need more.
    int panelHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int toolBarHeight() const;
    void fitButtons();

    QHBoxLayout *m_buttons;
};
