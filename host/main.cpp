/*
 * Runs the command-line program: it prepares the environment, reads the leading global options,
 * answers help and version requests, then passes the remaining arguments to one command. Commands
 * report failure by throwing, and main turns each kind of exception into a message on standard
 * error and an exit status. Status 2 stands for wrong usage and 1 for a failure while running;
 * otherwise the command's own return value is used. The help texts come from one table, which is
 * separate from the dispatch in main.
 */
#include "argreader.h"
#include "base/nativepath.h"
#include "commands.h"
#include "data/connectionsettings.h"
#include "db/dberror.h"
#include "headless.h"

#include "data/regionalsetup.h"
#include "i18n/langdispatcher.h"

#include <sumario_inventario_version.h>

#include <QApplication>
#include <QTextStream>

namespace {

// One entry of the help table. The texts are plain C strings, read as Latin-1 for name and
// synopsis and as UTF-8 for the description, so only the description may hold accented letters.
struct CommandUsage
{
    const char *name;
    const char *synopsis; // the arguments after the command's name
    const char *description;
};

// Feeds the help only. A new command needs an entry here and a branch in main; without the entry
// it would run but be absent from the usage, and its --help would not be answered by main.
const CommandUsage commands[] = {
    {"demo-db",
     "(--out FILE [--force] | --server postgres --database NAME [--host H] [--port N] "
     "[--user ADMIN] [--login-role NAME] [--reset-login-password]) [--size small|large|huge] "
     "[--products N] [--boxes-per-product N | "
     "--boxes N] [--seed N] [--settings INI]",
     "write a fresh demo database (and a settings file for it); the large plant has\n"
     "5,000 products of 100 counted boxes, the huge one ten times that, and --products\n"
     "with --boxes-per-product or --boxes (in all) size it by numbers; with --server postgres\n"
     "install the server objects and the demo plant into an existing, empty PostgreSQL\n"
     "database as its administrator instead of --out (the administrator's password, if\n"
     "the server asks for one, comes from PGPASSWORD or ~/.pgpass, never the command\n"
     "line; what is not given comes from PGHOST, PGPORT and PGUSER); a database that\n"
     "holds anything is refused; the settings log in as the role korva, or --login-role\n"
     "NAME, made when missing; a role that exists keeps its password (the server's other\n"
     "databases use it) unless --reset-login-password gives it a fresh one\n"},
    {"sql", "[--db FILE] [--param NAME=VALUE]... (--file F | --stored NAME | STATEMENT)",
     "run one statement in the server's dialect and print CSV\n"
     "(--stored Q_Relatorio, Q_Inventario or Q_Caixas: the report's own text)\n"},
    {"report",
     "[--db FILE] --inventory N [--basis 0..4] [--price-table NUMBER] [--boxes] [--pdf OUT] "
     "[--xlsx OUT]",
     "render the physical inventory summary to a PDF file, a workbook or both:\n"
     "--inventory N    the inventory's number (a whole number); one that does not\n"
     "                 exist gives one empty page, and a warning on standard error\n"
     "--basis B        what the quantities are valued at: 0 product cost, 1 weighted\n"
     "                 average cost, 2 stock price table, 3 last entry, 4 quantities\n"
     "                 only (no values); 4 unless told\n"
     "--price-table T  the number of the stock price table, for --basis 2 (which\n"
     "                 needs it)\n"
     "--boxes          under each product, the boxes counted: each box's number,\n"
     "                 weight and where it was counted\n"
     "--pdf OUT        the PDF file written (replaced only once complete)\n"
     "--xlsx OUT       the workbook written (replaced only once complete): sheets\n"
     "                 Sumário, Caixas with --boxes, Divergências with its charts\n"},
    {"demo", "[--out DIR]", "the main job on the configured database\n"},
};

const char settingsNote[] =
    "Settings come from --config FILE or the environment variable SUMARIO_CONFIG.\n"
    "Without --db, sql and report work on the database the settings name (SQLite or\n"
    "PostgreSQL), connected as the plug-in connects it.\n";

// The description's lines, each indented by `indent` spaces.
QString indented(const char *text, int indent)
{
    QString out;
    // Empty parts are skipped, so the newline that ends a description does not produce a line of
    // bare spaces. With an indent of 2, "a\nb\n" becomes "  a\n  b\n"; a blank line inside a
    // description would be dropped too.
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
    return out;
}

const char optionsNote[] = "Options:\n"
                           "  --config FILE  the settings file (else SUMARIO_CONFIG)\n"
                           "  --help, -h     this text; COMMAND --help for one command\n"
                           "  --version      the version\n";

// Builds the full help: the two call forms, each command with its description set in by ten
// columns, then the options and the note on settings.
QString usage()
{
    QString out = QStringLiteral("usage: sumario-inventario [--config FILE] COMMAND [OPTIONS]\n"
                                 "       sumario-inventario --help | --version\n"
                                 "\n"
                                 "Commands:\n");
    for (const CommandUsage &c : commands) {
        out += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.name), QLatin1String(c.synopsis));
        out += indented(c.description, 10);
    }
    return out + QLatin1Char('\n') + QLatin1String(optionsNote) + QLatin1Char('\n') +
           QLatin1String(settingsNote);
}

