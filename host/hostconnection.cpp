#include "hostconnection.h"

#include "base/nativepath.h"
#include "data/connectionsettings.h"

#include "server/connectionsetup.h"

#include <stdexcept>

HostConnection::HostConnection(const QString &file)
{
    server::registerSqliteBackEnd();
    if (!base::NativePath::exists(file))
        throw std::runtime_error(
            ConnectionSettings::databaseFileMissing(base::NativePath::readable(file))
                .toStdString());
    // Opened, checked and set up as every connection to the server is.
    m_handle = server::openServerDatabase(file);
    m_database.setDatabaseName(QStringLiteral("Data_Base"));
    // This program's own handle: nothing but the command uses it, so the
    // report may fetch ahead on it.
    m_database.setHandle(m_handle, db::Database::HandleOwner::ThisProgram);
}

HostConnection::~HostConnection()
{
    // Detached first: m_database is destroyed only after this body, when the handle it adopted has
    // already been closed.
    m_database.setHandle(nullptr);
    sqlite3_close_v2(m_handle);
}
