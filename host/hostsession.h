#pragma once

#include "db/database.h"

#include <QList>
#include <QString>
#include <utility>

class HostHandle;

// The ERP's side of a session on its own handle, written in the server's SQL
// through the database layer, so that one text serves every back end. The
// handle is adopted for the session's lifetime and let go, open, afterwards.
class HostSession
{
public:
    explicit HostSession(const HostHandle &handle);
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // Enables the role the ERP's users work in; the server checks its
    // password. Throws std::runtime_error for a role that is no plain name or
    // a password that is not letters and digits (both enter the statement's
    // text), db::DbError for the server's refusal.
    void enableRole(const QString &role, const QString &password);

    // Sets the session's company on the connection, as the ERP does when its
    // user enters a company (KORVA.PKG_KORVA.SET_EMPRESA).
    void setCompany(double company);

    // Leaves the session parameter rows ("*BDE*" + name, value, order) that
    // the library takes over at DBSync.
    void writeRows(const QList<std::pair<QString, QString>> &rows);

private:
    db::Database m_database;
};
