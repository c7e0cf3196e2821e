#pragma once

#include "office/spreadsheetsession.h"

namespace xlsx {
class Workbook;
}

namespace office {

// The spreadsheet session of this platform: the workbook is built in memory
// with the spreadsheet writer and saved as an Office Open XML workbook
// (.xlsx), whatever the file's extension.
class XlsxSpreadsheetSession : public SpreadsheetSession
{
public:
    XlsxSpreadsheetSession();
    ~XlsxSpreadsheetSession() override;

    void addWorkbook() override;
    double columnWidth(int column) override;
    void setColumnWidth(int column, double width) override;
    void setNumber(int row, int column, double value) override;
    void setDate(int row, int column, const QDateTime &value) override;
    void setText(int row, int column, const QString &text) override;
    void saveAs(const QString &path) override;
    void quit() override;

private:
    xlsx::Workbook &workbook();

    std::unique_ptr<xlsx::Workbook> m_workbook;
    bool m_quit = false;
};

} // namespace office
