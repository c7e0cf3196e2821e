// The print form's export dialog and spreadsheet exports. The spreadsheet
// writer of a print form is its child object "XLS", made on first use; its
// sheets stay with the form from one export to the next.

#include "forms/tf_print_form5.h"

#include "app/ownedwindow.h"

#include "app/dialogs.h"
#include "app/formerror.h"
#include "app/waitcursor.h"
#include "db/daynumber.h"
#include "db/query.h"
#include "forms/printformlang.h"
#include "forms/u_relatorioexportar.h"
#include "office/openofficedesktop.h"
#include "office/spreadsheetprogram.h"
#include "office/spreadsheetsession.h"
#include "regional/regionalsettings.h"
#include "xlsx/workbook.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

xlsx::Workbook &XLS(TF_Print_Form5 *form)
{
    auto *workbook =
        form->findChild<xlsx::Workbook *>(QStringLiteral("XLS"), Qt::FindDirectChildrenOnly);
    if (!workbook) {
        workbook = new xlsx::Workbook(form);
        workbook->setObjectName(QStringLiteral("XLS"));
    }
    return *workbook;
}

// Writes the field's value at the current record into (column, row) of the
// first sheet, by the field's data type; a null reads as 0 for numbers and
// date-times and as empty text otherwise.
void writeField(xlsx::Workbook &workbook, db::Field &field, int column, int row)
{
    switch (field.dataType()) {
    case db::FieldType::Float:
        workbook.writeFloat(0, column, row, field.asFloat());
        break;
    case db::FieldType::Integer:
        workbook.writeInteger(0, column, row, field.asInteger());
        break;
    case db::FieldType::DateTime:
        workbook.writeDateTime(0, column, row, field.asDateTime());
        break;
    default:
        workbook.writeText(0, column, row, field.asString());
        break;
    }
}

// The field's value as text, numbers with the locale's decimal separator.
QString valueText(const db::Field &field)
{
    QString text = field.asString();
    if (field.asVariant().typeId() == QMetaType::Double)
        text.replace(QLatin1Char('.'), report::RegionalSettings::current().decimalSeparator());
    return text;
}

// Reads `text` as a floating-point number in the locale's notation: digits
// with the locale's decimal separator, an optional sign and exponent, no
// thousand separators.
bool toFloat(const QString &text, double *value)
{
    const QString decimal = report::RegionalSettings::current().decimalSeparator();
    QString plain = text.trimmed();
    if (decimal != QLatin1String(".")) {
        if (plain.contains(QLatin1Char('.')))
            return false;
        plain.replace(decimal, QStringLiteral("."));
    }
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(plain).hasMatch())
        return false;
    bool ok = false;
    *value = plain.toDouble(&ok);
    return ok;
}

// Reads `text` as a date in the locale's short date format: day, month and
// year in the format's order, separated by the date separator; without the
// year, the current one; a year of one or two digits within the 50 years
// before now or after.
bool toDate(const QString &text, QDate *date)
{
    const report::RegionalSettings &settings = report::RegionalSettings::current();
    const QStringList parts = text.trimmed().split(settings.dateSeparator());
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    for (const QString &part : parts) {
        if (!digits.match(part).hasMatch())
            return false;
    }
    const QString format = settings.shortDateFormat().toLower();
    QList<QPair<qsizetype, QChar>> order;
    for (const QChar c : {QLatin1Char('d'), QLatin1Char('m'), QLatin1Char('y')}) {
        const qsizetype at = format.indexOf(c);
        if (at < 0)
            return false;
        if (parts.size() == 3 || c != QLatin1Char('y'))
            order.append({at, c});
    }
    std::sort(order.begin(), order.end());
    int day = 0;
    int month = 0;
    int year = QDate::currentDate().year();
    for (int i = 0; i < parts.size(); ++i) {
        const int n = parts[i].toInt();
        if (order[i].second == QLatin1Char('d'))
            day = n;
        else if (order[i].second == QLatin1Char('m'))
            month = n;
        else if (parts[i].size() <= 2) {
            const int start = QDate::currentDate().year() - 50;
            year = start / 100 * 100 + n;
            if (year < start)
                year += 100;
        } else
            year = n;
    }
    *date = QDate(year, month, day);
    return date->isValid();
}

void AbrirExcel(const QString &path)
{
    office::SpreadsheetProgram::open(path);
}

void AbrirOpenOffice(const QString &path)
{
    office::OpenOfficeDesktop::loadComponentFromUrl(office::OpenOfficeDesktop::fileUrl(path));
}

