// sumario-host: a small stand-in for the ERP that hosts the plug-in. It opens
// the database named by the settings as the ERP would (its own sqlite3 * or
// PGconn *, by the settings' driver or --server), enables the configured role
// on it, leaves the session parameter rows for the library, loads
// libsumario_inventario.so, hands it the connection with DBSync, opens the
// report (modal, or modeless with --modeless), then calls LibExit and unloads
// the library. With --close WAY a scripted user closes the report as a person
// would.
#include "base/error.h"
#include "base/secret.h"
#include "data/connectionsettings.h"
#include "data/regionalsetup.h"
#include "headless.h"
#include "hosthandle.h"
#include "hostsession.h"
#include "i18n/langdispatcher.h"
#include "plugin/sumario_inventario.h"
#include "scriptedclose.h"

#include <sumario_inventario_version.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Qt's application object takes "-plugin NAME" (and "--plugin NAME") as its
// own option; the library's path is given to it joined, "--plugin=PATH", which
// Qt leaves alone. The strings live as long as the program.
std::vector<char *> joinPluginPath(int argc, char **argv, std::vector<std::string> &storage)
{
    storage.reserve(std::size_t(argc));
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i > 0 && arg == "--plugin" && i + 1 < argc)
            storage.push_back(arg + '=' + argv[++i]);
        else
            storage.push_back(arg);
    }
    std::vector<char *> joined;
    for (std::string &arg : storage)
        joined.push_back(arg.data());
    joined.push_back(nullptr);
    return joined;
}

} // namespace

