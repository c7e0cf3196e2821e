#pragma once

#include "ext_p.h"

namespace server::ext {

// A statement prepared for one call and finalized when it goes out of scope.
//
// Routines that read tables prepare their statement on each call. A statement
// kept prepared beyond the call would keep the connection from closing:
// sqlite3_close() refuses while statements exist and sqlite3_close_v2() waits for
// them, and SQLite has no hook at close time that could finalize them first.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

} // namespace server::ext
