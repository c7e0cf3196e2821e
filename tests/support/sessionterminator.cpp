/*
 * Ends a PostgreSQL backend from outside at the moment it is blocked on a lock. The constructor
 * opens a superuser connection and starts a thread that polls pg_stat_activity over it. The two
 * threads talk through two atomic flags, one to stop the polling and one to report success. The
 * polling thread uses the connection until it is joined, so the destructor joins before closing
 * it.
 */
#include "tests/support/sessionterminator.h"

#include "tests/support/testserver.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>

PGconn *administratorConnection(const TestServer &server)
{
    const QVariantMap options = server.connectOptions();
    const QByteArray host = options.value(QStringLiteral("host")).toString().toUtf8();
    const QByteArray port = options.value(QStringLiteral("port")).toString().toUtf8();
    const QByteArray database = options.value(QStringLiteral("database")).toString().toUtf8();
    const QByteArray user = qgetenv("SUMARIO_PG_USER");
    const char *keywords[] = {"host", "port", "dbname", "user", nullptr};
    const char *values[] = {host.constData(), port.constData(), database.constData(),
                            user.constData(), nullptr};
    PGconn *conn = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish() frees it.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(message);
    }
    return conn;
}

SessionTerminator::SessionTerminator(const TestServer &server, int pid)
    : m_conn(administratorConnection(server))
{
    m_thread = std::thread([this, pid] {
        const QByteArray waiting =
            QByteArrayLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                              "WHERE wait_event_type = 'Lock' AND pid = ") +
            QByteArray::number(pid);
        // 1500 rounds with a pause of 20 ms make 30 seconds, plus the time the queries take.
        for (int i = 0; i < 1500 && !m_done; ++i) {
            PGresult *r = PQexec(m_conn, waiting.constData());
            // The WHERE clause matches only while the backend waits for a lock: no row means look
            // again.
            const bool ended = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
            PQclear(r);
            if (ended) {
                m_terminated = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

bool SessionTerminator::terminated()
{
    m_done = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_terminated;
}

SessionTerminator::~SessionTerminator()
{
    m_done = true;
    if (m_thread.joinable())
        m_thread.join();
    PQfinish(m_conn);
}
