#pragma once

#include "app/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <functional>

// Answers the library's dialogs in tests and records what was asked. Installs
// itself for its lifetime. Unscripted message boxes answer their default
// button; an unscripted save dialog is cancelled; an unscripted print setup
// is accepted unchanged.
class ScriptedDialogs : public app::Dialogs
{
public:
    struct Shown
    {
        QString caption;
        QString text;
        Icon icon;
        Buttons buttons;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    QList<Shown> shown;
    QQueue<Button> answers;
    QQueue<QString> fileNames;
    QList<SaveFile> saveRequests;
    std::function<bool(QPrinter &)> onPrintSetup;
    int printSetups = 0;

    QStringList texts() const;

    using app::Dialogs::messageBox;
    Button messageBox(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                      Buttons buttons, Button defaultButton, int buttonLanguage) override;
    QString saveFileName(QWidget *parent, const SaveFile &request) override;
    bool printSetup(QWidget *parent, QPrinter &printer) override;
};
