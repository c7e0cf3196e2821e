#include "db/postgres/postgresdriver.h"

#include "base/secret.h"
#include "db/dberror.h"
#include "db/passthroughdialect.h"
#include "postgresconnection_p.h"
#include "postgreserror_p.h"

#include <libpq-fe.h>
#include <vector>

namespace db::postgres {

namespace {

const PassThroughDialect passThrough;

// The value of `NAME=value` in the database's parameter list (names compare
// without regard to case), or an empty text.
QString paramValue(const QStringList &params, const QString &name)
{
    for (const QString &p : params) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

PostgresDriver::PostgresDriver(Options options) : m_options(std::move(options)) {}

std::unique_ptr<Connection> PostgresDriver::connect(const QStringList &params,
                                                    const QVariantMap &options)
{
    auto setting = [&](const char *option, const char *param) {
        const QString value = options.value(QString::fromLatin1(option)).toString();
        if (!value.isEmpty() || !param)
            return value;
        return paramValue(params, QString::fromLatin1(param));
    };
    // The password's copies made here are wiped once libpq has it; libpq
    // keeps its own in the handle, which logs in again with it when a lost
    // session is renewed, and wipes it when the handle is closed.
    // A copy of its own: the caller's option or parameter stays as it is.
    const QString configured = setting("password", "PASSWORD");
    QString password(configured.constData(), configured.size());
    QList<QPair<const char *, QByteArray>> given{
        {"host", setting("host", nullptr).toUtf8()},
        {"port", setting("port", nullptr).toUtf8()},
        {"dbname", setting("database", "SERVER NAME").toUtf8()},
        {"user", setting("user", "USER NAME").toUtf8()},
        {"password", password.toUtf8()},
    };
    const QStringList secrets{password};
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (const auto &[keyword, value] : std::as_const(given)) {
        if (value.isEmpty())
            continue;
        keywords.push_back(keyword);
        values.push_back(value.constData());
    }
    // What the connection reads and writes depends on these; whatever the
    // server's defaults say. A server that does not answer is given up after
    // a while rather than waited for without end.
    keywords.insert(keywords.end(),
                    {"client_encoding", "options", "fallback_application_name", "connect_timeout"});
    values.insert(values.end(), {"UTF8", "-c DateStyle=ISO,YMD -c extra_float_digits=3",
                                 "sumario-inventario", "10"});
    keywords.push_back(nullptr);
    values.push_back(nullptr);

    PGconn *handle = PQconnectdbParams(keywords.data(), values.data(), 0);
    base::wipe(given.last().second);
    if (!handle) {
        base::wipe(password);
        throw clientError(QStringLiteral("Out of memory while connecting to the server"));
    }
    if (PQstatus(handle) != CONNECTION_OK) {
        const DbError error = connectError(handle, secrets);
        base::wipe(password);
        PQfinish(handle);
        throw error;
    }
    base::wipe(password);
    // The set-up sees the parameters again when a lost session is renewed;
    // they are kept without the password.
    QStringList kept;
    for (const QString &p : params)
        if (!p.section(u'=', 0, 0)
                 .trimmed()
                 .startsWith(QLatin1String("PASSWORD"), Qt::CaseInsensitive))
            kept << p;
    auto connection = std::make_unique<PostgresConnection>(
        handle, true, m_options.dialect ? *m_options.dialect : passThrough, m_options.schemas,
        m_options.setUp, kept);
    try {
        if (m_options.setUp)
            m_options.setUp(handle, params);
    } catch (const DbError &) {
        throw;
    } catch (const std::exception &e) {
        throw clientError(QString::fromUtf8(e.what()));
    }
    return connection;
}

std::unique_ptr<Connection> PostgresDriver::adopt(void *nativeHandle)
{
    auto *handle = static_cast<PGconn *>(nativeHandle);
    if (!handle || PQstatus(handle) != CONNECTION_OK)
        throw clientError(QStringLiteral("Invalid database handle"));
    return std::make_unique<PostgresConnection>(
        handle, false, m_options.dialect ? *m_options.dialect : passThrough, m_options.schemas,
        m_options.setUp);
}

void registerDriver(Options options)
{
    db::registerDriver(std::make_unique<PostgresDriver>(std::move(options)));
}

} // namespace db::postgres
