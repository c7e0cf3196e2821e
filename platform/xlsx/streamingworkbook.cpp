/*
 * Streams a spreadsheet to disk through libxlsxwriter and hides the library's handles and error
 * codes behind sheet indexes and thrown Errors. The constructor opens a temporary file and starts
 * the library's workbook on its name; addSheet() then hands out the index that the other calls
 * pass back. Cell writes go through sheetAt() for the sheet, format() for a shared cell format and
 * check() for the result. save() must come last: it lets the library finish the temporary file,
 * then commits that file to the target path.
 */
#include "xlsx/streamingworkbook.h"

#include "xlsx/xlsxerror.h"

#include "base/atomicfile.h"
#include "base/nativepath.h"

#include "db/daynumber.h"

#include <xlsxwriter.h>

namespace xlsx {

namespace {

// The sheet size of the xlsx format, 2^20 rows by 2^14 columns. Used by cellName(); the write
// calls rely on the library's own range error, which check() raises.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

} // namespace

StreamingWorkbook::StreamingWorkbook(const QString &path)
    : m_path(path), m_file(std::make_unique<base::AtomicFile>(path))
{
    // The writer makes its file by name: it does so in a private folder beside
    // the target, which it takes the place of once complete.
    try {
        m_file->openForNamedWriter();
    } catch (const base::Error &e) {
        // Turned into this module's Error, with message and detail kept, so that a caller catching
        // xlsx::Error also gets file failures.
        throw Error(e.message(), e.detail());
    }
    const QByteArray fileName = base::NativePath::encode(m_file->temporaryPath());
    lxw_workbook_options options{};
    // In this mode the library flushes a row as soon as a write moves on to a later one, which is
    // why rows have to arrive in rising order.
    options.constant_memory = LXW_TRUE;
    m_handle = workbook_new_opt(fileName.constData(), &options);
    // A throw here skips the destructor, but there is no handle to free, and m_file is destroyed
    // as a finished member.
    if (!m_handle)
        throw Error(QStringLiteral("Could not create the workbook '%1'")
                        .arg(base::NativePath::readable(path)));
}

StreamingWorkbook::~StreamingWorkbook()
{
    // Set only when save() was not reached: the workbook is freed without being written. m_file
    // goes afterwards, since members are destroyed after this body.
    if (m_handle)
        lxw_workbook_free(m_handle);
}

int StreamingWorkbook::addSheet(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    // The library refuses a name already taken by another sheet as well as a malformed one. A null
    // handle, as after save(), ends in the same Error.
    if (!m_handle || workbook_validate_sheet_name(m_handle, utf8.constData()) != LXW_NO_ERROR)
        throw Error(QStringLiteral("Invalid sheet name '%1'").arg(name));
    lxw_worksheet *sheet = workbook_add_worksheet(m_handle, utf8.constData());
    if (!sheet)
        throw Error(QStringLiteral("Could not add the sheet '%1'").arg(name));
    // Both lists grow together, so one index serves for the sheet and its name; the third sheet
    // added gets index 2.
    m_sheets.append(sheet);
    m_sheetNames.append(utf8);
    return int(m_sheets.size()) - 1;
}

lxw_worksheet *StreamingWorkbook::sheetAt(int sheet) const
{
    if (sheet < 0 || sheet >= m_sheets.size())
        throw Error(QStringLiteral("Sheet index %1 out of range").arg(sheet));
    return m_sheets[sheet];
}

// Gives one shared format for each pair of code and weight, made on first use. The workbook owns
// the formats, so the pointers in m_formats last only as long as the handle.
lxw_format *StreamingWorkbook::format(const QString &code, bool bold)
{
    // A null format means the library's default cell format.
    if (code.isEmpty() && !bold)
        return nullptr;
    // The prefix keeps bold and normal apart for the same code: "#,0.00" is stored as "b:#,0.00"
    // or "n:#,0.00".
    const QString key = (bold ? QStringLiteral("b:") : QStringLiteral("n:")) + code;
    auto it = m_formats.constFind(key);
    if (it != m_formats.cend())
        return it.value();
    lxw_format *made = workbook_add_format(m_handle);
    if (!code.isEmpty())
        format_set_num_format(made, code.toUtf8().constData());
    if (bold)
        format_set_bold(made);
    m_formats.insert(key, made);
    return made;
}

// Takes a plain int because the header does not include the library's own header; the value is
// cast back to look up its text.
void StreamingWorkbook::check(int error, const QString &what) const
{
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("Could not write %1 of the workbook '%2': %3")
                        .arg(what, base::NativePath::readable(m_path),
                             QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void StreamingWorkbook::writeText(int sheet, int row, int column, const QString &text, bool bold)
{
    // Returns before the sheet index is looked at, so an empty text leaves the cell untouched,
    // bold or not.
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(sheetAt(sheet), lxw_row_t(row), lxw_col_t(column),
                                 utf8.constData(), format({}, bold)),
          QStringLiteral("a cell"));
}

void StreamingWorkbook::writeNumber(int sheet, int row, int column, double value,
                                    const QString &format, bool bold)
{
    // The parameter hides the method of the same name, hence this->format.
    check(worksheet_write_number(sheetAt(sheet), lxw_row_t(row), lxw_col_t(column), value,
                                 this->format(format, bold)),
          QStringLiteral("a cell"));
}

void StreamingWorkbook::writeDateTime(int sheet, int row, int column, const QDateTime &value,
                                      const QString &format)
{
    // An invalid date-time leaves the cell unwritten rather than storing a day number.
    if (!value.isValid())
        return;
    writeNumber(sheet, row, column, db::toDayNumber(value), format);
}

void StreamingWorkbook::writeFormula(int sheet, int row, int column, const QString &formula,
                                     double value, const QString &format, bool bold)
{
    const QByteArray utf8 = formula.toUtf8();
    // The value is stored beside the formula as its cached result; the library itself calculates
    // nothing.
    check(worksheet_write_formula_num(sheetAt(sheet), lxw_row_t(row), lxw_col_t(column),
                                      utf8.constData(), this->format(format, bold), value),
          QStringLiteral("a formula"));
}

void StreamingWorkbook::setColumnWidth(int sheet, int column, double width)
{
    // The same column as first and last limits the width to one column; the null format sets no
    // default format for it.
    check(
        worksheet_set_column(sheetAt(sheet), lxw_col_t(column), lxw_col_t(column), width, nullptr),
        QStringLiteral("a column width"));
}

void StreamingWorkbook::freezeRows(int sheet, int rows)
{
    // Zero columns keeps horizontal scrolling free. The library call returns no code, so only a
    // bad sheet index throws here.
    worksheet_freeze_panes(sheetAt(sheet), lxw_row_t(rows), 0);
}

void StreamingWorkbook::autoFilter(int sheet, int firstRow, int firstColumn, int lastRow,
                                   int lastColumn)
{
    // Both corners are inclusive, and firstRow is the heading row that carries the filter buttons.
    check(worksheet_autofilter(sheetAt(sheet), lxw_row_t(firstRow), lxw_col_t(firstColumn),
                               lxw_row_t(lastRow), lxw_col_t(lastColumn)),
          QStringLiteral("a filter"));
}

// Builds a chart of one series and attaches it to the sheet. The ranges may lie on other sheets,
// but those must have been added before, because their index is turned into a sheet name here.
void StreamingWorkbook::insertChart(int sheet, int row, int column, const Chart &chart)
{
    lxw_chart *made = workbook_add_chart(
        m_handle, chart.kind == ChartKind::Column ? LXW_CHART_COLUMN : LXW_CHART_LINE);
    if (!made)
        throw Error(QStringLiteral("Could not add a chart"));
    const QByteArray title = chart.title.toUtf8();
    chart_title_set_name(made, title.constData());
    // The ranges are left null and set by number below, which spares building formula strings.
    lxw_chart_series *series = chart_add_series(made, nullptr, nullptr);
    const QByteArray name = chart.series.name.toUtf8();
    chart_series_set_name(series, name.constData());
    const Range &c = chart.series.categories;
    const Range &v = chart.series.values;
    // The column is passed twice, as first and last: column 0 with rows 1 to 5 stands for
    // $A$2:$A$6 of the named sheet.
    chart_series_set_categories(series, m_sheetNames.value(c.sheet).constData(),
                                lxw_row_t(c.firstRow), lxw_col_t(c.column), lxw_row_t(c.lastRow),
                                lxw_col_t(c.column));
    chart_series_set_values(series, m_sheetNames.value(v.sheet).constData(), lxw_row_t(v.firstRow),
                            lxw_col_t(v.column), lxw_row_t(v.lastRow), lxw_col_t(v.column));
    if (!chart.valueFormat.isEmpty())
        chart_axis_set_num_format(made->y_axis, chart.valueFormat.toUtf8().constData());
    chart_legend_set_position(made, LXW_CHART_LEGEND_NONE);
    check(worksheet_insert_chart(sheetAt(sheet), lxw_row_t(row), lxw_col_t(column), made),
          QStringLiteral("a chart"));
}

void StreamingWorkbook::save()
{
    if (!m_handle)
        throw Error(QStringLiteral("The workbook '%1' was saved already")
                        .arg(base::NativePath::readable(m_path)));
    lxw_workbook *handle = m_handle;
    // Cleared before closing because workbook_close() frees the workbook even when it fails; the
    // destructor would otherwise free it twice. It also means a failed save cannot be retried.
    m_handle = nullptr;
    const lxw_error error = workbook_close(handle);
    if (error != LXW_NO_ERROR)
        throw Error(
            QStringLiteral("Could not save the workbook '%1': %2")
                .arg(base::NativePath::readable(m_path), QString::fromUtf8(lxw_strerror(error))));
    try {
        // Has to follow the close: the temporary file is a complete package only then.
        m_file->commit();
    } catch (const base::Error &e) {
        throw Error(e.message(), e.detail());
    }
}

QString StreamingWorkbook::cellName(int row, int column)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw Error(QStringLiteral("Cell (%1, %2) out of range").arg(column).arg(row));
    QString letters;
    // Letters count from A = 1 with no zero digit, hence the c - 1 in both places. Column 27
    // starts at c = 28 and gives B, then c = 1 gives A: "AB". The last column, 16383, gives "XFD".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace xlsx
