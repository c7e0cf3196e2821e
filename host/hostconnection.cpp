#include "hostconnection.h"

#include "base/nativepath.h"

#include "server/connectionsetup.h"

#include <stdexcept>

HostConnection::HostConnection(const QString &file)
{
    server::registerSqliteBackEnd();
    if (!base::NativePath::exists(file))
        throw std::runtime_error(QStringLiteral("no database file %1")
                                     .arg(base::NativePath::readable(file))
                                     .toStdString());
    // sqlite3_open_v2 hands back a handle even when it fails; close it then.
    if (sqlite3_open_v2(base::NativePath::encode(file).constData(), &m_handle,
                        SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(m_handle);
        sqlite3_close_v2(m_handle);
        throw std::runtime_error("cannot open " + base::NativePath::readable(file).toStdString() +
                                 ": " + message);
    }
    try {
        server::setUpConnection(m_handle);
    } catch (...) {
        sqlite3_close_v2(m_handle);
        throw;
    }
    m_database.setDatabaseName(QStringLiteral("Data_Base"));
    m_database.setHandle(m_handle);
}

HostConnection::~HostConnection()
{
    m_database.setHandle(nullptr);
    sqlite3_close_v2(m_handle);
}
