#pragma once

#include "db/driver.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace db {

class FetchAhead;
class Query;

// A named database: a driver, a name=value parameter list and, while
// connected, one connection: either a host's handle it adopted (never closed
// here) or one it made itself from its parameter list (closed here). Databases
// register process-wide under their name, found without regard to case.
//
// An adopted handle is a host's unless the program that adopts it says it is
// its own: a host's is used on the host's thread only, and between two of the
// library's calls it is left idle (every statement has run to its end and its
// result is read), as the host's own code may use it then. A connection made
// here, or a handle the program adopted as its own, may be shared with a
// helper thread as well (helpersMayShare; FetchAhead starts its worker on
// nothing else).
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    static Database *find(const QString &databaseName);

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);

    QString driverName() const { return m_driverName; }
    void setDriverName(const QString &name);

    QVariantMap driverOptions() const { return m_driverOptions; }
    void setDriverOptions(const QVariantMap &options);

    // The parameter list; it may only change while no handle is held.
    QStringList params() const { return m_params; }
    void setParams(const QStringList &params);
    // Value of the first "NAME=value" line whose name matches without regard
    // to case; a null QString when missing.
    QString paramValue(const QString &name) const;

    // Whose an adopted handle is between the library's calls.
    enum class HandleOwner
    {
        Host,       // a host's: its own code may use it whenever control is back with it
        ThisProgram // the adopting program's own: nothing else uses it
    };

    bool isConnected() const { return m_connection != nullptr; }
    bool ownsConnection() const;
    // Whether a helper thread may run statements on the connection beside
    // the caller's (one call at a time, under the connection's call lock): a
    // connection made here, or a handle adopted as this program's own.
    bool helpersMayShare() const;
    void *handle() const;
    // Adopts a native handle (no after-connect step runs), or with nullptr
    // drops the connection: an adopted one is only let go, one made here is
    // closed.
    void setHandle(void *nativeHandle, HandleOwner owner = HandleOwner::Host);

    // Connects from the parameter list, then runs the after-connect callback.
    // A failing callback leaves the database closed and rethrows.
    void open();
    // Closing the data sets (and so closing the database, or letting its
    // connection go) first stops and joins the workers fetching ahead on the
    // connection (FetchAhead).
    void close();
    void closeDataSets();
    int dataSetCount() const { return int(m_dataSets.size()); }

    void setAfterConnect(std::function<void(Database *)> callback);

    // The live connection, connecting by itself first when no handle is held.
    // A connection whose server session was lost gets a new one first, and
    // the after-connect callback runs on it again (also on an adopted handle:
    // the session the host had set up is gone with the old one).
    Connection &connection();

private:
    friend class FetchAhead;
    friend class Query;
    void attach(Query *query);
    void detach(Query *query);

    QString m_databaseName;
    QString m_driverName = QStringLiteral("SQLITE");
    QVariantMap m_driverOptions;
    QStringList m_params;
    std::unique_ptr<Connection> m_connection;
    HandleOwner m_handleOwner = HandleOwner::Host;
    std::function<void(Database *)> m_afterConnect;
    // A renewed session not yet set up by the after-connect callback, and
    // the callback running (its own statements must not renew again).
    bool m_renewPending = false;
    bool m_inAfterConnect = false;
    QList<QPointer<Query>> m_dataSets;
    QList<FetchAhead *> m_workers;
};

} // namespace db
