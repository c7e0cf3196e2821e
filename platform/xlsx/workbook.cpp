/*
 * Collects sheet names, cells and column widths in memory and turns them into a spreadsheet file
 * through libxlsxwriter. The typed write methods all go through put(), which checks the position
 * and stores the cell; nothing reaches the disk before save(). save() walks the sheets in order,
 * hands their widths and cells to the library, closes the workbook and only then commits the
 * temporary file to its target. Errors from the file layer are rethrown as xlsx::Error.
 */
#include "xlsx/workbook.h"

#include "xlsx/xlsxerror.h"

#include "base/atomicfile.h"
#include "base/nativepath.h"

#include "db/daynumber.h"

#include <xlsxwriter.h>

namespace xlsx {

namespace {

// Both are counts, and positions start at 0, so the last valid row is 1048575 and the last valid
// column 16383.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// A date-time cell holds the wall clock's day number, as the database does.
double dayNumber(const QDateTime &value)
{
    return value.isValid() ? db::toDayNumber(value) : 0.0;
}

// Midnight counts as having no time, so a value at exactly 00:00:00 is shown as a date alone. An
// invalid value has none either.
bool hasTime(const QVariant &value)
{
    const QDateTime dateTime = value.toDateTime();
    return dateTime.isValid() && dateTime.time() != QTime(0, 0);
}

QString describe(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Discards an unsaved libxlsxwriter workbook when writing stops half-way,
// so that no half-made file is written.
struct Writer
{
    // Non-null while the workbook is still to be discarded; save() clears it before closing the
    // workbook.
    lxw_workbook *handle;
    ~Writer()
    {
        if (handle)
            lxw_workbook_free(handle);
    }
};

} // namespace

Workbook::Workbook(QObject *parent) : QObject(parent)
{
    // Index 0 is valid from the start, and the first addSheet() on a fresh workbook gives
    // "Sheet2".
    m_sheets.append(Sheet{QStringLiteral("Sheet1"), {}, {}});
}

Workbook::~Workbook() = default;

// The reference holds only until m_sheets grows: addSheet() may move the sheets in memory.
Workbook::Sheet &Workbook::sheetAt(int sheet)
{
    if (sheet < 0 || sheet >= m_sheets.size())
        throw Error(QStringLiteral("Sheet index %1 out of range").arg(sheet));
    return m_sheets[sheet];
}

const Workbook::Sheet &Workbook::sheetAt(int sheet) const
{
    if (sheet < 0 || sheet >= m_sheets.size())
        throw Error(QStringLiteral("Sheet index %1 out of range").arg(sheet));
    return m_sheets[sheet];
}

QString Workbook::sheetName(int sheet) const
{
    return sheetAt(sheet).name;
}

int Workbook::addSheet()
{
    // The search starts at the sheet count plus one: with "Sheet1" and "Sheet3" it begins at 3,
    // finds that taken and gives "Sheet4". Case is ignored, so "SHEET3" would block it too.
    int number = int(m_sheets.size()) + 1;
    const auto taken = [this](const QString &name) {
        for (const Sheet &sheet : std::as_const(m_sheets)) {
            if (sheet.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    while (taken(QStringLiteral("Sheet%1").arg(number)))
        ++number;
    m_sheets.append(Sheet{QStringLiteral("Sheet%1").arg(number), {}, {}});
    return int(m_sheets.size()) - 1;
}

void Workbook::renameSheet(int sheet, const QString &name)
{
    Sheet &target = sheetAt(sheet);
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    bool valid = !name.isEmpty() && name.size() <= 31;
    for (const QChar c : name)
        valid = valid && !forbidden.contains(c);
    // The sheet itself is skipped, so a rename that changes only the case of its own name is
    // accepted. The name is assigned after all checks, so a refused one leaves the old name in
    // place.
    for (int i = 0; valid && i < m_sheets.size(); ++i)
        valid = i == sheet || m_sheets[i].name.compare(name, Qt::CaseInsensitive) != 0;
    if (!valid)
        throw Error(QStringLiteral("Invalid sheet name '%1'").arg(name));
    target.name = name;
}

void Workbook::clearSheet(int sheet)
{
    sheetAt(sheet).cells.clear();
}

void Workbook::put(int sheet, int column, int row, Cell cell)
{
    Sheet &target = sheetAt(sheet);
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw Error(QStringLiteral("Cell (%1, %2) out of range").arg(column).arg(row));
    // The key is row first, so the map runs row by row and left to right within a row, and save()
    // writes in that order. A second write to a position replaces the first, type included.
    target.cells.insert({row, column}, std::move(cell));
}

void Workbook::writeText(int sheet, int column, int row, const QString &text)
{
    put(sheet, column, row, Cell{CellType::Text, text});
}

void Workbook::writeFloat(int sheet, int column, int row, double value)
{
    put(sheet, column, row, Cell{CellType::Float, value});
}

void Workbook::writeInteger(int sheet, int column, int row, qint64 value)
{
    put(sheet, column, row, Cell{CellType::Integer, QVariant::fromValue(value)});
}

void Workbook::writeDateTime(int sheet, int column, int row, const QDateTime &value)
{
    put(sheet, column, row, Cell{CellType::DateTime, value});
}

double Workbook::columnWidth(int sheet, int column) const
{
    // The column is not range-checked here: one outside the sheet just gives the default width,
    // while a bad sheet index throws.
    return sheetAt(sheet).widths.value(column, DefaultColumnWidth);
}

void Workbook::setColumnWidth(int sheet, int column, double width)
{
    if (column < 0 || column >= MaxColumns)
        throw Error(QStringLiteral("Column %1 out of range").arg(column));
    sheetAt(sheet).widths.insert(column, width);
}

Workbook::Cell Workbook::cell(int sheet, int column, int row) const
{
    return sheetAt(sheet).cells.value({row, column});
}

void Workbook::save(const QString &path) const
{
    // The writer makes its file by name: it does so in a private folder
    // beside the target, and the workbook takes the target's place only once
    // it is complete.
    base::AtomicFile file(path);
    try {
        file.openForNamedWriter();
    } catch (const base::Error &e) {
        throw Error(e.message(), e.detail());
    }
    const QByteArray fileName = base::NativePath::encode(file.temporaryPath());
    // Declared after `file`, so when an exception unwinds, the workbook is freed before the
    // temporary file's owner is destroyed.
    Writer writer{workbook_new(fileName.constData())};
    if (!writer.handle)
        throw Error(QStringLiteral("Could not create the workbook '%1'")
                        .arg(base::NativePath::readable(path)));

    // Formats belong to the workbook and are freed with it.
    lxw_format *dateFormat = workbook_add_format(writer.handle);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format *dateTimeFormat = workbook_add_format(writer.handle);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");

    for (const Sheet &sheet : m_sheets) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet *worksheet = workbook_add_worksheet(writer.handle, name.constData());
        if (!worksheet)
            throw Error(QStringLiteral("Could not add the sheet '%1'").arg(sheet.name));
        for (auto it = sheet.widths.cbegin(); it != sheet.widths.cend(); ++it)
            worksheet_set_column(worksheet, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value(),
                                 nullptr);
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
            const auto row = lxw_row_t(it.key().first);
            const auto column = lxw_col_t(it.key().second);
            const Cell &cell = it.value();
            lxw_error error = LXW_NO_ERROR;
            switch (cell.type) {
            case CellType::Text: {
                // Empty text writes no cell to the file, though cell() still returns it from
                // memory.
                const QByteArray text = cell.value.toString().toUtf8();
                if (!text.isEmpty())
                    error =
                        worksheet_write_string(worksheet, row, column, text.constData(), nullptr);
                break;
            }
            case CellType::Float:
                error =
                    worksheet_write_number(worksheet, row, column, cell.value.toDouble(), nullptr);
                break;
            case CellType::Integer:
                // The library takes a double, which holds integers exactly up to 2^53:
                // 9007199254740993 goes out as 9007199254740992.
                error = worksheet_write_number(worksheet, row, column,
                                               double(cell.value.toLongLong()), nullptr);
                break;
            case CellType::DateTime:
                // An invalid date-time becomes 0.0 and, having no time, gets the date-only format.
                error = worksheet_write_number(worksheet, row, column,
                                               dayNumber(cell.value.toDateTime()),
                                               hasTime(cell.value) ? dateTimeFormat : dateFormat);
                break;
            }
            // One failed cell abandons the whole save: the throw comes before commit(), and Writer
            // discards the workbook.
            if (error != LXW_NO_ERROR)
                throw Error(QStringLiteral("Could not write a cell of sheet '%1': %2")
                                .arg(sheet.name, describe(error)));
        }
    }

    // workbook_close() frees the workbook even when it fails, so the handle is taken from Writer
    // first; otherwise its destructor would free it a second time.
    lxw_workbook *handle = writer.handle;
    writer.handle = nullptr;
    const lxw_error error = workbook_close(handle);
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("Could not save the workbook '%1': %2")
                        .arg(base::NativePath::readable(path), describe(error)));
    // The file is complete only once the workbook has closed without error, so the commit has to
    // come last.
    try {
        file.commit();
    } catch (const base::Error &e) {
        throw Error(e.message(), e.detail());
    }
}

} // namespace xlsx
