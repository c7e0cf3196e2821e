#include "sqliteconnection_p.h"

#include "db/dberror.h"
#include "db/field.h"
#include "db/sqlitedialect.h"
#include "sqliteerror_p.h"

#include <QDateTime>
#include <cmath>

namespace db::sqlite {

namespace {

// Writes the server's SQL as SQLite runs it with the server objects loaded.
const SqliteDialect sqliteDialect;

FieldType typeFromDeclaration(const char *decl)
{
    if (!decl)
        return FieldType::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("DATE") || d.contains("TIME"))
        return FieldType::DateTime;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return FieldType::String;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("NUM") || d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") ||
        d.contains("DEC"))
        return FieldType::Float;
    return FieldType::Unknown;
}

QVariant readValue(sqlite3_stmt *stmt, int column, FieldType type)
{
    // Column accessors: the type must be asked before any conversion, and the
    // text pointer is only valid until the next step.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, column);
        if (type == FieldType::DateTime)
            return fromDayNumber(d);
        if (type == FieldType::Integer)
            return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
        return d;
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const int bytes = sqlite3_column_bytes(stmt, column);
        if (bytes == 0)
            return {}; // the server stores no empty strings
        return QString::fromUtf8(text, bytes);
    }
    }
}

// Settles the type of columns whose declaration said nothing (expressions):
// by the first value that is not NULL, as the server would describe them.
void settleTypes(ResultSet *result)
{
    for (int c = 0; c < result->columns.size(); ++c) {
        ColumnInfo &column = result->columns[c];
        if (column.type != FieldType::Unknown)
            continue;
        column.type = FieldType::String;
        for (const QVariantList &row : std::as_const(result->rows)) {
            const QVariant &v = row[c];
            if (v.isNull())
                continue;
            column.type = v.typeId() == QMetaType::QString ? FieldType::String : FieldType::Float;
            break;
        }
    }
}

} // namespace

SqliteConnection::SqliteConnection(sqlite3 *handle, bool owns, QStringList schemas)
    : m_db(handle), m_owns(owns), m_schemas(std::move(schemas)),
      m_translator(sqliteDialect, m_schemas,
                   [this](const QString &name) { return tableExists(name); }),
      m_translations(m_translator),
      m_statements(Connection::KeptTexts, Connection::KeptStatementBytes)
{
    // A double-quoted name that names no column is an error, as on the server,
    // not SQLite's fallback to a string literal (a filter on a mistyped column
    // would match every row).
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

SqliteConnection::~SqliteConnection()
{
    const std::lock_guard<std::mutex> lock(callLock());
    // sqlite3_finalize: every statement must be finalized before its
    // connection closes, and also before a host closes an adopted handle.
    for (const auto &[sql, stmt] : m_statements.takeAll())
        sqlite3_finalize(stmt);
    if (m_owns)
        sqlite3_close_v2(m_db);
}

void SqliteConnection::fail(int rc)
{
    throw sqliteError(m_db, rc);
}

bool SqliteConnection::tableExists(const QString &name)
{
    // sqlite3_table_column_metadata with a NULL column only checks that the
    // table exists in any attached schema (temp included).
    const QByteArray n = name.toUtf8();
    return sqlite3_table_column_metadata(m_db, nullptr, n.constData(), nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3_stmt *SqliteConnection::statement(const QString &sqliteSql)
{
    if (sqlite3_stmt *const *kept = m_statements.find(sqliteSql))
        return *kept;
    const QByteArray text = sqliteSql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    // SQLITE_PREPARE_PERSISTENT: the statement is kept and reused while it
    // is among the most recent.
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    if (!stmt)
        throw DbError::make(QStringLiteral("Empty SQL statement"), 0, QStringLiteral("SQLITE"));
    // A statement pushed out is finalized at once: all of ours are reset
    // between calls, and the one about to run is the newest, which stays.
    const int bytes = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_MEMUSED, 0);
    for (const auto &[sql, old] : m_statements.insert(sqliteSql, stmt, bytes))
        sqlite3_finalize(old);
    return stmt;
}

void SqliteConnection::exec(const char *sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteConnection::runStatement(const OracleTranslator::Statement &st,
                                    const QList<Binding> &params, ResultSet *result)
{
    sqlite3_stmt *stmt = statement(st.sql);
    // Reset on every way out, so the statement holds no read lock and keeps
    // no stale bindings between uses.
    struct Reset
    {
        sqlite3_stmt *stmt;
        ~Reset()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};

    auto findBinding = [&](const QString &name) -> const Binding * {
        for (const Binding &b : params)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
        for (const Binding &b : st.fixedBindings)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
        return nullptr;
    };

    for (int i = 0; i < st.parameterNames.size(); ++i) {
        const Binding *b = findBinding(st.parameterNames[i]);
        if (!b)
            throw DbError::make(
                QStringLiteral("No value for parameter '%1'").arg(st.parameterNames[i]), 0,
                QStringLiteral("SQLITE"));
        const QVariant &v = b->value;
        const int index = i + 1;
        int rc = SQLITE_OK;
        // sqlite3_bind_*: SQLITE_TRANSIENT makes SQLite copy the text, which
        // is needed because the UTF-8 buffer dies at the end of this block.
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else if (v.typeId() == QMetaType::QDateTime) {
            rc = sqlite3_bind_double(stmt, index, toDayNumber(v.toDateTime()));
        } else if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            rc = utf8.isEmpty() ? sqlite3_bind_null(stmt, index)
                                : sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()),
                                                    SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
                   v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::UInt) {
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
        } else {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                throw DbError::make(QStringLiteral("Unsupported value type for parameter '%1'")
                                        .arg(st.parameterNames[i]),
                                    0, QStringLiteral("SQLITE"));
            rc = sqlite3_bind_double(stmt, index, d);
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }

    const int columns = sqlite3_column_count(stmt);
    if (result && columns > 0) {
        result->columns.clear();
        result->rows.clear();
        for (int c = 0; c < columns; ++c)
            result->columns.append(
                ColumnInfo{QString::fromUtf8(sqlite3_column_name(stmt, c)),
                           typeFromDeclaration(sqlite3_column_decltype(stmt, c))});
    }
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(rc);
        if (!result || columns == 0)
            continue;
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(readValue(stmt, c, result->columns[c].type));
        result->rows.append(std::move(row));
    }
    if (result) {
        // sqlite3_changes counts the rows of the last INSERT, UPDATE or DELETE.
        result->rowsAffected = columns > 0 ? 0 : sqlite3_changes64(m_db);
        settleTypes(result);
    }
}

ResultSet SqliteConnection::run(const QString &sql, const QList<Binding> &params)
{
    // The handle is in serialized mode, but the caches and a statement's
    // steps are ours: one call at a time, whichever thread makes it.
    const std::lock_guard<std::mutex> lock(callLock());
    const OracleTranslator::Translation t = m_translations.translation(sql);
    ResultSet result;
    if (!t.block) {
        for (const auto &st : t.statements)
            runStatement(st, params, &result);
        return result;
    }
    // An anonymous block runs all or nothing inside one savepoint, which also
    // works when the connection is already inside a transaction.
    exec("SAVEPOINT anonymous_block");
    try {
        for (const auto &st : t.statements) {
            ResultSet ignored;
            runStatement(st, params, &ignored);
            result.rowsAffected += ignored.rowsAffected;
        }
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK TO anonymous_block; RELEASE anonymous_block", nullptr, nullptr,
                     nullptr);
        throw;
    }
    exec("RELEASE anonymous_block");
    return result;
}

} // namespace db::sqlite
