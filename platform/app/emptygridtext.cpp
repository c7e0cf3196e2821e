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

EmptyGridText::EmptyGridText(QAbstractItemView *view)
    : QLabel(view->viewport()), m_view(view), m_viewport(view->viewport())
{
    setObjectName(QStringLiteral("emptyText"));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::PlaceholderText);
    m_viewport->installEventFilter(this);
    view->installEventFilter(this);
    follow();
}

bool EmptyGridText::eventFilter(QObject *watched, QEvent *event)
{
    // Only the pointers are compared: the grid still sends events while it
    // is being destroyed, when it is no longer a view.
    if (watched == m_viewport && event->type() == QEvent::Resize)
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
    m_model = m_view->model();
    if (m_model) {
        const auto changed = [this] { refresh(); };
        m_connections[0] = connect(m_model, &QAbstractItemModel::modelReset, this, changed);
        m_connections[1] = connect(m_model, &QAbstractItemModel::rowsInserted, this, changed);
        m_connections[2] = connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
        m_connections[3] = connect(m_model, &QAbstractItemModel::layoutChanged, this, changed);
    }
    refresh();
}

// Reads the model it follows, never the grid, which may be going.
void EmptyGridText::refresh()
{
    const bool empty = !m_model || m_model->rowCount() == 0;
    if (empty) {
        setText(i18n::ControlTexts::instance().text(i18n::controltext::GridEmpty));
        place();
    }
    setVisible(empty);
}

void EmptyGridText::place()
{
    setGeometry(0, 2, m_viewport->width(), fontMetrics().height() + 4);
}

} // namespace app
