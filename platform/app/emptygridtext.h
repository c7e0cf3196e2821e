#pragma once

#include <QAbstractItemModel>
#include <QLabel>
#include <QPointer>

class QAbstractItemView;

namespace app {

// The line a grid shows at the top of its rows' area while it has no row,
// in the words of the translation file of the controls when one is loaded
// (its key is i18n::controltext::GridEmpty), else in the built-in English.
// It follows the grid's model as rows come and go; a model the grid is given
// later is followed from the grid's next show.
class EmptyGridText : public QLabel
{
    Q_OBJECT
public:
    // Gives `view` its line; the view owns it.
    static EmptyGridText *attach(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EmptyGridText(QAbstractItemView *view);
    void follow();
    void refresh();
    void place();

    QAbstractItemView *m_view;
    QWidget *m_viewport;
    QPointer<QAbstractItemModel> m_model;
    QMetaObject::Connection m_connections[4];
};

} // namespace app
