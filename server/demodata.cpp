#include "server/demodata.h"

#include "demogenerator_p.h"
#include "server/server.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace server {

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string("demo data: ") + what + ": " + sqlite3_errmsg(db));
}

// One statement's single text value, or nothing.
std::string textOf(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        fail(db, sql);
    std::string value;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        value = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return value;
}

void exec(sqlite3 *db, const std::string &sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql.c_str());
}

// The settings a bulk load allows, for the load's time: the rollback journal
// kept in memory (it still undoes a failed load; a crash meanwhile leaves a
// database that is thrown away anyway), no waiting for the disk, a larger page
// cache. A database in WAL mode keeps its journal. The connection's own
// settings come back afterwards.
class BulkLoad
{
public:
    explicit BulkLoad(sqlite3 *db)
        : m_db(db), m_journal(textOf(db, "PRAGMA main.journal_mode")),
          m_synchronous(textOf(db, "PRAGMA main.synchronous")),
          m_cacheSize(textOf(db, "PRAGMA main.cache_size"))
    {
        if (m_journal != "wal" && m_journal != "memory" && m_journal != "off")
            textOf(db, "PRAGMA main.journal_mode = MEMORY");
        exec(db, "PRAGMA main.synchronous = OFF");
        exec(db, "PRAGMA main.cache_size = -65536");
    }
    ~BulkLoad()
    {
        sqlite3_exec(m_db, ("PRAGMA main.cache_size = " + m_cacheSize).c_str(), nullptr, nullptr,
                     nullptr);
        sqlite3_exec(m_db, ("PRAGMA main.synchronous = " + m_synchronous).c_str(), nullptr, nullptr,
                     nullptr);
        if (m_journal != "wal" && m_journal != "memory" && m_journal != "off")
            sqlite3_exec(m_db, ("PRAGMA main.journal_mode = " + m_journal).c_str(), nullptr,
                         nullptr, nullptr);
    }
    BulkLoad(const BulkLoad &) = delete;
    BulkLoad &operator=(const BulkLoad &) = delete;

private:
    sqlite3 *m_db;
    std::string m_journal;
    std::string m_synchronous;
    std::string m_cacheSize;
};

// The demo rows as INSERT statements, one per table, prepared on first use.
// The demo tables' own indexes (not those of their keys) are dropped for the
// load and made again from their stored definitions once every row is in:
// sorting a finished table into an index is much faster than keeping the index
// up to date row by row. Both happen inside the caller's transaction, so a
// failed load keeps them as they were.
class SqliteSink final : public DemoSink
{
public:
    explicit SqliteSink(sqlite3 *db) : m_db(db) { dropIndexes(); }
    ~SqliteSink() override
    {
        for (sqlite3_stmt *stmt : m_statements)
            sqlite3_finalize(stmt);
    }
    SqliteSink(const SqliteSink &) = delete;
    SqliteSink &operator=(const SqliteSink &) = delete;

    void row(DemoTable table, std::span<const DemoValue> values) override
    {
        sqlite3_stmt *stmt = statement(table);
        sqlite3_reset(stmt);
        int i = 0;
        for (const DemoValue &v : values) {
            ++i;
            if (const auto *n = std::get_if<qint64>(&v))
                sqlite3_bind_int64(stmt, i, *n);
            else if (const auto *d = std::get_if<double>(&v))
                sqlite3_bind_double(stmt, i, *d);
            else if (const auto *t = std::get_if<QByteArray>(&v))
                sqlite3_bind_text(stmt, i, t->constData(), int(t->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, i);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail(m_db, sqlite3_sql(stmt));
    }

    void finish() override
    {
        for (const std::string &sql : m_indexes)
            exec(m_db, sql);
        m_indexes.clear();
    }

private:
    void dropIndexes()
    {
        std::string tables;
        for (int t = 0; t < kDemoTableCount; ++t) {
            tables +=
                (t ? ", '" : "'") +
                QByteArray(demoTableInfo(DemoTable(t)).name).replace(".", "__").toStdString() + "'";
        }
        const std::string sql = "SELECT name, sql FROM main.sqlite_schema WHERE type = 'index'"
                                " AND sql IS NOT NULL AND tbl_name IN (" +
                                tables + ") ORDER BY name";
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            fail(m_db, sql.c_str());
        std::vector<std::string> names;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            m_indexes.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        }
        sqlite3_finalize(stmt);
        for (const std::string &name : names)
            exec(m_db, "DROP INDEX main.\"" + name + "\"");
    }

    sqlite3_stmt *statement(DemoTable table)
    {
        sqlite3_stmt *&stmt = m_statements[int(table)];
        if (stmt)
            return stmt;
        const DemoTableInfo &info = demoTableInfo(table);
        std::string sql = "INSERT INTO " + QByteArray(info.name).replace(".", "__").toStdString();
        std::string names;
        std::string marks;
        for (size_t i = 0; i < info.columns.size(); ++i) {
            names += (i ? ", " : " (") + std::string(info.columns[i].name);
            marks += (i ? ", ?" : " VALUES (?") + std::to_string(i + 1);
        }
        sql += names + ")" + marks + ")";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            fail(m_db, sql.c_str());
        return stmt;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statements[kDemoTableCount] = {};
    std::vector<std::string> m_indexes; // definitions of the dropped indexes
};

class Transaction
{
public:
    explicit Transaction(sqlite3 *db) : m_db(db)
    {
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db, "BEGIN");
    }
    ~Transaction()
    {
        if (!m_committed)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit()
    {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(m_db, "COMMIT");
        m_committed = true;
    }

private:
    sqlite3 *m_db;
    bool m_committed = false;
};

} // namespace

void generateDemo(sqlite3 *db, const DemoOptions &opt)
{
    createSchema(db);
    {
        const BulkLoad bulk(db);
        Transaction transaction(db);
        {
            SqliteSink sink(db);
            writeDemo(sink, opt);
        }
        // The planner's statistics of the tables and indexes just written, so
        // that it knows, for one, that the large inventory holds nearly every
        // product.
        if (sqlite3_exec(db, "ANALYZE main", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db, "ANALYZE");
        transaction.commit();
    }
    // Several users at once: with a write-ahead log, a long report's reads and
    // another program's writes do not wait for each other (with a rollback
    // journal a writer waits until every reader is done). The mode is kept in
    // the file, so every later connection uses it. An in-memory database
    // keeps its own journal and says so.
    const std::string mode = textOf(db, "PRAGMA main.journal_mode = WAL");
    if (mode != "wal" && mode != "memory")
        throw std::runtime_error("demo database: cannot use a write-ahead log (journal mode " +
                                 mode + ")");
}

} // namespace server
