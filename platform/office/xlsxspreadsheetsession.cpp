/*
 * Carries out the session calls on a workbook in memory. addWorkbook() has to come before the cell
 * calls and saveAs(), which reach the workbook through workbook() and throw without one or after
 * quit().
 */
#include "xlsxspreadsheetsession_p.h"

#include "office/officeerror.h"
#include "xlsx/workbook.h"

namespace office {

XlsxSpreadsheetSession::XlsxSpreadsheetSession() = default;

// Defined here, where xlsx::Workbook is a complete type, as std::unique_ptr needs to delete it.
XlsxSpreadsheetSession::~XlsxSpreadsheetSession() = default;

xlsx::Workbook &XlsxSpreadsheetSession::workbook()
{
    // Checked first, because quit() also drops the workbook and the other message would hide the
    // cause.
    if (m_quit)
        throw Error(QStringLiteral("The spreadsheet application has been closed"));
    if (!m_workbook)
        throw Error(QStringLiteral("No workbook is open"));
    return *m_workbook;
}

void XlsxSpreadsheetSession::addWorkbook()
{
    if (m_quit)
        throw Error(QStringLiteral("The spreadsheet application has been closed"));
    // A second call discards the previous workbook with whatever was not saved.
    m_workbook = std::make_unique<xlsx::Workbook>();
}

double XlsxSpreadsheetSession::columnWidth(int column)
{
    return workbook().columnWidth(0, column - 1);
}

void XlsxSpreadsheetSession::setColumnWidth(int column, double width)
{
    workbook().setColumnWidth(0, column - 1, width);
}

void XlsxSpreadsheetSession::setNumber(int row, int column, double value)
{
    // Counts from 0 and takes the column first: row 2, column 3 becomes 2, 1 on sheet 0.
    workbook().writeFloat(0, column - 1, row - 1, value);
}

void XlsxSpreadsheetSession::setDate(int row, int column, const QDateTime &value)
{
    workbook().writeDateTime(0, column - 1, row - 1, value);
}

void XlsxSpreadsheetSession::setText(int row, int column, const QString &text)
{
    workbook().writeText(0, column - 1, row - 1, text);
}

void XlsxSpreadsheetSession::saveAs(const QString &path)
{
    workbook().setFileName(path);
    workbook().save(path);
}

void XlsxSpreadsheetSession::quit()
{
    m_workbook.reset();
    m_quit = true;
}

} // namespace office
