#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

namespace xlsx {

// A workbook held in memory: its sheets with their names, cells and column
// widths, written as a whole to an Office Open XML file by save(). A new
// workbook has one empty sheet, "Sheet1". Sheets, rows and columns count from
// 0. Everything stays in memory after a save, so a workbook can be changed and
// saved again; a save writes every sheet it has at that moment.
class Workbook : public QObject
{
    Q_OBJECT
public:
    enum class CellType
    {
        Text,
        Float,
        Integer,
        DateTime
    };

    struct Cell
    {
        CellType type = CellType::Text;
        QVariant value; // QString, double, qint64 or QDateTime (invalid: day 0)
    };

    // Column width of a column never set, in characters.
    static constexpr double DefaultColumnWidth = 8.43;

    explicit Workbook(QObject *parent = nullptr);
    ~Workbook() override;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const;
    // Appends an empty sheet named "SheetN", N the first number free; returns
    // its index.
    int addSheet();
    // Throws Error for a name the file format refuses (empty, longer than 31
    // characters, one of []:*?/\ in it, or the name of another sheet).
    void renameSheet(int sheet, const QString &name);
    // Removes every cell of the sheet; its name and column widths stay.
    void clearSheet(int sheet);

    void writeText(int sheet, int column, int row, const QString &text);
    void writeFloat(int sheet, int column, int row, double value);
    void writeInteger(int sheet, int column, int row, qint64 value);
    // Written as a day number with a date format; an invalid date-time is day
    // 0, 30/12/1899.
    void writeDateTime(int sheet, int column, int row, const QDateTime &value);

    double columnWidth(int sheet, int column) const;
    void setColumnWidth(int sheet, int column, double width);

    // The cell last written at (column, row); a Text cell with a null value
    // when there is none.
    Cell cell(int sheet, int column, int row) const;

    // Writes the workbook to `path`; throws Error when the file cannot be
    // written. The file name is left as it is.
    void save(const QString &path) const;

private:
    struct Sheet
    {
        QString name;
        QMap<QPair<int, int>, Cell> cells; // (row, column)
        QMap<int, double> widths;
    };

    Sheet &sheetAt(int sheet);
    const Sheet &sheetAt(int sheet) const;
    void put(int sheet, int column, int row, Cell cell);

    QString m_fileName;
    QList<Sheet> m_sheets;
};

} // namespace xlsx
