#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QWidget;

// The stand-in host's scripted user: once a window of the plug-in shows, it
// closes it the way a person would (the Sair button, Alt+S or the window's
// close box) and answers each message box with Enter. Every window
// it acts on is named on the standard output, so a test can tell what was
// shown. It only posts input; the library's own code does the rest.
class ScriptedClose : public QObject
{
    Q_OBJECT

public:
    enum class Way
    {
        SairButton,
        AltS,
        CloseBox
    };

    // "sair", "alt-s" or "close-box"; false for anything else.
    static bool parseWay(const QString &text, Way *way);

    explicit ScriptedClose(Way way, QObject *parent = nullptr);

private:
    void poll();
    void closeForm(QWidget *form);

    Way m_way;
    QTimer m_timer;
    QSet<QWidget *> m_handled;
};
