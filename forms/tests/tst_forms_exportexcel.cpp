/*
 * Runs the print form's two spreadsheet exports on rows in a test server and reads the written
 * workbooks back with openpyxl, so the writer is not checked by its own code. init() stores two
 * rows for each test, addRow() adds special cases and openQuery() opens the SELECT to export.
 * read() turns cells into typed strings, where "n:123" and "s:00123" tell a number from a text.
 * exportar_excel2 chooses cell types by field type and tells failures in a message; exportar_excel
 * goes by how the value's text reads and lets errors reach its caller.
 */
#include "app/guard.h"
#include "app/libraryapplication.h"
#include "db/database.h"
#include "db/daynumber.h"
#include "db/query.h"
#include "forms/tf_print_form5.h"
#include "office/spreadsheetsession.h"
#include "regional/regionalsettings.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testserver.h"
#include "xlsx/workbook.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using app::LibraryApplication;

namespace {

// Reads a workbook back with openpyxl: the sheet names, and per sheet every
// cell that holds a value, as "A1" -> "s:text", "n:number", "d:iso date" or
// "t:iso time" (a date cell before day 1),
// and the column widths that were set.
const char *const readWorkbook = R"(
import datetime, json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "cells": {}, "widths": {}}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if v is None:
                continue
            if isinstance(v, datetime.datetime):
                cells[c.coordinate] = "d:" + v.isoformat()
            elif isinstance(v, datetime.time):
                cells[c.coordinate] = "t:" + v.isoformat()
            elif isinstance(v, (int, float)):
                cells[c.coordinate] = "n:" + repr(v)
            else:
                cells[c.coordinate] = "s:" + v
    out["cells"][ws.title] = cells
    out["widths"][ws.title] = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
print(json.dumps(out))
)";

// What read() found in a file, with cells and widths kept per sheet title. `ok` stays false when
// reading failed, so tests check it before they rely on an empty map, which may also mean an empty
// sheet.
struct Workbook
{
    QStringList sheets;
    QVariantMap allCells;
    QVariantMap allWidths;
    bool ok = false;

    QVariantMap cells(const QString &sheet) const { return allCells.value(sheet).toMap(); }
    // An absent cell gives an empty string, which no cell with a value can give, as those carry a
    // type prefix.
    QString cell(const QString &sheet, const QString &ref) const
    {
        return cells(sheet).value(ref).toString();
    }
    // -1 means that the file sets no width of its own for the column, because the script lists
    // only customised widths.
    double width(const QString &sheet, const QString &column) const
    {
        return allWidths.value(sheet).toMap().value(column, -1.0).toDouble();
    }
};

// Runs the script in a Python process and parses the JSON it prints. An interpreter that does not
// start, a run over 60 seconds or a file openpyxl cannot load logs the error output and returns a
// Workbook with `ok` false, which some tests expect.
Workbook read(const QString &path)
{
    QProcess python;
    // With -c, Python puts the next argument in sys.argv[1], where the script looks for the path.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(readWorkbook), path});
    Workbook workbook;
    // The wait has to come first, as the exit code has no meaning while the process still runs.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return workbook;
    }
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    workbook.sheets = json.value(QStringLiteral("sheets")).toVariant().toStringList();
    workbook.allCells = json.value(QStringLiteral("cells")).toVariant().toMap();
    workbook.allWidths = json.value(QStringLiteral("widths")).toVariant().toMap();
    workbook.ok = true;
    return workbook;
}

// The messages are compared whole: `question` follows a finished exportar_excel2, `failure` a
// failed one, and `success` a finished exportar_excel.
const QString question = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString failure = QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                       "instalado o programa: Office ou OpenOffice.");
const QString success = QStringLiteral("Relatório exportado com sucesso");

// The rows the exports read: a code kept as text, a name, a weight, a count of
// boxes and a date, held in a server table without constraints on them.
const QString exportRows = QStringLiteral(
    "(SELECT DOCUMENTO AS CODIGO, ESPECIE AS NOME, CHAVE AS PESO, CODIGO_EMPRESA AS CAIXAS,"
    " DATA FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO) EXP_TESTE");

} // namespace

