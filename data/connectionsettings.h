#pragma once

#include <QString>

// Where the library's database settings come from: an INI file named by
// setConfigPath() (the command's --config) or by the environment variable
// SUMARIO_CONFIG. Nothing secret is built in; a missing file leaves every
// setting empty except the driver (SQLITE) and the role (KORVA_USER).
//
//   [database]
//   driver=SQLITE
//   file=/path/to/database.db        ; the SQLite driver's database file
//   server_name=KORVA                ; "SERVER NAME" of the parameter list
//   user_name=KORVA                  ; "USER NAME"
//   password=...                     ; "PASSWORD"
//   role=KORVA_USER
//   role_password=...                ; 29 capital letters and digits
//
//   [regional]
//   locale=pt_BR                     ; optional; the system locale otherwise
struct ConnectionSettings
{
    QString driver = QStringLiteral("SQLITE");
    QString file;
    QString serverName;
    QString userName;
    QString password;
    QString role = QStringLiteral("KORVA_USER");
    QString rolePassword;
    QString locale;

    static void setConfigPath(const QString &path);
    static QString configPath();
    static ConnectionSettings load();
    static ConnectionSettings load(const QString &path);
    // Writes the file readable by its owner only (it holds passwords).
    void save(const QString &path) const;
};
