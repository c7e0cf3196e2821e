#pragma once

#include <atomic>
#include <thread>

typedef struct pg_conn PGconn;
class TestServer;

// A superuser's connection of its own to the test's PostgreSQL database, as
// an administrator at the server would open one. Throws std::runtime_error
// with the server's words when it cannot connect.
PGconn *administratorConnection(const TestServer &server);

// The administrator ends the backend `pid` as soon as it waits for a lock:
// a server going away under a statement that is running (a server that stops
// ends its sessions the same way). Works on a connection of its own, in a
// thread of its own, since the statement holds the test's thread; gives up
// after half a minute.
class SessionTerminator
{
public:
    SessionTerminator(const TestServer &server, int pid);
    ~SessionTerminator();
    SessionTerminator(const SessionTerminator &) = delete;
    SessionTerminator &operator=(const SessionTerminator &) = delete;

    // Whether the backend was ended. Stops watching and waits for the
    // administrator's statement first: the ended session may see its end
    // before the statement that ended it has come back.
    bool terminated();

private:
    PGconn *m_conn;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_terminated{false};
    std::thread m_thread;
};
