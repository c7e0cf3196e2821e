#include "db/fetchahead.h"

#include "base/concurrency.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"

namespace db {

namespace {

// A value as the caller binds it: the same type and the same value, so that
// the statement the worker runs is the one the open would have run.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() && a.typeId() == b.typeId();
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

FetchAhead::FetchAhead(Query &query, const QString &paramName, const QList<QVariant> &values,
                       int window)
    : m_query(&query), m_databaseName(query.databaseName()), m_sql(query.sqlText()),
      m_bindings(query.bindings()), m_values(values), m_window(qMax(1, window))
{
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (m_bindings[i].name.compare(paramName, Qt::CaseInsensitive) == 0) {
            m_key = i;
            break;
        }
    }
    if (m_key < 0)
        throw DbError::make(QStringLiteral("Parameter '%1' not found").arg(paramName), 0,
                            query.objectName());
    Database *database = nullptr;
    if (base::Concurrency::enabled() && !m_values.isEmpty()) {
        database = &query.database();
        Connection &connection = database->connection(); // connects here, on the caller's thread
        // A host's handle is the host's: its own code may use it whenever
        // control is back in an event loop, and no lock of ours orders that.
        if (database->helpersMayShare())
            m_connection = &connection;
        else
            database = nullptr;
    }
    if (query.m_ahead)
        query.m_ahead->stop();
    query.m_ahead = this;
    if (!database)
        return;
    m_database = database;
    database->m_workers.append(this);
    const std::lock_guard<std::mutex> lock(m_mutex);
    startWorker();
}

FetchAhead::~FetchAhead()
{
    stop();
}

void FetchAhead::stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_fetched.clear();
    }
    m_wakeWorker.notify_all();
    m_wakeTaker.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    detach();
}

void FetchAhead::detach()
{
    if (m_query && m_query->m_ahead == this)
        m_query->m_ahead = nullptr;
    if (m_database)
        m_database->m_workers.removeAll(this);
    m_database.clear();
    m_connection = nullptr;
}

bool FetchAhead::isRunning() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

int FetchAhead::taken() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_taken;
}

void FetchAhead::startWorker()
{
    if (m_running || m_stopping || !m_connection || m_fetching >= m_values.size())
        return;
    // A worker that ran out of values has returned (it said so under the
    // lock held here), so the join does not wait.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this] { work(); });
}

QList<Binding> FetchAhead::bindingsFor(int index) const
{
    QList<Binding> bindings = m_bindings;
    bindings[m_key].value = m_values.at(index);
    return bindings;
}

int FetchAhead::indexOf(const QVariant &value, int from, int to) const
{
    for (int i = from; i < qMin(to, int(m_values.size())); ++i) {
        if (sameValue(m_values.at(i), value))
            return i;
    }
    return -1;
}

void FetchAhead::moveOn(int index)
{
    ++m_round; // a result on its way is for the old place: dropped
    m_fetched.clear();
    m_next = m_fetching = index;
    startWorker();
}

void FetchAhead::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wakeWorker.wait(lock, [this] {
            return m_stopping || m_fetching >= m_values.size() || m_fetching - m_next < m_window;
        });
        if (m_stopping || m_fetching >= m_values.size())
            break;
        const int index = m_fetching;
        const unsigned round = m_round;
        const QList<Binding> bindings = bindingsFor(index);
        lock.unlock();
        Fetched fetched;
        try {
            fetched.rows = m_connection->run(m_sql, bindings);
        } catch (...) {
            fetched.error = std::current_exception();
        }
        lock.lock();
        if (round != m_round)
            continue; // the order was taken up elsewhere meanwhile
        m_fetched.emplace(index, std::move(fetched));
        ++m_fetching;
        m_wakeTaker.notify_all();
    }
    m_running = false;
    m_wakeTaker.notify_all();
}

bool FetchAhead::take(const QString &databaseName, const QString &sql,
                      const QList<Binding> &bindings, ResultSet *result)
{
    if (sql != m_sql || databaseName.compare(m_databaseName, Qt::CaseInsensitive) != 0 ||
        bindings.size() != m_bindings.size())
        return false;
    for (int i = 0; i < bindings.size(); ++i) {
        const Binding &b = bindings[i];
        const Binding &mine = m_bindings[i];
        if (b.name != mine.name || b.secret != mine.secret ||
            (i != m_key && !sameValue(b.value, mine.value)))
            return false;
    }
    const QVariant &value = bindings[m_key].value;

    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopping || !m_connection)
        return false;
    const int index = indexOf(value, m_next, int(m_values.size()));
    if (index < 0) {
        // Going back (a second run, pages made again): this open runs
        // directly, and the worker goes on from the value after it.
        const int at = indexOf(value, 0, m_next);
        if (at >= 0) {
            moveOn(at + 1);
            lock.unlock();
            m_wakeWorker.notify_all();
        }
        return false;
    }
    // Values skipped on the way (opens that did not happen) are dropped; a
    // value beyond what the worker has reached is fetched next.
    if (index > m_fetching || (index == m_fetching && !m_running))
        moveOn(index);
    m_fetched.erase(m_fetched.begin(), m_fetched.lower_bound(index));
    m_next = index;
    m_wakeWorker.notify_all();
    m_wakeTaker.wait(lock, [&] { return m_stopping || m_fetched.count(index) || !m_running; });
    const auto it = m_fetched.find(index);
    if (it == m_fetched.end())
        return false;
    Fetched fetched = std::move(it->second);
    m_fetched.erase(it);
    m_next = index + 1;
    ++m_taken;
    lock.unlock();
    m_wakeWorker.notify_all();
    if (fetched.error)
        std::rethrow_exception(fetched.error);
    *result = std::move(fetched.rows);
    return true;
}

} // namespace db
