#pragma once

#include <libpq-fe.h>

namespace server::pg {

// A transaction of its own, or a savepoint inside the caller's: rolled back by
// the destructor unless commit() ran.
class Transaction
{
public:
    Transaction(PGconn *conn, const char *what);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    PGconn *m_conn;
    const char *m_what;
    bool m_own;
    bool m_done = false;
};

} // namespace server::pg