// The print form's spreadsheet exports, read back from the written files.
class tst_FormsExportExcel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase() runs once before all tests, init() and cleanup() around every test function
    // and every data row.
    void initTestCase();
    void init();
    void cleanup();

    void excel2WritesHeaderAndRowsByFieldType();
    void excel2SheetsAccumulateOnOneForm();
    void excel2EmptyQueryWritesTheHeaderOnly();
    void excel2FailureIsToldNotRaised();
    void excelDecidesTypesByTheValuesText();
    void dateFieldIsADateCellWhateverTheSeparator_data();
    void dateFieldIsADateCellWhateverTheSeparator();
    void dateCellsKeepTheWallClock_data();
    void dateCellsKeepTheWallClock();
    void excelColumnWidthsOnlyGrow();
    void excelEmptyQueryWritesNoHeader();
    void excelAsksBeforeOverwriting_data();
    void excelAsksBeforeOverwriting();
    void excelErrorsReachTheCaller();

private:
    // `sql` reads the export rows as %1.
    void openQuery(const QString &sql);
    void addRow(const QString &codigo, const QVariant &nome, const QVariant &peso,
                const QVariant &caixas, const QDateTime &data);

    // Destroyed in reverse order, so the query goes before its database and the database before
    // the server whose handle it uses.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Filled by the exception handler; it stays empty when an export deals with a failure itself.
    QStringList m_errors;
};

