#include "postgresconnection_p.h"

#include "base/secret.h"
#include "db/dberror.h"
#include "db/postgresdialect.h"
#include "postgreserror_p.h"
#include "postgresvalue_p.h"

#include <QAtomicInteger>
#include <QScopeGuard>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <vector>

namespace db::postgres {

namespace {

struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Statement names unique in the process, so that two connections adopting
// one handle in turn, or the host's own statements, never meet one of ours.
// A host and a plug-in each link their own copy of this code and may prepare
// on the same handle at once: the counter's address tells the copies apart.
QByteArray nextStatementName()
{
    static QAtomicInteger<quint64> counter;
    static const QByteArray prefix = QByteArrayLiteral("si_") +
                                     QByteArray::number(quintptr(&counter), 16) +
                                     QByteArrayLiteral("_");
    return prefix + QByteArray::number(++counter);
}

QStringList secretsOf(const OracleTranslator::Statement &st, const QList<Binding> &params)
{
    QStringList secrets;
    for (const QList<Binding> *list : {&params, &st.fixedBindings})
        for (const Binding &b : *list)
            if (b.secret && !b.value.isNull())
                secrets << b.value.toString();
    return secrets;
}

} // namespace

PostgresConnection::PostgresConnection(PGconn *handle, bool owns, const Dialect &dialect,
                                       QStringList schemas, SetUp setUp, QStringList params)
    : m_conn(handle), m_owns(owns), m_schemas(std::move(schemas)), m_dialect(dialect),
      m_translator(m_dialect, m_schemas, [this](const QString &name) { return tableExists(name); }),
      m_translations(m_translator), m_statements(KeptTexts, KeptStatementBytes),
      m_serverColumnNames(dynamic_cast<const PostgresDialect *>(&dialect) != nullptr),
      m_setUp(std::move(setUp)), m_params(std::move(params)), m_lastTransactionStatus(PQTRANS_IDLE)
{
    // The session's settings are read while no other thread uses the handle.
    const std::lock_guard<std::mutex> lock(callLock());
    try {
        checkSession();
    } catch (...) {
        if (m_owns)
            PQfinish(m_conn);
        throw;
    }
}

void PostgresConnection::checkSession()
{
    checkReportedSettings();
    // Floating-point values come back as text of the digits this setting
    // allows: below 0 they come back cut (1234.5 as 1e+03). The server does
    // not report it, so it is read once per session; a session in a failed
    // transaction cannot tell, and its statements fail by themselves.
    Result digits(PQexec(m_conn, "SHOW extra_float_digits"));
    if (PQresultStatus(digits.get()) == PGRES_TUPLES_OK && PQntuples(digits.get()) == 1) {
        const QByteArray value = PQgetvalue(digits.get(), 0, 0);
        if (value.toInt() < 0)
            throw clientError(QStringLiteral("The connection's extra_float_digits is %1; 0 or "
                                             "more is required")
                                  .arg(QString::fromLatin1(value)));
    }
}

void PostgresConnection::checkReportedSettings()
{
    // Texts go to the server as UTF-8 and date-times come back as ISO text;
    // a session set otherwise would be misread, so it is refused. The server
    // reports both whenever they change: checked before every call, as the
    // host may set its session between our calls. String literals need no
    // check: the dialect writes them to read alike whatever
    // standard_conforming_strings says.
    const char *encoding = pg_encoding_to_char(PQclientEncoding(m_conn));
    if (qstrcmp(encoding, "UTF8") != 0) {
        const QString name = QString::fromLatin1(encoding);
        throw clientError(
            QStringLiteral("The connection's client encoding is %1; UTF8 is required").arg(name));
    }
    const char *dateStyle = PQparameterStatus(m_conn, "DateStyle");
    if (!dateStyle || qstrncmp(dateStyle, "ISO", 3) != 0) {
        const QString name = QString::fromLatin1(dateStyle ? dateStyle : "");
        throw clientError(
            QStringLiteral("The connection's DateStyle is %1; the ISO style is required")
                .arg(name));
    }
}

PostgresConnection::~PostgresConnection()
{
    const std::lock_guard<std::mutex> lock(callLock());
    if (m_owns) {
        PQfinish(m_conn); // its prepared statements go with the session
        return;
    }
    // The host's session keeps nothing of ours. In a failed transaction the
    // server refuses the release; the names then stay unused until it ends.
    releaseStatements(true);
}

bool PostgresConnection::tableExists(const QString &name)
{
    const QByteArray text = name.toUtf8();
    const char *values[] = {text.constData()};
    Result result(PQexecParams(m_conn, "SELECT to_regclass($1) IS NOT NULL", 1, nullptr, values,
                               nullptr, nullptr, 0));
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1 &&
           qstrcmp(PQgetvalue(result.get(), 0, 0), "t") == 0;
}

bool PostgresConnection::execQuietly(const QByteArray &sql) noexcept
{
    // Inside the caller's transaction a failure would spoil it: the work runs
    // under a savepoint, undone when it fails.
    const bool inTransaction = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    const QByteArray text =
        inTransaction ? "SAVEPOINT si_release; " + sql + "; RELEASE SAVEPOINT si_release" : sql;
    Result result(PQexec(m_conn, text.constData()));
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK)
        return true;
    if (inTransaction && PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        Result(PQexec(m_conn, "ROLLBACK TO SAVEPOINT si_release; RELEASE SAVEPOINT si_release"));
    return false;
}

void PostgresConnection::releaseStatements(bool all) noexcept
{
    if (all)
        for (auto &[key, name] : m_statements.takeAll())
            m_toRelease.append(std::move(name));
    if (m_toRelease.isEmpty() || (!all && m_toRelease.size() < ReleaseBatch))
        return;
    // The server refuses every command in a failed transaction: the names
    // then wait for a later call that finds the session usable (none of ours
    // is prepared meanwhile, so they do not pile up). A session lost keeps
    // nothing to release.
    const PGTransactionStatusType state = PQtransactionStatus(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK || (state != PQTRANS_IDLE && state != PQTRANS_INTRANS))
        return;
    QByteArrayList statements;
    for (const QByteArray &name : std::as_const(m_toRelease))
        statements.append("DEALLOCATE " + name);
    // One round trip for the batch; when the session's owner already
    // discarded some (DEALLOCATE ALL, DISCARD ALL), one at a time.
    if (!execQuietly(statements.join("; "))) {
        for (const QByteArray &statement : std::as_const(statements))
            execQuietly(statement);
    }
    m_toRelease.clear();
}

void PostgresConnection::exec(const char *sql)
{
    Result result(PQexec(m_conn, sql));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw serverError(result.get(), m_conn);
}

void PostgresConnection::atomically(bool wholeTransaction, const std::function<void()> &work)
{
    switch (PQtransactionStatus(m_conn)) {
    case PQTRANS_IDLE:
        if (!wholeTransaction) {
            work(); // a statement on its own is its own transaction
            return;
        }
        exec("BEGIN");
        try {
            work();
        } catch (...) {
            Result(PQexec(m_conn, "ROLLBACK"));
            throw;
        }
        exec("COMMIT");
        return;
    case PQTRANS_INTRANS:
        exec("SAVEPOINT si_atomic");
        try {
            work();
        } catch (...) {
            Result(PQexec(m_conn, "ROLLBACK TO SAVEPOINT si_atomic"));
            Result(PQexec(m_conn, "RELEASE SAVEPOINT si_atomic"));
            throw;
        }
        exec("RELEASE SAVEPOINT si_atomic");
        return;
    default:
        // A failed transaction or a broken connection: the server's own
        // answer to the statement tells which.
        work();
        return;
    }
}

void PostgresConnection::runStatement(const OracleTranslator::Statement &st,
                                      const QList<Binding> &params, ResultSet *result)
{
    auto findBinding = [&](const QString &name) -> const Binding * {
        for (const Binding &b : params)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
        for (const Binding &b : st.fixedBindings)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
        return nullptr;
    };

    const qsizetype count = st.parameterNames.size();
    std::vector<value::Encoded> encoded;
    encoded.reserve(size_t(count));
    bool secret = false;
    for (const QString &name : st.parameterNames) {
        const Binding *b = findBinding(name);
        if (!b)
            throw clientError(QStringLiteral("No value for parameter '%1'").arg(name));
        secret = secret || b->secret;
        try {
            encoded.push_back(value::encode(b->value));
        } catch (const std::invalid_argument &e) {
            throw clientError(
                QStringLiteral("Parameter '%1': %2").arg(name, QString::fromLatin1(e.what())));
        }
    }
    std::vector<unsigned> types;
    std::vector<const char *> values;
    for (const value::Encoded &e : encoded) {
        types.push_back(e.type);
        values.push_back(e.null ? nullptr : e.text.constData());
    }

    const QByteArray sql = st.sql.toUtf8();
    Result res;
    if (secret) {
        // A statement with a secret is never kept on the server, and its
        // values are wiped once sent. libpq keeps the message it sent in its
        // output buffer until the next one overwrites it: an empty statement
        // as long follows at once.
        res.reset(PQexecParams(m_conn, sql.constData(), int(count), types.data(), values.data(),
                               nullptr, nullptr, 0));
        qsizetype sent = sql.size() + 64;
        for (value::Encoded &e : encoded) {
            sent += e.text.size() + 16;
            base::wipe(e.text);
        }
        values.clear();
        if (PQstatus(m_conn) == CONNECTION_OK)
            Result(PQexec(m_conn, QByteArray("/*" + QByteArray(sent, ' ') + "*/").constData()));
    } else {
        // The types are part of the statement: a parameter prepared as one
        // type reads back as that type.
        QByteArray key = sql;
        for (unsigned type : types)
            key += '\x1f' + QByteArray::number(type);
        for (int attempt = 0;; ++attempt) {
            const QByteArray *kept = m_statements.find(key);
            QByteArray name = kept ? *kept : QByteArray();
            if (name.isEmpty()) {
                name = nextStatementName();
                Result prepared(
                    PQprepare(m_conn, name.constData(), sql.constData(), int(count), types.data()));
                if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
                    throw serverError(prepared.get(), m_conn);
                // The result of a statement pushed out was read whole: only
                // its name waits to be released.
                for (auto &[oldKey, oldName] :
                     m_statements.insert(key, name, key.size() + name.size()))
                    m_toRelease.append(std::move(oldName));
            }
            res.reset(PQexecPrepared(m_conn, name.constData(), int(count), values.data(), nullptr,
                                     nullptr, 0));
            // The session lost our statements (its owner reset the connection
            // or discarded them): prepared afresh once, where no transaction
            // was spoilt by the failure.
            const char *state = PQresultErrorField(res.get(), PG_DIAG_SQLSTATE);
            if (attempt > 0 || qstrcmp(state, "26000") != 0 ||
                PQtransactionStatus(m_conn) != PQTRANS_IDLE)
                break;
            m_statements.take(key);
        }
    }

    const ExecStatusType status = PQresultStatus(res.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw serverError(res.get(), m_conn, secretsOf(st, params));
    if (!result)
        return;
    const int columns = PQnfields(res.get());
    if (status == PGRES_COMMAND_OK && columns == 0) {
        result->rowsAffected = QByteArray(PQcmdTuples(res.get())).toLongLong();
        return;
    }
    result->columns.clear();
    result->rows.clear();
    result->rowsAffected = 0;
    // PostgreSQL folds unquoted names to lower case; the fields carry the
    // server's names (USUARIO, not usuario).
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(PQfname(res.get(), c));
        result->columns.append(
            ColumnInfo{m_serverColumnNames ? PostgresDialect::serverColumnName(name) : name,
                       value::fieldType(PQftype(res.get(), c))});
    }
    const int rows = PQntuples(res.get());
    result->rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(res.get(), r, c)) {
                row.append(QVariant());
                continue;
            }
            const QByteArray text(PQgetvalue(res.get(), r, c), PQgetlength(res.get(), r, c));
            try {
                row.append(value::decode(text, result->columns[c].type));
            } catch (const std::invalid_argument &e) {
                throw clientError(QStringLiteral("Column %1, row %2: %3 ('%4')")
                                      .arg(result->columns[c].name)
                                      .arg(r + 1)
                                      .arg(QString::fromLatin1(e.what()), QString::fromUtf8(text)));
            }
        }
        result->rows.append(std::move(row));
    }
}

