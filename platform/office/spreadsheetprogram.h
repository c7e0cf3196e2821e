#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace office {

// The spreadsheet program that shows finished workbooks to the user. Its
// command is configured: setCommand() when called, otherwise the
// SUMARIO_SPREADSHEET_PROGRAM environment setting (a command line, split as a
// shell would split it but never run through one), otherwise the first of
// "localc" and "soffice --calc" that starts.
class SpreadsheetProgram
{
public:
    // The commands tried, in order, each a program followed by its arguments.
    static QList<QStringList> commands();
    // An empty command restores the default.
    static void setCommand(const QStringList &command);

    // Starts the program with the file's absolute path as its last argument
    // and leaves it running. Throws Error when no command could be started.
    static void open(const QString &path);
};

} // namespace office
