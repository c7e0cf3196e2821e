#pragma once

#include "search/shortcutrouter.h"

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QMenu;
class QToolButton;

namespace db {
class Query;
}

namespace search {

class SearchGrid;

// The frame every search dialog shares: caption "Pesquisa ", the white
// toolbar panel with "&OK" and "&Cancela", the query on the library's
// database, and the keyboard: keys go first to the context menus from the
// focused control outwards (ShortcutRouter), then to the control's key-down
// handler. The platform's own Enter and Esc handling of dialogs is off; a
// dialog closes only through its handlers or the window's close box.
class SearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SearchDialog(QWidget *parent = nullptr);

    void B_OKClick(QObject *sender);
    void B_CancelaClick(QObject *sender);
    void OK1Click(QObject *sender);
    void Cancela1Click(QObject *sender);

protected:
    QFrame *Panel_ToolBar;
    QToolButton *B_OK;
    QToolButton *B_Cancela;

    // Adds a flat toolbar button (bold navy caption under its glyph).
    QToolButton *addToolButton(const QString &name, const QString &caption, const QIcon &icon);
    void addToolDivider();
    static QToolButton *makeFlatButton(QWidget *parent, const QString &name, const QString &caption,
                                       const QIcon &icon);
    void setContextMenu(QWidget *owner, QMenu *menu) { m_router.setContextMenu(owner, menu); }
    // Routes the keys of the dialog's controls; call once the controls exist.
    void watchKeys();

    // The key-down handler of a control, for keys no menu took; true when
    // the key was used.
    virtual bool controlKeyDown(QObject *control, int &key, Qt::KeyboardModifiers shift);
    virtual void FormShow(QObject *sender);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QHBoxLayout *m_toolbar;
    ShortcutRouter m_router;
};

} // namespace search