// One command's usage, for "COMMAND --help"; empty for an unknown command.
QString commandUsage(const QString &name)
{
    for (const CommandUsage &c : commands) {
        // The match is exact and case-sensitive, like the dispatch in main.
        if (name == QLatin1String(c.name))
            return QStringLiteral("usage: sumario-inventario [--config FILE] %1 %2\n\n")
                       .arg(QLatin1String(c.name), QLatin1String(c.synopsis)) +
                   indented(c.description, 0) + QLatin1Char('\n') + QLatin1String(settingsNote);
    }
    // The empty result tells main to go on to the dispatch, which then reports the unknown
    // command.
    return {};
}

// Goes to standard error, so that messages do not mix with output such as the CSV on standard
// output.
void printError(const QString &text)
{
    QTextStream(stderr) << "sumario-inventario: " << text << '\n';
}

void printUsageError(const QString &text)
{
    printError(text);
    QTextStream(stderr) << i18n::LangDispatcher::pick(
        QStringLiteral("Veja 'sumario-inventario --help'.\n"),
        QStringLiteral("Vea 'sumario-inventario --help'.\n"),
        QStringLiteral("Try 'sumario-inventario --help'.\n"));
}

// The run's language follows its regional settings; called again once the
// settings file is known.
void speakTheRegionalLanguage(i18n::LangDispatcher &language)
{
    // Must come before the language is chosen, because QLocale() gives the default locale as it
    // stands at that moment.
    applyRegionalSettings();
    language.setActiveLanguage(i18n::LangDispatcher::languageOfLocale(QLocale()));
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication chooses its platform while it is constructed, so the environment has to be
    // ready by then.
    prepareHeadlessRun();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sumario-inventario"));

    // The arguments as given, byte for byte: file names that are not UTF-8
    // keep their bytes on the way to the system (QApplication::arguments()
    // would replace them).
    QStringList args;
    // Starts at 1 to pass over the program's name. QApplication has already taken out of argc and
    // argv the options it handles itself, such as -platform.
    for (int i = 1; i < argc; ++i)
        args << base::NativePath::decode(argv[i]);
    i18n::LangDispatcher language;
    // A first choice of language, needed because the --config error below may be printed before
    // any settings file is known.
    speakTheRegionalLanguage(language);
    // Takes --config only ahead of the command, and as often as it is repeated. From "--config
    // a.ini sql X" the list keeps "sql X"; a --config after the command's name is left among that
    // command's arguments.
    while (!args.isEmpty() && args.first() == QStringLiteral("--config")) {
        if (args.size() < 2) {
            printUsageError(i18n::LangDispatcher::pick(QStringLiteral("--config pede um arquivo"),
                                                       QStringLiteral("--config pide un archivo"),
                                                       QStringLiteral("--config needs a file")));
            return 2;
        }
        ConnectionSettings::setConfigPath(args.at(1));
        args = args.mid(2);
    }
    // The empty list is tested first, which keeps first() from being called on it. No arguments at
    // all is a usage error, with the text on standard error and status 2; help that was asked for
    // goes to standard output with status 0.
    if (args.isEmpty() || args.first() == QStringLiteral("--help") ||
        args.first() == QStringLiteral("-h")) {
        QTextStream(args.isEmpty() ? stderr : stdout) << usage();
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QStringLiteral("--version")) {
        QTextStream(stdout) << "sumario-inventario " << SUMARIO_INVENTARIO_VERSION << '\n';
        return 0;
    }
    // "COMMAND --help" (or -h anywhere among its arguments): that command's
    // usage, before anything is checked or run.
    if (ArgReader::asksForHelp(args.mid(1))) {
        const QString text = commandUsage(args.first());
        // Help for an unknown command falls through to the dispatch and ends as a usage error with
        // status 2.
        if (!text.isEmpty()) {
            QTextStream(stdout) << text;
            return 0;
        }
    }

    // Repeated now that the --config options have been read, so the command's messages follow the
    // chosen settings file.
    speakTheRegionalLanguage(language);

    // Removes the name, so the command receives only its own arguments.
    const QString command = args.takeFirst();
    try {
        if (command == QStringLiteral("demo-db"))
            return runDemoDb(args);
        if (command == QStringLiteral("sql"))
            return runSql(args);
        if (command == QStringLiteral("demo"))
            return runDemo(args);
        if (command == QStringLiteral("report"))
            return runReport(args);
        // Thrown rather than printed here, so that an unknown command and a command's own usage
        // errors end in the same handler.
        throw UsageError{i18n::LangDispatcher::pick(QStringLiteral("comando desconhecido '%1'"),
                                                    QStringLiteral("comando desconocido '%1'"),
                                                    QStringLiteral("unknown command '%1'"))
                             .arg(command)};
    } catch (const UsageError &e) {
        printUsageError(e.message);
        return 2;
    } catch (const db::DbError &e) {
        // This handler stands ahead of the general one, as handlers are tried in order; that way a
        // database error keeps its own prefix.
        printError(i18n::LangDispatcher::pick(QStringLiteral("erro do banco de dados: "),
                                              QStringLiteral("error de la base de datos: "),
                                              QStringLiteral("database error: ")) +
                   e.message());
        return 1;
    } catch (const std::exception &e) {
        // The text is decoded as UTF-8, which is how QString::toStdString() encodes the messages
        // thrown by this program.
        printError(i18n::LangDispatcher::pick(QStringLiteral("erro: "), QStringLiteral("error: "),
                                              QStringLiteral("error: ")) +
                   QString::fromUtf8(e.what()));
        return 1;
    }
}