// Numbers and dates as the users in Brazil read them.
void tst_FormsExportExcel::initTestCase()
{
    // The locale decides how exportar_excel reads a text: with it "1,5" is a number and
    // "31/12/2023" a date with the day first.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

// The rows can be added only once the database has its handle, because addRow() reaches the
// database by name.
void tst_FormsExportExcel::init()
{
    m_errors.clear();
    LibraryApplication::instance().setExceptionHandler(
        [this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
    m_server = std::make_unique<TestServer>();
    m_database = std::make_unique<db::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setDriverName(TestServer::driverName());
    m_database->setHandle(m_server->hostHandle());
    // One row with every column filled, and below it one with nothing but a code, so a test that
    // reads both meets a null in each of the other columns.
    addRow(QStringLiteral("00123"), QStringLiteral("Picanha"), 1.5, 7,
           db::wallClock(QDate(2024, 1, 15)));
    addRow(QStringLiteral("0042"), {}, {}, {}, {});
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_FormsExportExcel::cleanup()
{
    LibraryApplication::instance().clearExceptionHandler();
    // Takes back the starter that excelErrorsReachTheCaller() installs. It is set for the whole
    // process, so the tests after it would fail to start a session.
    office::SpreadsheetSession::setStarter(nullptr);
    m_query.reset();
    m_database.reset();
    m_server.reset();
}

// Puts the derived table in place of %1 and opens the query. The previous query is destroyed here,
// so a pointer to it must not be kept across calls.
void tst_FormsExportExcel::openQuery(const QString &sql)
{
    m_query = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    m_query->setSqlText(sql.arg(exportRows));
    m_query->open();
}

// Inserts one row with bound parameters. A null QVariant or an invalid date-time is stored as
// NULL, which is what `{}` means in the calls.
void tst_FormsExportExcel::addRow(const QString &codigo, const QVariant &nome, const QVariant &peso,
                                  const QVariant &caixas, const QDateTime &data)
{
    db::Query insert(QStringLiteral("Data_Base"));
    insert.setSqlText(QStringLiteral("INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"
                                     " (DOCUMENTO, ESPECIE, CHAVE, CODIGO_EMPRESA, DATA)"
                                     " VALUES (:CODIGO, :NOME, :PESO, :CAIXAS, :DATA)"));
    insert.paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    if (nome.isNull())
        insert.paramByName(QStringLiteral("NOME")).setNull(db::FieldType::String);
    else
        insert.paramByName(QStringLiteral("NOME")).setAsString(nome.toString());
    // Weight and box count are both bound as floating point, so the 7 boxes of the first row go in
    // as 7.0. A null is given a type as well.
    for (const auto &[name, value] :
         {std::pair{QStringLiteral("PESO"), peso}, std::pair{QStringLiteral("CAIXAS"), caixas}}) {
        if (value.isNull())
            insert.paramByName(name).setNull(db::FieldType::Float);
        else
            insert.paramByName(name).setAsFloat(value.toDouble());
    }
    // A default-constructed QDateTime is invalid and stands for "no date".
    if (data.isValid())
        insert.paramByName(QStringLiteral("DATA")).setAsDateTime(data);
    else
        insert.paramByName(QStringLiteral("DATA")).setNull(db::FieldType::DateTime);
    insert.execSql();
}

// Covers the plain case of exportar_excel2: header, a full row, a row of nulls, the closing
// question and the sheets in the file.
void tst_FormsExportExcel::excel2WritesHeaderAndRowsByFieldType()
{
    openQuery(QStringLiteral("SELECT CODIGO, NOME, PESO, CAIXAS, DATA FROM %1"
                             " ORDER BY CODIGO"));
    // Field 1 is NOME, so B1 must show "Produto", while the other headers show their field names.
    m_query->field(1).setDisplayLabel(QStringLiteral("Produto"));
    ScriptedDialogs dialogs;
    dialogs.answers << app::Dialogs::No;
    TF_Print_Form5 form;
    const QString path = m_dir->filePath(QStringLiteral("dados.xlsx"));

    // guard() returns true when nothing was raised.
    QVERIFY(app::guard(&form, [&] { form.exportar_excel2(m_query.get(), path); }));

    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].caption, QStringLiteral(".:: Processo Concluído ::."));
    QCOMPARE(dialogs.shown[0].text, question);
    QCOMPARE(dialogs.shown[0].icon, app::Dialogs::Icon::Question);
    QCOMPARE(dialogs.shown[0].buttons, app::Dialogs::Yes | app::Dialogs::No);
    // The export walks the query to its end and leaves it there, which a caller that goes on using
    // the query has to expect.
    QVERIFY(m_query->eof());

    const Workbook book = read(path);
    QVERIFY(book.ok);
    QCOMPARE(book.sheets, (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2")}));
    // The whole map is compared, so a cell too many fails as well. B3 is left out on purpose: a
    // null text leaves no value in its cell.
    const QVariantMap expected{
        {QStringLiteral("A1"), QStringLiteral("s:CODIGO")},
        {QStringLiteral("B1"), QStringLiteral("s:Produto")},
        {QStringLiteral("C1"), QStringLiteral("s:PESO")},
        {QStringLiteral("D1"), QStringLiteral("s:CAIXAS")},
        {QStringLiteral("E1"), QStringLiteral("s:DATA")},
        // A text code keeps its leading zeros: the field's type decides.
        {QStringLiteral("A2"), QStringLiteral("s:00123")},
        {QStringLiteral("B2"), QStringLiteral("s:Picanha")},
        {QStringLiteral("C2"), QStringLiteral("n:1.5")},
        {QStringLiteral("D2"), QStringLiteral("n:7")},
        {QStringLiteral("E2"), QStringLiteral("d:2024-01-15T00:00:00")},
        {QStringLiteral("A3"), QStringLiteral("s:0042")},
        // Nulls: 0 for the number, integer and date-time fields, no text.
        {QStringLiteral("C3"), QStringLiteral("n:0")},
        {QStringLiteral("D3"), QStringLiteral("n:0")},
        // (a date cell of day 0, read back as the time 00:00)
        {QStringLiteral("E3"), QStringLiteral("t:00:00:00")},
    };
    QCOMPARE(book.cells(QStringLiteral("Relatório")), expected);
    QVERIFY(book.cells(QStringLiteral("Sheet2")).isEmpty());
}

// The form remembers its earlier exports: each further export adds one empty sheet, while the data
// sheet starts afresh.
void tst_FormsExportExcel::excel2SheetsAccumulateOnOneForm()
{
    ScriptedDialogs dialogs;
    // One answer for each of the three exports below.
    dialogs.answers << app::Dialogs::No << app::Dialogs::No << app::Dialogs::No;
    TF_Print_Form5 form;
    openQuery(QStringLiteral("SELECT CODIGO, NOME FROM %1"));
    const QString first = m_dir->filePath(QStringLiteral("primeiro.xlsx"));
    form.exportar_excel2(m_query.get(), first);

    // The second export on the same form: the first sheet holds only the new
    // rows, and one more empty sheet has been appended.
    openQuery(QStringLiteral("SELECT NOME FROM %1 WHERE CODIGO = '00123'"));
    const QString second = m_dir->filePath(QStringLiteral("segundo.xlsx"));
    form.exportar_excel2(m_query.get(), second);

    const Workbook book = read(second);
    QVERIFY(book.ok);
    QCOMPARE(book.sheets, (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2"),
                                       QStringLiteral("Sheet3")}));
    // One field and one row make two cells. Had the first export's cells stayed, B1, B2 and A3
    // would show up here.
    const QVariantMap expected{{QStringLiteral("A1"), QStringLiteral("s:NOME")},
                               {QStringLiteral("A2"), QStringLiteral("s:Picanha")}};
    QCOMPARE(book.cells(QStringLiteral("Relatório")), expected);
    // The second export leaves the file of the first as it was.
    QCOMPARE(read(first).sheets.size(), 2);

    // A fresh form starts again with the data sheet and one empty sheet.
    TF_Print_Form5 fresh;
    const QString third = m_dir->filePath(QStringLiteral("terceiro.xlsx"));
    fresh.exportar_excel2(m_query.get(), third);
    QCOMPARE(read(third).sheets.size(), 2);
}

// Without rows exportar_excel2 still writes the header and asks its question, whereas
// exportar_excel leaves the header out.
void tst_FormsExportExcel::excel2EmptyQueryWritesTheHeaderOnly()
{
    openQuery(QStringLiteral("SELECT CODIGO, PESO FROM %1 WHERE 1 = 0"));
    ScriptedDialogs dialogs;
    dialogs.answers << app::Dialogs::No;
    TF_Print_Form5 form;
    const QString path = m_dir->filePath(QStringLiteral("vazio.xlsx"));
    form.exportar_excel2(m_query.get(), path);

    QCOMPARE(dialogs.texts(), QStringList{question});
    const QVariantMap expected{{QStringLiteral("A1"), QStringLiteral("s:CODIGO")},
                               {QStringLiteral("B1"), QStringLiteral("s:PESO")}};
    QCOMPARE(read(path).cells(QStringLiteral("Relatório")), expected);
}

void tst_FormsExportExcel::excel2FailureIsToldNotRaised()
{
    openQuery(QStringLiteral("SELECT CODIGO FROM %1"));
    ScriptedDialogs dialogs;
    TF_Print_Form5 form;
    // The folder "sem-pasta" is never created, so saving must fail.
    const QString path = m_dir->filePath(QStringLiteral("sem-pasta/dados.xlsx"));

    // True although the save fails: exportar_excel2 catches the error and shows a message, so
    // nothing reaches the guard or m_errors.
    QVERIFY(app::guard(&form, [&] { form.exportar_excel2(m_query.get(), path); }));

    QVERIFY(m_errors.isEmpty());
    QCOMPARE(dialogs.texts(), QStringList{failure});
    QCOMPARE(dialogs.shown[0].icon, app::Dialogs::Icon::Information);
    QCOMPARE(dialogs.shown[0].buttons, app::Dialogs::Buttons(app::Dialogs::Ok));
    QVERIFY(!QFile::exists(path));
}

// exportar_excel looks at the text of each value and not at the field's type, so the same code
// "00123" that exportar_excel2 keeps as text becomes the number 123.
void tst_FormsExportExcel::excelDecidesTypesByTheValuesText()
{
    // The name is a text field that holds a date, and the code is a text that cannot be read as a
    // number. Codes sort as text, "00123", "0042", "abc", so this row lands in sheet row 4.
    addRow(QStringLiteral("abc"), QStringLiteral("31/12/2023"), 2, 3, {});
    openQuery(QStringLiteral("SELECT CODIGO, NOME, PESO, DATA FROM %1 ORDER BY CODIGO"));
    ScriptedDialogs dialogs;
    TF_Print_Form5 form;
    const QString path = m_dir->filePath(QStringLiteral("automacao.xlsx"));

    // With 0 as the column count, all four fields of the query are written.
    QVERIFY(app::guard(&form, [&] { form.exportar_excel(m_query.get(), path, 0); }));

    QVERIFY(m_errors.isEmpty());
    // This export only reports success; it does not offer to open the file, so no answer is
    // queued.
    QCOMPARE(dialogs.texts(), QStringList{success});
    QCOMPARE(dialogs.shown[0].icon, app::Dialogs::Icon::Information);
    QVERIFY(m_query->eof());
    const Workbook book = read(path);
    QVERIFY(book.ok);
    QCOMPARE(book.sheets.size(), 1);
    const QString sheet = book.sheets.value(0);
    const QVariantMap expected{
        {QStringLiteral("A1"), QStringLiteral("s:CODIGO")},
        {QStringLiteral("B1"), QStringLiteral("s:NOME")},
        {QStringLiteral("C1"), QStringLiteral("s:PESO")},
        {QStringLiteral("D1"), QStringLiteral("s:DATA")},
        // A text code that reads as a number loses its leading zeros.
        {QStringLiteral("A2"), QStringLiteral("n:123")},
        {QStringLiteral("B2"), QStringLiteral("s:Picanha")},
        // 1.5 reads as a number with the locale's decimal comma.
        {QStringLiteral("C2"), QStringLiteral("n:1.5")},
        {QStringLiteral("D2"), QStringLiteral("d:2024-01-15T00:00:00")},
        {QStringLiteral("A3"), QStringLiteral("n:42")},
        {QStringLiteral("A4"), QStringLiteral("s:abc")},
        // Text that reads as a date in the locale becomes a date.
        {QStringLiteral("B4"), QStringLiteral("d:2023-12-31T00:00:00")},
        {QStringLiteral("C4"), QStringLiteral("n:2")},
        // Nulls (B3, C3, D3, D4) are written as empty text.
    };
    QCOMPARE(book.cells(sheet), expected);
}

// Three separators times two exports make six rows. The "." is the hard case, because it is also
// the thousand separator set in the test, so 15.01.2024 looks much like a grouped number.
void tst_FormsExportExcel::dateFieldIsADateCellWhateverTheSeparator_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("automation"); // exportar_excel, otherwise exportar_excel2
    for (const char *separator : {"/", "-", "."}) {
        const QString s = QString::fromLatin1(separator);
        QTest::addRow("separator %s, written by the program", separator) << s << true;
        QTest::addRow("separator %s, written directly", separator) << s << false;
    }
}

void tst_FormsExportExcel::dateFieldIsADateCellWhateverTheSeparator()
{
    QFETCH(QString, separator);
    QFETCH(bool, automation);
    // The settings hold for the whole process. The guard below puts them back on every way out,
    // also when a check fails and returns early.
    const report::RegionalSettings saved = report::RegionalSettings::current();
    report::RegionalSettings settings = saved;
    settings.setDecimalSeparator(QStringLiteral(","));
    settings.setThousandSeparator(QStringLiteral("."));
    settings.setDateSeparator(separator);
    // Gives "dd-MM-yyyy" for "-", so the date's text really contains the separator being tested.
    settings.setShortDateFormat(QStringLiteral("dd%1MM%1yyyy").arg(separator));
    report::RegionalSettings::setCurrent(settings);
    const auto restore = qScopeGuard([&] { report::RegionalSettings::setCurrent(saved); });

    // The row without a date is left out, which makes B2 the cell for 15 January 2024.
    openQuery(QStringLiteral("SELECT CODIGO, DATA FROM %1 WHERE DATA IS NOT NULL"));
    ScriptedDialogs dialogs;
    // Used by exportar_excel2 alone; the other export asks nothing when the file is new.
    dialogs.answers << app::Dialogs::No;
    TF_Print_Form5 form;
    const QString path = m_dir->filePath(QStringLiteral("datas.xlsx"));
    QVERIFY(app::guard(&form, [&] {
        if (automation)
            form.exportar_excel(m_query.get(), path, 0);
        else
            form.exportar_excel2(m_query.get(), path);
    }));

    QVERIFY(m_errors.isEmpty());
    const Workbook book = read(path);
    QVERIFY(book.ok);
    QCOMPARE(book.cell(book.sheets.value(0), QStringLiteral("B2")),
             QStringLiteral("d:2024-01-15T00:00:00"));
}

// Each row is a moment where going through UTC or elapsed time could shift the value. On 4
// November 2018 clocks in São Paulo jumped from 00:00 to 01:00, so 01:30 came only 30 minutes
// after midnight, and a count of elapsed time would show 00:30.
void tst_FormsExportExcel::dateCellsKeepTheWallClock_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a date") << QDate(2024, 1, 15) << QTime(0, 0)
                            << QStringLiteral("d:2024-01-15T00:00:00");
    QTest::newRow("an afternoon in summer time")
        << QDate(2018, 1, 15) << QTime(15, 30) << QStringLiteral("d:2018-01-15T15:30:00");
    QTest::newRow("the night summer time began")
        << QDate(2018, 11, 4) << QTime(1, 30) << QStringLiteral("d:2018-11-04T01:30:00");
    QTest::newRow("before the zone's standard time")
        << QDate(1900, 3, 1) << QTime(12, 0) << QStringLiteral("d:1900-03-01T12:00:00");
}

// Stored date-times are wall-clock values: a cell holds the same day and time
// in every time zone, also in one with summer time and a local mean time
// before its standard time.
void tst_FormsExportExcel::dateCellsKeepTheWallClock()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, shown);
    // qgetenv() gives a null array for an unset variable and an empty one for an empty value, so
    // the guard can restore either state.
    const QByteArray savedZone = qgetenv("TZ");
    // Set before the QDateTime below is made, so that its local time falls under this zone's
    // rules.
    qputenv("TZ", "America/Sao_Paulo");
    const auto restore = qScopeGuard([&] {
        if (savedZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedZone);
    });

    xlsx::Workbook workbook;
    // Writes through the workbook class directly, without query or form. Positions count from 0,
    // so 0, 0, 0 comes back as A1 of the first sheet.
    workbook.writeDateTime(0, 0, 0, QDateTime(date, time));
    const QString path = m_dir->filePath(QStringLiteral("relogio.xlsx"));
    workbook.save(path);

    const Workbook book = read(path);
    QVERIFY(book.ok);
    QCOMPARE(book.cell(book.sheets.value(0), QStringLiteral("A1")), shown);
}

