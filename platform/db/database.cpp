#include "db/database.h"

#include "i18n/langdispatcher.h"

#include "base/secret.h"

#include "db/dberror.h"
#include "db/fetchahead.h"
#include "db/query.h"

namespace db {

namespace {

DbError unknownDriver(const QString &name)
{
    return DbError::make(
        i18n::LangDispatcher::pick(QStringLiteral("Driver de banco de dados desconhecido: '%1'"),
                                   QStringLiteral("Controlador de base de datos desconocido: '%1'"),
                                   QStringLiteral("Unknown database driver: '%1'"))
            .arg(name));
}

} // namespace

namespace {

// A parameter list's password lines are wiped when the list lets them go.
void wipePasswords(QStringList &params)
{
    // Callers pass only a list that nobody else shares, since this loop would first detach a
    // shared one into a copy. A line still shared with another QString is left alone for the same
    // reason. The key is trimmed, so " Password =x" matches too.
    for (QString &line : params)
        if (line.isDetached() &&
            line.section(u'=', 0, 0)
                    .trimmed()
                    .compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            base::wipe(line);
}

QList<Database *> &registry()
{
    // Being local to the function, the list exists as soon as the first Database registers, even
    // during static initialisation.
    static QList<Database *> databases;
    return databases;
}

} // namespace

Database::Database(QObject *parent) : QObject(parent)
{
    registry().append(this);
}

Database::~Database()
{
    // Closed first, while the members that close() works on still exist.
    close();
    registry().removeAll(this);
    if (m_params.isDetached())
        wipePasswords(m_params);
}

Database *Database::find(const QString &databaseName)
{
    // Names need not be unique: among equal ones the database constructed first wins.
    for (Database *database : std::as_const(registry())) {
        if (database->m_databaseName.compare(databaseName, Qt::CaseInsensitive) == 0)
            return database;
    }
    return nullptr;
}

void Database::setDatabaseName(const QString &name)
{
    m_databaseName = name;
}

void Database::setDriverName(const QString &name)
{
    if (m_connection)
        throw DbError::make(
            QStringLiteral("Cannot change the driver of database '%1' while it is connected")
                .arg(m_databaseName));
    m_driverName = name;
}

void Database::setDriverOptions(const QVariantMap &options)
{
    m_driverOptions = options;
}

void Database::setParams(const QStringList &params)
{
    if (m_connection)
        throw DbError::make(
            QStringLiteral("Cannot change the parameters of database '%1' while it holds a "
                           "connection handle")
                .arg(m_databaseName));
    // If the caller hands back the list already held, the old one still shares its data with
    // m_params and is not wiped.
    QStringList old = std::exchange(m_params, params);
    if (old.isDetached())
        wipePasswords(old);
}

QString Database::paramValue(const QString &name) const
{
    for (const QString &line : m_params) {
        // Only the first '=' splits: "A=b=c" gives "b=c" for A. A line without one is a name whose
        // value is empty but not null.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QStringLiteral("") : line.mid(eq + 1);
    }
    return {};
}

bool Database::ownsConnection() const
{
    return m_connection && m_connection->ownsHandle();
}

bool Database::helpersMayShare() const
{
    return m_connection &&
           (m_connection->ownsHandle() || m_handleOwner == HandleOwner::ThisProgram);
}

void *Database::handle() const
{
    return m_connection ? m_connection->nativeHandle() : nullptr;
}

void Database::setHandle(void *nativeHandle, HandleOwner owner)
{
    if (m_connection && m_connection->nativeHandle() == nativeHandle) {
        if (owner != m_handleOwner) {
            // No worker goes on under the handle's new owner.
            const QList<FetchAhead *> workers = m_workers;
            for (FetchAhead *worker : workers)
                worker->stop();
        }
        m_handleOwner = owner;
        return;
    }
    close();
    m_handleOwner = owner;
    if (!nativeHandle)
        return;
    Driver *driver = findDriver(m_driverName);
    if (!driver)
        throw unknownDriver(m_driverName);
    m_connection = driver->adopt(nativeHandle);
}

void Database::open()
{
    if (m_connection)
        return;
    Driver *driver = findDriver(m_driverName);
    if (!driver)
        throw unknownDriver(m_driverName);
    m_connection = driver->connect(m_params, m_driverOptions);
    m_renewPending = false;
    if (!m_afterConnect)
        return;
    m_inAfterConnect = true;
    try {
        m_afterConnect(this);
    } catch (...) {
        m_inAfterConnect = false;
        close();
        throw;
    }
    m_inAfterConnect = false;
}

void Database::close()
{
    closeDataSets();
    m_connection.reset();
    m_renewPending = false;
}

void Database::closeDataSets()
{
    // No worker runs on the connection once its data sets are closed.
    const QList<FetchAhead *> workers = m_workers;
    for (FetchAhead *worker : workers)
        worker->stop();
    // The loop runs over a copy, so a query that detaches itself while closing does not disturb
    // it; the QPointer reads null for one deleted meanwhile.
    const QList<QPointer<Query>> dataSets = m_dataSets;
    for (const QPointer<Query> &query : dataSets) {
        if (query)
            query->close();
    }
    m_dataSets.clear();
}

void Database::setAfterConnect(std::function<void(Database *)> callback)
{
    m_afterConnect = std::move(callback);
}

Connection &Database::connection()
{
    if (!m_connection) {
        open();
        return *m_connection;
    }
    if (m_inAfterConnect)
        return *m_connection;
    // The flag is only ever raised here, not assigned: a false from renew() must not cancel a
    // callback still owed from an earlier failure.
    if (m_connection->renew())
        m_renewPending = true;
    if (m_renewPending) {
        // The old session's data sets are gone with it; what was fetched
        // ahead on it is not taken.
        const QList<FetchAhead *> workers = m_workers;
        for (FetchAhead *worker : workers)
            worker->stop();
        if (m_afterConnect) {
            m_inAfterConnect = true;
            try {
                m_afterConnect(this);
            } catch (...) {
                // Tried again before the next statement.
                m_inAfterConnect = false;
                throw;
            }
            m_inAfterConnect = false;
        }
        // Reached only when the callback did not throw. Until then each later call runs it again,
        // even if renew() has nothing new.
        m_renewPending = false;
    }
    return *m_connection;
}

void Database::attach(Query *query)
{
    if (!m_dataSets.contains(query))
        m_dataSets.append(query);
}

void Database::detach(Query *query)
{
    m_dataSets.removeAll(query);
}

} // namespace db
