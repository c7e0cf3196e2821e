#pragma once

#include "db/driver.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace db {

class Database;
class Query;

// Runs a query's statement ahead of time on a worker thread, once for each
// value of one of its parameters, in the order the caller is going to open
// them, a bounded number ahead, on the query's own connection. When the query
// then opens with a value further on in that order (the next one, or a later
// one when opens were left out), and otherwise the same text and values, it
// takes the rows fetched for it instead of running the statement: the same
// fields, types, values and row count, and the same DbError, thrown at that
// open, as running it there. Any other open runs the statement directly; an
// open with a value met earlier in the order (a second run, pages made again)
// also sets the worker going again from the value after it.
//
// The worker only runs statements and fills plain buffers; the query, its
// fields and its signals stay with the thread that owns them. It is stopped
// and joined when this object goes, when the query goes, and when the
// database closes or lets its connection go. With base::Concurrency off no
// worker starts and every open runs directly.
//
// The worker runs only on a connection the database may share with helper
// threads (Database::helpersMayShare: one it made itself, or a handle the
// program adopted as its own). A handle a host handed over is used on the
// host's thread alone, inside the library's calls: there no worker starts and
// every open runs directly, on the caller's thread.
class FetchAhead
{
public:
    // `query` must be ready to open: its text set and every parameter bound.
    // The worker binds the query's present values, with `paramName` set to
    // each of `values` in turn (as the caller will bind it: same value, same
    // type). It keeps at most `window` results that are not yet taken.
    FetchAhead(Query &query, const QString &paramName, const QList<QVariant> &values,
               int window = 16);
    ~FetchAhead();
    FetchAhead(const FetchAhead &) = delete;
    FetchAhead &operator=(const FetchAhead &) = delete;

    // Stops the worker and waits for it; later opens run directly.
    void stop();
    bool isRunning() const;

    // How many opens took rows fetched ahead.
    int taken() const;

private:
    friend class Query;
    friend class Database;

    struct Fetched
    {
        ResultSet rows;
        std::exception_ptr error;
    };

    // For Query::run: fills `result` with the rows fetched for this open and
    // returns true (or rethrows the error the statement gave), or returns
    // false when the open is to run directly.
    bool take(const QString &databaseName, const QString &sql, const QList<Binding> &bindings,
              ResultSet *result);
    void work();
    // These three with m_mutex held.
    void startWorker();
    void moveOn(int index); // the next open and the worker's next value
    int indexOf(const QVariant &value, int from, int to) const;
    QList<Binding> bindingsFor(int index) const;
    void detach();

    QPointer<Query> m_query;
    QPointer<Database> m_database;
    Connection *m_connection = nullptr;
    QString m_databaseName;
    QString m_sql;
    QList<Binding> m_bindings;
    int m_key = -1; // the varying parameter's place in m_bindings
    QList<QVariant> m_values;
    int m_window;

    mutable std::mutex m_mutex;
    std::condition_variable m_wakeWorker;
    std::condition_variable m_wakeTaker;
    std::thread m_thread;
    bool m_running = false; // the worker thread has not returned
    bool m_stopping = false;
    int m_next = 0;       // the value the next open is expected with
    int m_fetching = 0;   // the value the worker runs next
    unsigned m_round = 0; // moves on when the order is taken up elsewhere
    std::map<int, Fetched> m_fetched;
    int m_taken = 0;
};

} // namespace db