// A value widens its column only when it is longer than the column's present width, and then to
// its length plus 10. The 19 characters of "Contrafilé especial" stay below the 25 set by the long
// header; under a short header they exceed the default width and give 29.
void tst_FormsExportExcel::excelColumnWidthsOnlyGrow()
{
    // The code "1" sorts after "00123" and "0042", so the longest name is the last one written.
    addRow(QStringLiteral("1"), QStringLiteral("Contrafilé especial"), {}, {}, {});
    openQuery(QStringLiteral("SELECT CODIGO, NOME AS NOME_DO_PRODUTO_LONGO FROM %1"
                             " ORDER BY CODIGO"));
    ScriptedDialogs dialogs;
    TF_Print_Form5 form;
    const QString path = m_dir->filePath(QStringLiteral("larguras.xlsx"));
    form.exportar_excel(m_query.get(), path, 0);

    const Workbook book = read(path);
    QVERIFY(book.ok);
    const QString sheet = book.sheets.value(0);
    // "CODIGO" (6) fits the default width; "00123" (5) too.
    QCOMPARE(book.width(sheet, QStringLiteral("A")), -1.0);
    // The header (22) widens B to 25; "Contrafilé especial" (19) does not
    // narrow it, while "Picanha" never did.
    // (The file keeps widths rounded to whole pixels.)
    QVERIFY(qAbs(book.width(sheet, QStringLiteral("B")) - 25.0) < 1.0);

    openQuery(QStringLiteral("SELECT NOME AS N FROM %1 ORDER BY CODIGO"));
    const QString second = m_dir->filePath(QStringLiteral("larguras2.xlsx"));
    form.exportar_excel(m_query.get(), second, 0);
    // The header (1) fits; "Contrafilé especial" (19) widens it to 29.
    const Workbook book2 = read(second);
    QVERIFY(qAbs(book2.width(book2.sheets.value(0), QStringLiteral("A")) - 29.0) < 1.0);
}

