#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace base {
class AtomicFile;
}

namespace xlsx {

// A workbook written straight to its file as it is made, in flat memory: each
// sheet's rows go out in rising order (a row once left is final), sheets in
// the order they are added. Rows and columns count from 0. Nothing appears at
// the target until save() completes; a workbook dropped unsaved, or a failed
// save, leaves the target as it was.
class StreamingWorkbook
{
public:
    // Cells as a chart reads them: one column of a sheet, rows first to last.
    struct Range
    {
        int sheet = 0;
        int column = 0;
        int firstRow = 0;
        int lastRow = 0;
    };
    struct Series
    {
        QString name;
        Range categories;
        Range values;
    };
    enum class ChartKind
    {
        Column,
        Line
    };
    struct Chart
    {
        ChartKind kind = ChartKind::Column;
        QString title;
        Series series;
        QString valueFormat; // the value axis' number format
    };

    // Throws Error when the file cannot be begun.
    explicit StreamingWorkbook(const QString &path);
    ~StreamingWorkbook();
    StreamingWorkbook(const StreamingWorkbook &) = delete;
    StreamingWorkbook &operator=(const StreamingWorkbook &) = delete;

    // Throws Error for a name the file format refuses; returns the index.
    int addSheet(const QString &name);

    void writeText(int sheet, int row, int column, const QString &text, bool bold = false);
    // `format` is a number format code ("#,0.00"); empty for the general one.
    void writeNumber(int sheet, int row, int column, double value, const QString &format = {},
                     bool bold = false);
    // A wall-clock date-time as its day number, in a date format code.
    void writeDateTime(int sheet, int row, int column, const QDateTime &value,
                       const QString &format);
    // A formula ("=SUM(C5:C9)") with the value a reader shows before it
    // recalculates.
    void writeFormula(int sheet, int row, int column, const QString &formula, double value,
                      const QString &format = {}, bool bold = false);

    void setColumnWidth(int sheet, int column, double width);
    // Keeps the first `rows` rows in view when scrolling.
    void freezeRows(int sheet, int rows);
    void autoFilter(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);
    // A chart placed with its top left corner on the cell (row, column).
    void insertChart(int sheet, int row, int column, const Chart &chart);

    // Completes the file and puts it in the target's place; throws Error.
    void save();

    // The A1 name of a cell ("C7").
    static QString cellName(int row, int column);

private:
    lxw_worksheet *sheetAt(int sheet) const;
    lxw_format *format(const QString &code, bool bold);
    void check(int error, const QString &what) const;

    QString m_path;
    std::unique_ptr<base::AtomicFile> m_file;
    lxw_workbook *m_handle = nullptr;
    QList<lxw_worksheet *> m_sheets;
    QList<QByteArray> m_sheetNames;
    QHash<QString, lxw_format *> m_formats;
};

} // namespace xlsx
