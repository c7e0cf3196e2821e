#pragma once

#include <QString>
#include <QVariantMap>

// Where the library's database settings come from: an INI file named by
// setConfigPath() (the command's --config) or by the environment variable
// SUMARIO_CONFIG. Nothing secret is built in; a missing file leaves every
// setting empty except the driver (SQLITE) and the role (KORVA_USER).
//
//   [database]
//   driver=SQLITE                    ; SQLITE or POSTGRES
//   file=/path/to/database.db        ; SQLITE: the database file
//   host=/path/to/socket/folder      ; POSTGRES: a host name, or the folder of
//                                    ;   the server's Unix-domain socket
//   port=5432                        ; POSTGRES: the port (also the number in
//                                    ;   the socket's file name)
//   database=korva                   ; POSTGRES: the database; server_name
//                                    ;   when empty
//   user=korva                       ; POSTGRES: the login role; user_name
//                                    ;   when empty
//   server_name=KORVA                ; "SERVER NAME" of the parameter list
//   user_name=KORVA                  ; "USER NAME"
//   password=...                     ; "PASSWORD": the login's password
//   role=KORVA_USER
//   role_password=...                ; 29 capital letters and digits
//
// A relative file or socket folder is taken from the settings file's folder.
// On PostgreSQL the login (user and password) only connects; the report's
// data are readable once the role is set with its password, which the server
// checks. Empty keys are left to the driver's defaults (libpq's for
// POSTGRES: PGHOST, PGPORT, ...).
//
//   [regional]
//   locale=pt_BR                     ; optional; the system locale otherwise
struct ConnectionSettings
{
    ConnectionSettings() = default;
    ConnectionSettings(const ConnectionSettings &) = default;
    ConnectionSettings(ConnectionSettings &&) = default;
    ConnectionSettings &operator=(const ConnectionSettings &) = default;
    ConnectionSettings &operator=(ConnectionSettings &&) = default;
    // The last holder of a password's text wipes it.
    ~ConnectionSettings();

    QString driver = QStringLiteral("SQLITE");
    QString file;
    QString host;
    QString port;
    QString database;
    QString user;
    QString serverName;
    QString userName;
    QString password;
    QString role = QStringLiteral("KORVA_USER");
    QString rolePassword;
    QString locale;

    // The database driver's options that reach the configured database:
    // "file" for SQLITE; "host", "port", "database" and "user" (those set) for
    // POSTGRES. The passwords are never among them.
    QVariantMap driverOptions() const;

    static void setConfigPath(const QString &path);
    static QString configPath();
    static ConnectionSettings load();
    static ConnectionSettings load(const QString &path);
    // Writes the file readable by its owner only (it holds passwords).
    void save(const QString &path) const;
};
