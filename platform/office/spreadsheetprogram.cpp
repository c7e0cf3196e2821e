/*
 * Opens a workbook in an external program. open() tries the candidates from commands() in order
 * until one starts; a command stored by setCommand() outranks the environment variable, which
 * outranks the built-in pair.
 */
#include "office/spreadsheetprogram.h"

#include "office/officeerror.h"

#include <QFileInfo>
#include <QProcess>

namespace office {

namespace {

// Returns a reference to the one list of the process, so setCommand() can assign through it.
QStringList &configured()
{
    static QStringList command;
    return command;
}

} // namespace

QList<QStringList> SpreadsheetProgram::commands()
{
    if (!configured().isEmpty())
        return {configured()};
    const QString setting = qEnvironmentVariable("SUMARIO_SPREADSHEET_PROGRAM").trimmed();
    if (!setting.isEmpty())
        return {QProcess::splitCommand(setting)};
    return {{QStringLiteral("localc")}, {QStringLiteral("soffice"), QStringLiteral("--calc")}};
}

void SpreadsheetProgram::setCommand(const QStringList &command)
{
    configured() = command;
}

void SpreadsheetProgram::open(const QString &path)
{
    // An absolute path never starts with '-', so the program cannot take it
    // for one of its options.
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList tried;
    // Takes a copy, because takeFirst() removes the program and leaves its arguments.
    for (QStringList command : commands()) {
        if (command.isEmpty())
            continue;
        const QString program = command.takeFirst();
        // Success means that the process started, not that it could read the file.
        if (QProcess::startDetached(program, command << file))
            return;
        tried << program;
    }
    throw Error(QStringLiteral("Could not start the spreadsheet program (%1)")
                    .arg(tried.join(QStringLiteral(", "))));
}

} // namespace office
