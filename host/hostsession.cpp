/*
 * Runs the host's session statements through the database layer on a handle that a HostHandle
 * owns. The constructor lends that handle to the session's database, each method makes its query
 * under that database's name, and the destructor takes the handle back out. The HostHandle
 * therefore has to outlive the session.
 */
#include "hostsession.h"

#include "base/secret.h"
#include "data/connectionsettings.h"
#include "db/query.h"
#include "hosthandle.h"

#include <QRegularExpression>
#include <stdexcept>

HostSession::HostSession(const HostHandle &handle)
{
    m_database.setDatabaseName(QStringLiteral("sumario-host"));
    m_database.setDriverName(handle.driver());
    m_database.setHandle(handle.handle());
}

HostSession::~HostSession()
{
    // Detached before the member database is destroyed, since the HostHandle is the one that
    // closes it.
    m_database.setHandle(nullptr);
}

void HostSession::enableRole(const QString &role, const QString &password)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[A-Za-z0-9]+$"));
    // Both checks come before any text is built, because role and password are joined into the
    // statement unquoted.
    if (!plainName.match(role).hasMatch())
        throw std::runtime_error(ConnectionSettings::roleIsNoName().toStdString());
    if (!lettersAndDigits.match(password).hasMatch())
        throw std::runtime_error(
            ConnectionSettings::rolePasswordIsNotLettersAndDigits().toStdString());
    // The translation binds the password; it never reaches the server's text.
    // The query wipes its own copies of the text once done; this one is
    // wiped here.
    db::Query q(m_database.databaseName());
    QString text =
        QStringLiteral("SET ROLE ") + role + QStringLiteral(" IDENTIFIED BY ") + password;
    q.setSqlText(text);
    // Wiped ahead of execSql(), which can leave by an exception when the server refuses the role.
    base::wipe(text);
    q.execSql();
}

void HostSession::setCompany(double company)
{
    db::Query q(m_database.databaseName());
    q.setSqlText(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.execSql();
}

void HostSession::writeRows(const QList<std::pair<QString, QString>> &rows)
{
    db::Query q(m_database.databaseName());
    q.setSqlText(QStringLiteral("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) "
                                "VALUES (:name, :c_value, :n_value)"));
    // Numbers the rows from 1 in list order: the pairs (A, x) and (B, y) are written as "*BDE*A",
    // x, 1 and "*BDE*B", y, 2. One query serves them all, with its parameters set afresh for each
    // row.
    int order = 0;
    for (const auto &[name, value] : rows) {
        q.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + name);
        q.paramByName(QStringLiteral("c_value")).setAsString(value);
        q.paramByName(QStringLiteral("n_value")).setAsFloat(++order);
        q.execSql();
    }
}
