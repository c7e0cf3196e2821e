#include "server/demodata.h"

#include "demogenerator_p.h"
#include "server/server.h"

#include <stdexcept>
#include <string>

namespace server {

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string("demo data: ") + what + ": " + sqlite3_errmsg(db));
}

// The demo rows as INSERT statements, one per table, prepared on first use.
class SqliteSink final : public DemoSink
{
public:
    explicit SqliteSink(sqlite3 *db) : m_db(db) {}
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

private:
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
    Transaction transaction(db);
    {
        SqliteSink sink(db);
        writeDemo(sink, opt);
    }
    // The planner's statistics of the tables and indexes just written, so that
    // it knows, for one, that the large inventory holds nearly every product.
    if (sqlite3_exec(db, "ANALYZE main", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, "ANALYZE");
    transaction.commit();
}

} // namespace server