// No rows means no header either, yet the workbook is still saved and reported as a success.
void tst_FormsExportExcel::excelEmptyQueryWritesNoHeader()
{
    openQuery(QStringLiteral("SELECT CODIGO FROM %1 WHERE 1 = 0"));
    ScriptedDialogs dialogs;
    TF_Print_Form5 form;
    const QString path = m_dir->filePath(QStringLiteral("vazio.xlsx"));
    form.exportar_excel(m_query.get(), path, 0);

    QCOMPARE(dialogs.texts(), QStringList{success});
    const Workbook book = read(path);
    QVERIFY(book.ok);
    QVERIFY(book.cells(book.sheets.value(0)).isEmpty());
}

void tst_FormsExportExcel::excelAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no keeps the file, silently") << int(app::Dialogs::No) << false;
    QTest::newRow("yes replaces it") << int(app::Dialogs::Yes) << true;
}

// An existing file is replaced only after a Yes. A No ends the export without another message and
// without an error.
void tst_FormsExportExcel::excelAsksBeforeOverwriting()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    openQuery(QStringLiteral("SELECT CODIGO FROM %1"));
    const QString path = m_dir->filePath(QStringLiteral("existente.xlsx"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Plain text is no workbook, so read() fails for as long as the old content is there; `ok`
        // therefore tells whether the file was replaced.
        file.write("antigo");
    }
    ScriptedDialogs dialogs;
    dialogs.answers << app::Dialogs::Button(answer);
    TF_Print_Form5 form;
    form.exportar_excel(m_query.get(), path, 0);

    // value(0) returns an empty entry if no dialog came up, so the test fails here before the
    // indexing below could go out of range.
    QCOMPARE(dialogs.shown.value(0).text,
             QStringLiteral(
                 "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"));
    QCOMPARE(dialogs.shown[0].icon, app::Dialogs::Icon::Warning);
    QCOMPARE(dialogs.shown[0].buttons, app::Dialogs::Yes | app::Dialogs::No);
    // After Yes the success message follows the question; after No the question stands alone.
    QCOMPARE(dialogs.shown.size(), replaced ? 2 : 1);
    QCOMPARE(read(path).ok, replaced);
}

