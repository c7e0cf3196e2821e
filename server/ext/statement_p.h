#pragma once

#include "ext_p.h"

namespace server::ext {

// A statement prepared for one call and finalized when it goes out of scope.
//
// A statement kept prepared beyond the statement that called the routine
// would keep the connection from closing: sqlite3_close() refuses while
// statements exist and sqlite3_close_v2() waits for them, and SQLite has no
// hook at close time that could finalize them first. A routine that is called
// once per row keeps its statement for the calling statement's run instead
// (CallerStatement below).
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

// A routine's statement prepared once per run of the statement that calls the
// routine, rather than on every call: the first call prepares it and hands it
// to the caller's auxiliary data under `key`, and the later calls of that run
// find it there. The caller finalizes it when its run ends (done, reset,
// failed or finalized), so it never outlives the caller and never keeps the
// connection from closing.
//
// A negative `key` makes the data belong to the calling statement as a whole
// rather than to one argument; SQLite frees such data only when the run ends
// (vdbeapi.c, sqlite3_set_auxdata and sqlite3VdbeDeleteAuxData). Each routine
// takes its own key. Where SQLite keeps no auxiliary data (a function run
// outside a statement) the statement is simply finalized after the call.
//
// The statement is handed over in the destructor, reset first; use it only
// while this object lives.
class CallerStatement
{
public:
    CallerStatement(sqlite3_context *ctx, int key, const char *sql) : m_ctx(ctx), m_key(key)
    {
        m_stmt = static_cast<sqlite3_stmt *>(sqlite3_get_auxdata(ctx, key));
        if (m_stmt) {
            m_rc = SQLITE_OK;
            return;
        }
        m_rc = sqlite3_prepare_v2(sqlite3_context_db_handle(ctx), sql, -1, &m_stmt, nullptr);
        m_fresh = m_rc == SQLITE_OK && m_stmt;
    }
    ~CallerStatement()
    {
        if (!m_stmt)
            return;
        sqlite3_reset(m_stmt);
        if (m_fresh)
            sqlite3_set_auxdata(m_ctx, m_key, m_stmt, finalize);
    }
    CallerStatement(const CallerStatement &) = delete;
    CallerStatement &operator=(const CallerStatement &) = delete;

    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    static void finalize(void *stmt) { sqlite3_finalize(static_cast<sqlite3_stmt *>(stmt)); }

    sqlite3_context *m_ctx;
    int m_key;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
    bool m_fresh = false;
};

} // namespace server::ext
