// sumario-host: a small stand-in for the ERP that hosts the plug-in. It opens
// the database named by the settings as the ERP would, leaves the session
// parameter rows for the library, loads libsumario_inventario.so, hands it the
// connection with DBSync, opens the report (modal, or modeless with
// --modeless), then calls LibExit and unloads the library. With --close WAY a
// scripted user closes the report as a person would.
#include "data/connectionsettings.h"
#include "data/regionalsetup.h"
#include "plugin/sumario_inventario.h"
#include "scriptedclose.h"
#include "server/connectionsetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

void writeSessionRows(sqlite3 *db, const QList<std::pair<QString, QString>> &rows)
{
    sqlite3_stmt *insert = nullptr;
    // One prepared insert, reset between rows; finalized before returning.
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO KORVA__KORVA_SESSION(NAME, C_VALUE, N_VALUE) "
                           "VALUES (?1, ?2, ?3)",
                           -1, &insert, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int order = 0;
    for (const auto &[name, value] : rows) {
        const QByteArray n = (QStringLiteral("*BDE*") + name).toUtf8();
        const QByteArray v = value.toUtf8();
        sqlite3_bind_text(insert, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, ++order);
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(insert);
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(insert);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sumario-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens the physical inventory summary as the "
                                                    "ERP does."));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file (else SUMARIO_CONFIG)."),
                                    QStringLiteral("file"));
    const QCommandLineOption modeless(QStringLiteral("modeless"),
                                      QStringLiteral("Open the report modeless."));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"),
                                     QStringLiteral("The session's company."), QStringLiteral("n"),
                                     QStringLiteral("1"));
    const QCommandLineOption plugin(QStringLiteral("plugin"),
                                    QStringLiteral("The library to load."), QStringLiteral("path"));
    const QCommandLineOption close(
        QStringLiteral("close"),
        QStringLiteral("Close the report as a user would: sair, alt-s or close-box; "
                       "message boxes are answered with Enter."),
        QStringLiteral("way"));
    parser.addOptions({config, modeless, language, company, plugin, close});
    parser.process(app);

    QTextStream err(stderr);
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
    applyRegionalSettings();
    const ConnectionSettings settings = ConnectionSettings::load();
    if (settings.file.isEmpty()) {
        err << "sumario-host: no database configured (--config FILE or SUMARIO_CONFIG)\n";
        return 2;
    }

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(settings.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        err << "sumario-host: cannot open " << settings.file << ": " << sqlite3_errmsg(db) << '\n';
        sqlite3_close_v2(db);
        return 1;
    }
    int status = 0;
    try {
        // Set up as the library's own connections are, with the host's user.
        server::setUpConnection(db, {QStringLiteral("USER NAME=") + settings.userName});
        // The connection's own parameters travel to the library; its password
        // stays with the host.
        writeSessionRows(db, {{QStringLiteral("LANGUAGE"), parser.value(language)},
                              {QStringLiteral("DEFAULT COMPANY"), parser.value(company)},
                              {QStringLiteral("SERVER NAME"), settings.serverName},
                              {QStringLiteral("USER NAME"), settings.userName}});

        QLibrary library(parser.isSet(plugin)
                             ? parser.value(plugin)
                             : QDir(QApplication::applicationDirPath())
                                   .filePath(QStringLiteral("../lib/libsumario_inventario.so")));
        if (!library.load())
            throw std::runtime_error(library.errorString().toStdString());
        auto dbSync = reinterpret_cast<DBSyncFunction>(library.resolve("DBSync"));
        auto open = reinterpret_cast<ExFRSumarioInventarioFisicoFunction>(
            library.resolve("Ex_F_RSumarioInventarioFisico"));
        auto libExit = reinterpret_cast<LibExitFunction>(library.resolve("LibExit"));
        if (!dbSync || !open || !libExit)
            throw std::runtime_error("the library lacks one of its three exports");

        dbSync(0, db, 0);
        const bool modal = !parser.isSet(modeless);
        open(0, modal ? 1 : 0);
        if (!modal)
            app.exec();
        libExit();
        library.unload();
    } catch (const std::exception &e) {
        err << "sumario-host: " << e.what() << '\n';
        status = 1;
    }
    sqlite3_close_v2(db);
    return status;
}
