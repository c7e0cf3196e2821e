/*
 * Runs one SQL statement given on the command line and writes its rows as CSV. The arguments are
 * read to the end first, then a single source supplies the text: a file or standard input, a
 * statement stored in the library, or the argument itself. Only then is the database set up, and a
 * query that finds it by the name "Data_Base" takes the text and the parameter values. Wrong
 * arguments, unknown parameters and parameters without a value throw UsageError before the query
 * is opened, and nothing here catches it.
 */
#include "argreader.h"
#include "base/nativepath.h"
#include "commanddatabase.h"
#include "commands.h"
#include "csvwriter.h"
#include "db/query.h"
#include "i18n/langdispatcher.h"
#include "reports/rsumarioinventariofisico_sql.h"

#include <QFile>
#include <QTextStream>

namespace {

QString readStatement(const QString &path)
{
    // Stays closed unless the path is "-", so the isOpen() test further down picks out the
    // standard input case.
    QFile file;
    QByteArray bytes;
    if (path == QStringLiteral("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw std::runtime_error(
                i18n::LangDispatcher::pick(QStringLiteral("não foi possível ler a entrada padrão"),
                                           QStringLiteral("no se pudo leer la entrada estándar"),
                                           QStringLiteral("cannot read standard input"))
                    .toStdString());
    } else {
        // Read through the name's own bytes; the error names the file.
        bytes = base::NativePath::readAll(path);
    }
    if (file.isOpen())
        bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    // Line ends are unified before the trailing ones are cut; the other way round, a final "\r\n"
    // would leave its '\r' behind. "SELECT 1\r\n\r\n" comes out as "SELECT 1".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The statements the library stores, by their component names.
QString storedStatement(const QString &name)
{
    // The name is matched without regard to case. The names passed over are gathered on the way,
    // so a failed search can list every known one in its message.
    const std::pair<QString, QStringList> known[] = {
        {QStringLiteral("Q_Relatorio"), sqlRelatorio()},
        {QStringLiteral("Q_Inventario"), sqlInventario()},
        {QStringLiteral("Q_Caixas"), sqlCaixas()},
    };
    QStringList names;
    for (const auto &[storedName, lines] : known) {
        if (storedName.compare(name, Qt::CaseInsensitive) == 0)
            return lines.join(QLatin1Char('\n'));
        names << storedName;
    }
    // Both values go into one arg() call, which fills the places in a single pass; a '%2' typed
    // inside the name is therefore left as it is.
    throw UsageError{i18n::LangDispatcher::pick(
                         QStringLiteral("nenhuma instrução guardada '%1' (conhecidas: %2)"),
                         QStringLiteral("ninguna instrucción guardada '%1' (conocidas: %2)"),
                         QStringLiteral("no stored statement '%1' (known: %2)"))
                         .arg(name, names.join(QStringLiteral(", ")))};
}

} // namespace

int runSql(const QStringList &arguments)
{
    QString dbFile, sqlFile, stored, statement;
    QList<std::pair<QString, QString>> params;
    for (ArgReader args(arguments); !args.atEnd();) {
        const QString arg = args.next();
        if (arg == QStringLiteral("--db")) {
            dbFile = args.value();
        } else if (arg == QStringLiteral("--file")) {
            sqlFile = args.value();
        } else if (arg == QStringLiteral("--stored")) {
            stored = args.value();
        } else if (arg == QStringLiteral("--param")) {
            const QString assignment = args.value();
            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
            // Refuses both a missing '=' (-1) and an empty name (0). The split is at the first
            // '=', so "A=b=c" gives A the value "b=c", and "A=" gives it an empty value.
            if (eq <= 0)
                throw UsageError{
                    i18n::LangDispatcher::pick(QStringLiteral("--param pede NOME=VALOR, não '%1'"),
                                               QStringLiteral("--param pide NOMBRE=VALOR, no '%1'"),
                                               QStringLiteral("--param takes NAME=VALUE, not '%1'"))
                        .arg(assignment)};
            QString name = assignment.left(eq);
            // The name may be typed as it appears in the statement: ":CODE=5" and "CODE=5" both
            // store CODE.
            if (name.startsWith(QLatin1Char(':')))
                name.remove(0, 1);
            params.append({name, assignment.mid(eq + 1)});
        } else if (!args.isOption() && statement.isEmpty()) {
            // Only the first bare argument becomes the statement; a second one falls through to
            // the error, which is why a statement with spaces has to be quoted in the shell.
            statement = arg;
        } else {
            throw UsageError{
                i18n::LangDispatcher::pick(QStringLiteral("sql: argumento inesperado '%1'"),
                                           QStringLiteral("sql: argumento inesperado '%1'"),
                                           QStringLiteral("sql: unexpected argument '%1'"))
                    .arg(arg)};
        }
    }
    // Counts the sources that are not empty, so an option given an empty value counts as absent.
    // It must run before the text is loaded, since loading fills `statement` and would make the
    // count 2.
    if (int(!sqlFile.isEmpty()) + int(!stored.isEmpty()) + int(!statement.isEmpty()) != 1)
        throw UsageError{i18n::LangDispatcher::pick(
            QStringLiteral("sql pede um de --file ARQUIVO, --stored NOME ou uma INSTRUÇÃO"),
            QStringLiteral("sql pide uno de --file ARCHIVO, --stored NOMBRE o una INSTRUCCIÓN"),
            QStringLiteral("sql needs one of --file F, --stored NAME or a STATEMENT"))};
    if (!sqlFile.isEmpty())
        statement = readStatement(sqlFile);
    if (!stored.isEmpty())
        statement = storedStatement(stored);

    // Connect as a host does: its own handle on the file, with the server
    // objects loaded, handed to the database "Data_Base"; or the configured
    // database as the plug-in connects it.
    const CommandDatabase database(
        dbFile,
        i18n::LangDispatcher::pick(
            QStringLiteral("sql pede --db ARQUIVO ou configurações que nomeiem um banco de dados"),
            QStringLiteral(
                "sql pide --db ARCHIVO o una configuración que nombre una base de datos"),
            QStringLiteral("sql needs --db FILE or settings naming a database")));

    // Declared after the database object, so it is destroyed before it and the name stays valid
    // for the query's whole life.
    db::Query query(QStringLiteral("Data_Base"));
    query.setObjectName(QStringLiteral("sql"));
    query.setSqlText(statement);
    // The text must already be set, because the parameters are looked up among those the statement
    // names.
    for (const auto &[name, value] : std::as_const(params)) {
        db::Param *param = query.findParam(name);
        if (!param)
            throw UsageError{i18n::LangDispatcher::pick(
                                 QStringLiteral("a instrução não tem o parâmetro :%1"),
                                 QStringLiteral("la instrucción no tiene el parámetro :%1"),
                                 QStringLiteral("the statement has no parameter :%1"))
                                 .arg(name)};
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (isNumber)
            param->setAsFloat(number);
        else
            param->setAsString(value);
    }
    // Gathers every parameter still without a value, so one message names them all instead of one
    // per run.
    QStringList unbound;
    for (int i = 0; i < query.paramCount(); ++i) {
        if (!query.param(i).isBound())
            unbound << QLatin1Char(':') + query.param(i).name();
    }
    if (!unbound.isEmpty())
        throw UsageError{i18n::LangDispatcher::pick(
                             QStringLiteral("nenhum valor para %1 (use --param NOME=VALOR)"),
                             QStringLiteral("ningún valor para %1 (use --param NOMBRE=VALOR)"),
                             QStringLiteral("no value for %1 (use --param NAME=VALUE)"))
                             .arg(unbound.join(QStringLiteral(", ")))};

    query.open();
    QTextStream out(stdout);
    // No fields means the statement returned no result set. The count goes to the error stream, so
    // standard output carries nothing but CSV.
    if (query.fieldCount() == 0) {
        QTextStream(stderr) << query.rowsAffected() << " row(s) affected\n";
        return 0;
    }
    CsvWriter csv(out);
    QVariantList header;
    for (int c = 0; c < query.fieldCount(); ++c)
        header << query.field(c).fieldName();
    // The header is written before the rows are counted, so a query that finds nothing still
    // prints its column names.
    csv.writeRow(header);
    for (int r = 0; r < query.recordCount(); ++r) {
        QVariantList row;
        row.reserve(query.fieldCount());
        for (int c = 0; c < query.fieldCount(); ++c)
            row << query.value(r, c);
        csv.writeRow(row);
    }
    return 0;
}