// Opens the file for the user in the spreadsheet program, otherwise in
// OpenOffice, otherwise says that neither could be started. Raises nothing.
void AbrirPlanilha(TF_Print_Form5 *form, const QString &path)
{
    try {
        AbrirExcel(path);
        return;
    } catch (...) {
    }
    try {
        AbrirOpenOffice(path);
        return;
    } catch (...) {
    }
    try {
        form->siLang_F_Print_Form5->messageBox(
            form, QStringLiteral(".:: Advertência ::."),
            QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                           "Verifique se algum destes softwares estão instalado!"),
            app::Dialogs::Icon::Warning, app::Dialogs::Ok, app::Dialogs::Ok);
    } catch (...) {
    }
}

} // namespace

void TF_Print_Form5::exportar_relatorio(db::Query *Q_Registro, report::Report *ppRelatorio,
                                        int NumeroTotalColunas)
{
    app::OwnedWindow<TF_RelatorioExportar> dialog;
    F_RelatorioExportar = dialog.get();
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->exec();
}

void TF_Print_Form5::exportar_excel2(db::Query *Q_Registro, const QString &caminho)
{
    try {
        if (!Q_Registro)
            throw app::FormError(QStringLiteral("No query to export"));
        xlsx::Workbook &workbook = XLS(this);
        workbook.clearSheet(0);
        workbook.setFileName(caminho);
        workbook.addSheet();
        workbook.renameSheet(0, QStringLiteral("Relatório"));
        Q_Registro->first();
        for (int c = 0; c < Q_Registro->fieldCount(); ++c)
            workbook.writeText(0, c, 0, Q_Registro->field(c).displayLabel());
        int row = 0;
        while (!Q_Registro->eof()) {
            ++row;
            for (int c = 0; c < Q_Registro->fieldCount(); ++c)
                writeField(workbook, Q_Registro->field(c), c, row);
            Q_Registro->next();
        }
        workbook.save(caminho);
        const auto answer = siLang_F_Print_Form5->messageBox(
            this, QStringLiteral(".:: Processo Concluído ::."),
            QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
            app::Dialogs::Icon::Question, app::Dialogs::Yes | app::Dialogs::No, app::Dialogs::Yes);
        if (answer == app::Dialogs::Yes)
            AbrirPlanilha(this, QFileInfo(workbook.fileName()).absoluteFilePath());
    } catch (...) {
        siLang_F_Print_Form5->messageBox(
            this, siLang_F_Print_Form5->dialogText(PrintFormLang::DialogText::Information),
            QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                           "programa: Office ou OpenOffice."),
            app::Dialogs::Icon::Information, app::Dialogs::Ok, app::Dialogs::Ok);
    }
}

void TF_Print_Form5::exportar_excel(db::Query *Q_Registro, const QString &caminho,
                                    int NumeroTotalColunas)
{
    if (!Q_Registro)
        throw app::FormError(QStringLiteral("No query to export"));
    if (!confirmaSobrescrita(caminho))
        return;
    const std::unique_ptr<office::SpreadsheetSession> excel = office::SpreadsheetSession::start();
    excel->addWorkbook();
    const int columns = NumeroTotalColunas == 0 ? Q_Registro->fieldCount() : NumeroTotalColunas;
    Q_Registro->first();
    int row = 1;
    {
        const app::WaitCursor wait;
        while (!Q_Registro->eof()) {
            for (int col = 1; col <= columns; ++col) {
                db::Field &field = Q_Registro->field(col - 1);
                if (row == 1) {
                    const QString name = field.displayLabel();
                    if (excel->columnWidth(col) < name.size())
                        excel->setColumnWidth(col, name.size() + 3);
                    excel->setText(1, col, name);
                }
                const QString text = valueText(field);
                if (!field.isNull() && excel->columnWidth(col) < text.size())
                    excel->setColumnWidth(col, text.size() + 10);
                const QVariant value = field.asVariant();
                double number = 0;
                QDate date;
                if (value.typeId() == QMetaType::QDateTime) {
                    // A date field is a date whatever the separators its
                    // text is written with.
                    excel->setDate(row + 1, col, field.asDateTime());
                } else if (toFloat(text, &number)) {
                    const bool numeric = value.typeId() == QMetaType::Double ||
                                         value.typeId() == QMetaType::LongLong;
                    excel->setNumber(row + 1, col, numeric ? field.asFloat() : number);
                } else if (toDate(text, &date)) {
                    excel->setDate(row + 1, col,
                                   value.typeId() == QMetaType::QDateTime ? field.asDateTime()
                                                                          : db::wallClock(date));
                } else {
                    excel->setText(row + 1, col, text);
                }
            }
            ++row;
            Q_Registro->next();
        }
    }
    excel->saveAs(caminho);
    excel->quit();
    avisaExportado();
}
