/*
 * Records what the test's code asks of the dialogs and answers from queues the test fills
 * beforehand, or from a fallback once a queue is empty. The destructor registers null and does not
 * bring back an earlier registration.
 */
#include "tests/support/scripteddialogs.h"

ScriptedDialogs::ScriptedDialogs()
{
    app::setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    app::setDialogs(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const Shown &s : shown)
        list << s.text;
    return list;
}

app::Dialogs::Button ScriptedDialogs::messageBox(QWidget *, const QString &caption,
                                                 const QString &text, Icon icon, Buttons buttons,
                                                 Button defaultButton, int)
{
    shown.append(Shown{caption, text, icon, buttons});
    // Answers are used up in call order: with one queued, the second box gets its defaultButton.
    return answers.isEmpty() ? defaultButton : answers.dequeue();
}

QString ScriptedDialogs::saveFileName(QWidget *, const SaveFile &request)
{
    saveRequests.append(request);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool ScriptedDialogs::printSetup(QWidget *, QPrinter &printer)
{
    ++printSetups;
    return onPrintSetup ? onPrintSetup(printer) : true;
}