bool PostgresConnection::renew()
{
    const std::lock_guard<std::mutex> lock(callLock());
    // libpq learns that the server ended an idle session only when it next
    // reads: a session with nothing pending whose socket has something to
    // read (the server's farewell, or its end) is read now.
    // The farewell and the end of the stream may come apart: read on while
    // more is there, a moment at most.
    if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        for (int round = 0; round < 4 && PQstatus(m_conn) == CONNECTION_OK; ++round) {
            pollfd socket{PQsocket(m_conn), POLLIN, 0};
            if (socket.fd < 0 || poll(&socket, 1, round == 0 ? 0 : 50) <= 0)
                break;
            if (!PQconsumeInput(m_conn))
                break;
        }
    }
    if (PQstatus(m_conn) != CONNECTION_BAD)
        return false;
    if (m_lastTransactionStatus == PQTRANS_INTRANS || m_lastTransactionStatus == PQTRANS_INERROR) {
        m_lastTransactionStatus = PQTRANS_IDLE;
        throw clientError(QStringLiteral("08003: The connection to the server was lost during a "
                                         "transaction; its work was undone"));
    }
    // The server's prepared statements went with the session.
    m_statements.takeAll();
    m_toRelease.clear();
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw connectError(m_conn);
    try {
        if (m_setUp)
            m_setUp(m_conn, m_params);
        checkSession();
    } catch (const DbError &) {
        throw;
    } catch (const std::exception &e) {
        throw clientError(QString::fromUtf8(e.what()));
    }
    m_lastTransactionStatus = PQTRANS_IDLE;
    return true;
}

