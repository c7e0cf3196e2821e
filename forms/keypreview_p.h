#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// Key preview: lets a form see every key press aimed at one of its controls
// before that control does. The handler gets the key event; returning true
// swallows it, false lets the focused control have it.
class KeyPreview : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<bool(QKeyEvent *event)>;

    KeyPreview(QWidget *form, Handler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    Handler m_handler;
};
