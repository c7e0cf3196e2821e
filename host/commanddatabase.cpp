/*
 * Gives a command its database by one of two routes: a file opened at once through HostConnection,
 * or the settings' driver registered as a back end and a data module created for it. On the second
 * route the global DataModule_Library points at the module this object owns.
 */
#include "commanddatabase.h"

#include "commands.h"
#include "data/connectionsettings.h"
#include "data/datamodule_library.h"
#include "hostconnection.h"
#include "server/connectionsetup.h"
#include "server/postgressetup.h"

CommandDatabase::CommandDatabase(const QString &file, const QString &missing)
{
    if (!file.isEmpty()) {
        m_host = std::make_unique<HostConnection>(file);
        return;
    }
    const ConnectionSettings settings = ConnectionSettings::load();
    const QString driver = settings.driver.toUpper();
    const QString configFile = ConnectionSettings::configPath();
    const QString where =
        configFile.isEmpty()
            ? QStringLiteral(" (--config FILE or SUMARIO_CONFIG)")
            : QStringLiteral(" (the settings file \"%1\" names none)").arg(configFile);
    // Either a database or a server name is enough here; only when both are empty is the command
    // refused.
    if (driver == QStringLiteral("POSTGRES")) {
        if (settings.database.isEmpty() && settings.serverName.isEmpty())
            throw UsageError{missing + where};
        server::registerPostgresBackEnd();
    } else if (driver == QStringLiteral("SQLITE")) {
        if (settings.file.isEmpty())
            throw UsageError{missing + where};
        server::registerSqliteBackEnd();
    } else {
        throw UsageError{
            QStringLiteral("the settings name the driver '%1'; known: SQLITE, POSTGRES")
                .arg(settings.driver)};
    }
    // The first query connects the database by itself from its parameter
    // list, which runs the after-connect steps.
    m_dataModule = std::make_unique<TDataModule_Library>();
    DataModule_Library = m_dataModule.get();
}

CommandDatabase::~CommandDatabase()
{
    // Runs before the module member is destroyed, so the global never points at a dead module; one
    // that points elsewhere by now is left alone.
    if (m_dataModule && DataModule_Library == m_dataModule.get())
        DataModule_Library = nullptr;
}