ResultSet PostgresConnection::run(const QString &sql, const QList<Binding> &params)
{
    // libpq is not thread-safe on one connection: one call at a time,
    // whichever thread makes it.
    const std::lock_guard<std::mutex> lock(callLock());
    if (PQstatus(m_conn) == CONNECTION_OK) {
        m_lastTransactionStatus = PQtransactionStatus(m_conn);
        checkReportedSettings();
    }
    const OracleTranslator::Translation t = m_translations.translation(sql);
    // Whatever the statement's end, the names it pushed out are released once
    // a batch waits, before control leaves the call.
    const auto release = qScopeGuard([this] { releaseStatements(false); });
    // A secret bound by the text itself (a role password) is wiped once the
    // statement ran, however it ended.
    const auto wipeSecrets = qScopeGuard([&t] {
        for (const auto &statement : t.statements) {
            for (const Binding &b : statement.fixedBindings) {
                if (!b.secret)
                    continue;
                QString value = b.value.toString();
                base::wipe(value);
            }
        }
    });
    ResultSet result;
    atomically(t.block, [&] {
        if (!t.block) {
            for (const auto &st : t.statements)
                runStatement(st, params, &result);
            return;
        }
        for (const auto &st : t.statements) {
            ResultSet ignored;
            runStatement(st, params, &ignored);
            result.rowsAffected += ignored.rowsAffected;
        }
    });
    return result;
}

} // namespace db::postgres
