#pragma once

#include "driver.h"

namespace db {

// The driver for the embedded server: a SQLite database file with the server
// extension loaded. Statements arrive in the server dialect and are translated
// before they are prepared. Its native handle is a `sqlite3 *`.
class SqliteDriver : public Driver
{
public:
    QString name() const override { return QStringLiteral("SQLITE"); }
    // Options: "file" (required) the database file. The parameter "USER NAME"
    // becomes the session user.
    std::unique_ptr<Connection> connect(const QStringList &params,
                                        const QVariantMap &options) override;
    std::unique_ptr<Connection> adopt(void *nativeHandle) override;
};

} // namespace db
