#include "app/emptygridtext.h"

#include "i18n/controltexts.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>

namespace app {

EmptyGridText *EmptyGridText::attach(QAbstractItemView *view)
{
    return new EmptyGridText(view);
}

EmptyGridText::EmptyGridText(QAbstractItemView *view) : QLabel(view->viewport()), m_view(view)
{
    setObjectName(QStringLiteral("emptyText"));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::PlaceholderText);
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    follow();
}

bool EmptyGridText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        place();
    // A view says nothing when it is given another model: the line looks at
    // the model again, and takes the words of a file loaded meanwhile, each
    // time the grid is shown.
    if (watched == m_view && event->type() == QEvent::Show)
        follow();
    return QLabel::eventFilter(watched, event);
}

void EmptyGridText::follow()
{
    for (const QMetaObject::Connection &c : m_connections)
        disconnect(c);
    if (QAbstractItemModel *model = m_view->model()) {
        const auto changed = [this] { refresh(); };
        m_connections[0] = connect(model, &QAbstractItemModel::modelReset, this, changed);
        m_connections[1] = connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        m_connections[2] = connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        m_connections[3] = connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    }
    refresh();
}

void EmptyGridText::refresh()
{
    const QAbstractItemModel *model = m_view->model();
    const bool empty = !model || model->rowCount() == 0;
    if (empty) {
        setText(i18n::ControlTexts::instance().text(i18n::controltext::GridEmpty));
        place();
    }
    setVisible(empty);
}

void EmptyGridText::place()
{
    const QWidget *area = m_view->viewport();
    setGeometry(0, 2, area->width(), fontMetrics().height() + 4);
}

} // namespace app
