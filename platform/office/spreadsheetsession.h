#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace office {

// A spreadsheet application driven cell by cell: one workbook with one
// worksheet, rows and columns counted from 1. Column widths are in the
// application's character units. Every call throws Error (or the writer's
// error) when it fails.
class SpreadsheetSession
{
public:
    using Starter = std::function<std::unique_ptr<SpreadsheetSession>()>;

    virtual ~SpreadsheetSession();

    // A new instance of the application; throws when it cannot be started.
    static std::unique_ptr<SpreadsheetSession> start();
    // Replaces what start() makes (nullptr: the default, XlsxSpreadsheetSession).
    static void setStarter(Starter starter);

    // Adds a new workbook with a single worksheet; the calls below work on it.
    virtual void addWorkbook() = 0;
    virtual double columnWidth(int column) = 0;
    virtual void setColumnWidth(int column, double width) = 0;
    virtual void setNumber(int row, int column, double value) = 0;
    virtual void setDate(int row, int column, const QDateTime &value) = 0;
    virtual void setText(int row, int column, const QString &text) = 0;
    // Saves the workbook under `path` in the application's default format.
    virtual void saveAs(const QString &path) = 0;
    // Closes the application.
    virtual void quit() = 0;
};

} // namespace office
