/*
 * Opens a transaction on an idle connection and a savepoint otherwise; m_own remembers which, so
 * that commit and the destructor end what the constructor began.
 */
#include "pgtransaction_p.h"

#include "pgcommand_p.h"

namespace server::pg {

Transaction::Transaction(PGconn *conn, const char *what)
    : m_conn(conn), m_what(what), m_own(PQtransactionStatus(conn) == PQTRANS_IDLE)
{
    command(m_conn, m_own ? "BEGIN" : "SAVEPOINT korva_server", m_what);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (m_own) {
        Result(PQexec(m_conn, "ROLLBACK"));
    } else {
        // Rolling back to a savepoint leaves it defined, so it is released as well.
        Result(PQexec(m_conn, "ROLLBACK TO SAVEPOINT korva_server"));
        Result(PQexec(m_conn, "RELEASE SAVEPOINT korva_server"));
    }
}

void Transaction::commit()
{
    command(m_conn, m_own ? "COMMIT" : "RELEASE SAVEPOINT korva_server", m_what);
    // Set only once the command has succeeded: if it throws, the destructor still rolls back.
    m_done = true;
}

} // namespace server::pg
