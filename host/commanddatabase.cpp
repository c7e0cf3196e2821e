/*
 * Picks the database for a command and keeps it reachable for as long as the object lives. A given
 * file goes straight to a HostConnection and the settings are not read; otherwise the driver in
 * the settings decides which back end is registered, and a data module is made and published
 * through the global DataModule_Library.
 */
#include "commanddatabase.h"

#include "commands.h"
#include "data/connectionsettings.h"
#include "data/datamodule_library.h"
#include "hostconnection.h"
#include "i18n/langdispatcher.h"
#include "server/connectionsetup.h"
#include "server/postgressetup.h"

#include <stdexcept>

using i18n::LangDispatcher;

CommandDatabase::CommandDatabase(const QString &file, const QString &missing)
{
    if (!file.isEmpty()) {
        m_host = std::make_unique<HostConnection>(file);
        return;
    }
    const ConnectionSettings settings = ConnectionSettings::load();
    // Compared in upper case, so "sqlite" and "SQLite" both match; the message for an unknown
    // driver still quotes the spelling in the settings.
    const QString driver = settings.driver.toUpper();
    const QString configFile = ConnectionSettings::configPath();
    // No settings at all is a wrong command line; settings that name no
    // database, or a driver there is not, are a failure of the run.
    const auto noDatabase = [&] {
        if (configFile.isEmpty())
            throw UsageError{missing + QStringLiteral(" (--config FILE, SUMARIO_CONFIG)")};
        throw std::runtime_error(
            LangDispatcher::pick(
                QStringLiteral("o arquivo de configurações \"%1\" não nomeia um banco de dados"),
                QStringLiteral("el archivo de configuración \"%1\" no nombra una base de datos"),
                QStringLiteral("the settings file \"%1\" names no database"))
                .arg(configFile)
                .toStdString());
    };
    if (driver == QStringLiteral("POSTGRES")) {
        // Either name is enough here: the settings are refused only when both are empty.
        if (settings.database.isEmpty() && settings.serverName.isEmpty())
            noDatabase();
        server::registerPostgresBackEnd();
    } else if (driver == QStringLiteral("SQLITE")) {
        if (settings.file.isEmpty())
            noDatabase();
        server::registerSqliteBackEnd();
    } else {
        throw std::runtime_error(
            LangDispatcher::pick(
                QStringLiteral("o arquivo de configurações \"%1\" nomeia o driver '%2'; "
                               "conhecidos: SQLITE, POSTGRES"),
                QStringLiteral("el archivo de configuración \"%1\" nombra el controlador "
                               "'%2'; conocidos: SQLITE, POSTGRES"),
                QStringLiteral("the settings file \"%1\" names the driver '%2'; known: "
                               "SQLITE, POSTGRES"))
                .arg(configFile, settings.driver)
                .toStdString());
    }
    // The first query connects the database by itself from its parameter
    // list, which runs the after-connect steps.
    m_dataModule = std::make_unique<TDataModule_Library>();
    // The global only borrows the module; m_dataModule stays its owner.
    DataModule_Library = m_dataModule.get();
}

CommandDatabase::~CommandDatabase()
{
    // Runs before the members are destroyed, so the global never points at a dead module of this
    // object. A pointer that another module has since replaced is left alone, and after the --db
    // path there is no module to clear.
    if (m_dataModule && DataModule_Library == m_dataModule.get())
        DataModule_Library = nullptr;
}
