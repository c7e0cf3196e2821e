#pragma once

#include "db/fieldtype.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <mutex>

namespace db {

// One bound parameter as a driver receives it. A null QVariant is SQL NULL;
// otherwise the value holds a double, qint64, QString or QDateTime. A secret
// value never reaches an error text or a log.
struct Binding
{
    QString name;
    QVariant value;
    bool secret = false;
};

struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
};

// A statement's whole result, fetched at once.
struct ResultSet
{
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;
    qint64 rowsAffected = 0;
};

// A live connection made or adopted by a driver. It owns its prepared
// statements; an adopted native handle is never closed by it. It does not
// refer back to the driver that made it.
class Connection
{
public:
    // What a connection keeps of the texts it ran, so that a session open for
    // a whole shift of lookups (each typed word makes a new text) stays the
    // same size: the translations and the prepared statements of the texts
    // run most recently, by count and by bytes. A server-side prepared
    // statement pushed out is released on the server, a batch at a time.
    static constexpr qsizetype KeptTexts = 200;
    static constexpr qsizetype KeptTranslationBytes = 4 * 1024 * 1024;
    static constexpr qsizetype KeptStatementBytes = 8 * 1024 * 1024;
    static constexpr qsizetype ReleaseBatch = 16;

    virtual ~Connection() = default;

    virtual void *nativeHandle() const = 0;
    virtual bool ownsHandle() const = 0;

    // Runs one text in the server dialect (a query, DML or an anonymous block),
    // with parameters bound by name without regard to case. Throws DbError.
    // May be called from any thread: the driver holds callLock() throughout.
    virtual ResultSet run(const QString &sql, const QList<Binding> &params) = 0;

    // When the server's session behind the connection is gone (the server
    // ended it, went down, or the network failed), makes a new one on the same
    // native handle, readied as the driver readies a connection it opens, and
    // answers true; the caller then redoes its own session set-up. Answers
    // false while the session is alive, and for back ends whose sessions
    // cannot be lost. Throws DbError when no new session can be had (the next
    // call tries again), and once, without renewing, when the session was lost
    // inside a transaction: its work was undone and the caller must know.
    virtual bool renew() { return false; }

    // The lock a driver takes around every call that uses the native handle,
    // so that a worker thread and the UI thread can share one connection, one
    // call at a time (a native client library need not be thread-safe). All
    // connections on one native handle in the process share it: a host's and
    // the library's adopting it.
    std::mutex &callLock() const;

private:
    mutable std::once_flag m_callLockOnce;
    mutable std::shared_ptr<std::mutex> m_callLock;
};

// A database driver: one back end, registered under its name by the program
// that uses it.
class Driver
{
public:
    virtual ~Driver() = default;

    virtual QString name() const = 0;
    // Connects by itself. `params` is the database's name=value list, `options`
    // the driver's own settings (e.g. "file" for SQLite).
    virtual std::unique_ptr<Connection> connect(const QStringList &params,
                                                const QVariantMap &options) = 0;
    // Wraps a host's open native connection handle without taking it over.
    virtual std::unique_ptr<Connection> adopt(void *nativeHandle) = 0;
};

// Process-wide driver registry; names compare without regard to case. It
// starts empty: a program registers the back ends it uses before a database
// connects or adopts a handle. findDriver answers nullptr for a name nobody
// registered. A driver registered under a name already taken replaces the
// earlier one, so registering the same back end twice is harmless.
Driver *findDriver(const QString &name);
void registerDriver(std::unique_ptr<Driver> driver);

} // namespace db
