#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Where the library's database settings come from: an INI file named by
// setConfigPath() (the command's --config) or by the environment variable
// SUMARIO_CONFIG. Nothing secret is built in; with no file named every
// setting is empty except the driver (SQLITE) and the role (KORVA_USER); a
// file named but missing or unreadable is an error.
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

    // Why a role or its password cannot enter a SET ROLE statement, in the
    // library's language.
    static QString roleIsNoName();
    // That the database file `readable` (a name as shown) is not there.
    static QString databaseFileMissing(const QString &readable);
    static QString rolePasswordIsNotLettersAndDigits();

    static void setConfigPath(const QString &path);
    static QString configPath();
    // The settings of configPath(); with none named, the defaults.
    static ConnectionSettings load();
    // The settings of the file `path`. Throws base::Error naming the file
    // (never showing a value) when it is missing, a folder or a device, too
    // large, or holds a line that is neither a section nor a setting, an
    // unclosed quote or a control character. Bytes that are not UTF-8 are
    // decoded as paths are (base::NativePath) and so keep their bytes.
    static ConnectionSettings load(const QString &path);
    // The same from the file's bytes; `path` names the file in errors and is
    // where relative paths start.
    static ConnectionSettings parse(const QByteArray &bytes, const QString &path);
    // The file's text (UTF-8; a path that is not keeps its bytes).
    QByteArray toIni() const;
    // Writes the file readable by its owner only (it holds passwords), all or
    // nothing; throws base::Error naming the file when it cannot.
    void save(const QString &path) const;
};