// Unlike exportar_excel2, this export passes its errors on: each of the three failures makes
// guard() return false, adds one entry to m_errors and shows no message of its own.
void tst_FormsExportExcel::excelErrorsReachTheCaller()
{
    openQuery(QStringLiteral("SELECT CODIGO, NOME FROM %1"));
    ScriptedDialogs dialogs;
    TF_Print_Form5 form;

    // More columns than fields: the first missing field raises.
    const QString path = m_dir->filePath(QStringLiteral("colunas.xlsx"));
    // The query has two fields and three columns are asked for, so the third column raises in the
    // middle of the export.
    QVERIFY(!app::guard(&form, [&] { form.exportar_excel(m_query.get(), path, 3); }));
    QCOMPARE(m_errors.size(), 1);
    // An override cursor left behind by the failed export would stay on for the whole application.
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!QFile::exists(path));

    // A save error.
    const QString missing = m_dir->filePath(QStringLiteral("sem-pasta/dados.xlsx"));
    // The same missing folder that exportar_excel2 answers with a message.
    QVERIFY(!app::guard(&form, [&] { form.exportar_excel(m_query.get(), missing, 0); }));
    QCOMPARE(m_errors.size(), 2);

    // The application cannot be started.
    office::SpreadsheetSession::setStarter([]() -> std::unique_ptr<office::SpreadsheetSession> {
        throw std::runtime_error("no spreadsheet application");
    });
    // The first failure wrote nothing to `path`, so no question about overwriting gets in the way
    // and the export goes as far as starting the session.
    QVERIFY(!app::guard(&form, [&] { form.exportar_excel(m_query.get(), path, 0); }));
    // The third entry carries the starter's own text, so the exception arrives unchanged.
    QCOMPARE(m_errors.value(2), QStringLiteral("no spreadsheet application"));
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_MAIN(tst_FormsExportExcel)
#include "tst_forms_exportexcel.moc"