int main(int argc, char **argv)
{
    prepareHeadlessRun();
    std::vector<std::string> storage;
    std::vector<char *> joined = joinPluginPath(argc, argv, storage);
    int joinedCount = int(joined.size()) - 1;
    QApplication app(joinedCount, joined.data());
    QApplication::setApplicationName(QStringLiteral("sumario-host"));
    QApplication::setApplicationVersion(QStringLiteral(SUMARIO_INVENTARIO_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens the physical inventory summary as the "
                                                    "ERP does."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file (else SUMARIO_CONFIG)."),
                                    QStringLiteral("file"));
    const QCommandLineOption modeless(QStringLiteral("modeless"),
                                      QStringLiteral("Open the report modeless."));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("The session's language, which this program speaks too: 1 Portuguese, "
                       "2 Spanish, 3 English (else the regional settings' language)."),
        QStringLiteral("n"));
    const QCommandLineOption company(
        QStringLiteral("company"),
        QStringLiteral("The session's company, set on the connection (the report's "
                       "inconsistency list names it) and left for the library."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption plugin(
        QStringLiteral("plugin"),
        QStringLiteral("The library to load (else the one installed beside this program)."),
        QStringLiteral("path"));
    const QCommandLineOption close(
        QStringLiteral("close"),
        QStringLiteral("Close the report as a user would: sair, alt-s or close-box; "
                       "message boxes are answered with Enter."),
        QStringLiteral("way"));
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("The settings' back end, said again: sqlite or postgres."),
        QStringLiteral("kind"));
    parser.addOptions({config, modeless, language, company, plugin, close, serverOption});
    QTextStream err(stderr);
    // A wrong command line is a usage error, status 2, as for the command.
    if (!parser.parse(QApplication::arguments())) {
        err << "sumario-host: " << parser.errorText() << '\n' << "Try 'sumario-host --help'.\n";
        return 2;
    }
    // Qt's own option for the full help: the parser prints it and ends with 0.
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(app);
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << "sumario-host " << SUMARIO_INVENTARIO_VERSION << '\n';
        return 0;
    }
    bool companyIsNumber = false;
    const double companyCode = parser.value(company).toDouble(&companyIsNumber);
    if (!companyIsNumber) {
        err << "sumario-host: --company takes the company's number\n"
            << "Try 'sumario-host --help'.\n";
        return 2;
    }
    std::unique_ptr<ScriptedClose> scriptedUser;
    if (parser.isSet(close)) {
        ScriptedClose::Way way;
        if (!ScriptedClose::parseWay(parser.value(close), &way)) {
            err << "sumario-host: --close takes sair, alt-s or close-box\n";
            return 2;
        }
        scriptedUser = std::make_unique<ScriptedClose>(way);
    }
    // The library reads the same settings file (its database defaults and the
    // regional locale) through SUMARIO_CONFIG.
    if (parser.isSet(config)) {
        const QString path = QFileInfo(parser.value(config)).absoluteFilePath();
        ConnectionSettings::setConfigPath(path);
        qputenv("SUMARIO_CONFIG", QFile::encodeName(path));
    }
    // One run speaks one language: the session's, which is the regional
    // settings' unless --language names it.
    applyRegionalSettings();
    i18n::LangDispatcher speaker;
    const int sessionLanguage = parser.isSet(language)
                                    ? parser.value(language).toInt()
                                    : i18n::LangDispatcher::languageOfLocale(QLocale());
    speaker.setActiveLanguage(sessionLanguage);
    using i18n::LangDispatcher;
    const QString configFile = ConnectionSettings::configPath();
    if (configFile.isEmpty()) {
        err << "sumario-host: "
            << LangDispatcher::pick(
                   QStringLiteral("nenhum banco de dados configurado (--config ARQUIVO ou "
                                  "SUMARIO_CONFIG)"),
                   QStringLiteral("ninguna base de datos configurada (--config ARCHIVO o "
                                  "SUMARIO_CONFIG)"),
                   QStringLiteral("no database configured (--config FILE or SUMARIO_CONFIG)"))
            << '\n'
            << "Try 'sumario-host --help'.\n";
        return 2;
    }
    // A settings file that cannot be read, or that names no database, is a
    // failure of the run, not of its command line.
    ConnectionSettings settings;
    try {
        settings = ConnectionSettings::load(configFile);
    } catch (const base::Error &e) {
        err << "sumario-host: " << e.message() << '\n';
        return 1;
    }
    if (settings.driver.compare(QStringLiteral("SQLITE"), Qt::CaseInsensitive) == 0 &&
        settings.file.isEmpty()) {
        err << "sumario-host: "
            << LangDispatcher::pick(
                   QStringLiteral("o arquivo de configurações \"%1\" não nomeia um arquivo de "
                                  "banco de dados"),
                   QStringLiteral("el archivo de configuración \"%1\" no nombra un archivo de "
                                  "base de datos"),
                   QStringLiteral("the settings file \"%1\" names no database file"))
                   .arg(configFile)
            << '\n';
        return 1;
    }
    // The library reads its driver from the same file, so --server can only
    // say it again: a host and a library on different back ends cannot meet.
    if (parser.isSet(serverOption)) {
        const QString kind = parser.value(serverOption).toLower();
        if (kind != QStringLiteral("sqlite") && kind != QStringLiteral("postgres")) {
            err << "sumario-host: --server takes sqlite or postgres\n";
            return 2;
        }
        if (kind.compare(settings.driver, Qt::CaseInsensitive) != 0) {
            err << "sumario-host: --server " << kind << ", but the settings file " << configFile
                << " names the driver " << settings.driver << '\n';
            return 2;
        }
    }

    int status = 0;
    try {
        // The host's own connection, set up as the library's own connections
        // are, with the host's user. On PostgreSQL a missing database or user
        // is the parameter list's, as for the library's own connections.
        QVariantMap options = settings.driverOptions();
        if (!options.contains(QStringLiteral("file"))) {
            if (!options.contains(QStringLiteral("database")))
                options.insert(QStringLiteral("database"), settings.serverName);
            if (!options.contains(QStringLiteral("user")))
                options.insert(QStringLiteral("user"), settings.userName);
        }
        const HostHandle db(settings.driver, options, settings.password,
                            {QStringLiteral("USER NAME=") + settings.userName});
        {
            HostSession session(db);
            if (!settings.rolePassword.isEmpty())
                session.enableRole(settings.role, settings.rolePassword);
            // Done with: neither password stays in the host's memory (libpq
            // keeps the login's for the handle).
            base::wipe(settings.rolePassword);
            base::wipe(settings.password);
            // The connection's own parameters travel to the library; its
            // password stays with the host.
            session.setCompany(companyCode);
            session.writeRows({{QStringLiteral("LANGUAGE"), QString::number(sessionLanguage)},
                               {QStringLiteral("DEFAULT COMPANY"), parser.value(company)},
                               {QStringLiteral("SERVER NAME"), settings.serverName},
                               {QStringLiteral("USER NAME"), settings.userName}});
        }

        QLibrary library(parser.isSet(plugin)
                             ? parser.value(plugin)
                             : QDir(QApplication::applicationDirPath())
                                   .filePath(QStringLiteral(SUMARIO_PLUGIN_FROM_BIN)));
        if (!library.load())
            throw std::runtime_error(library.errorString().toStdString());
        auto dbSync = reinterpret_cast<DBSyncFunction>(library.resolve("DBSync"));
        auto open = reinterpret_cast<ExFRSumarioInventarioFisicoFunction>(
            library.resolve("Ex_F_RSumarioInventarioFisico"));
        auto libExit = reinterpret_cast<LibExitFunction>(library.resolve("LibExit"));
        if (!dbSync || !open || !libExit)
            throw std::runtime_error(
                LangDispatcher::pick(
                    QStringLiteral("a biblioteca não tem uma de suas três exportações"),
                    QStringLiteral("a la biblioteca le falta una de sus tres exportaciones"),
                    QStringLiteral("the library lacks one of its three exports"))
                    .toStdString());

        dbSync(0, db.handle(), 0);
        const bool modal = !parser.isSet(modeless);
        open(0, modal ? 1 : 0);
        if (!modal)
            app.exec();
        libExit();
        library.unload();
    } catch (const std::exception &e) {
        err << "sumario-host: " << base::Error::messageOf(e) << '\n';
        status = 1;
    }
    return status;
}
