#include "argreader.h"
#include "commands.h"
#include "data/connectionsettings.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
#include "server/server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>
#include <sqlite3.h>

namespace {

QString newRolePassword()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString password;
    for (int i = 0; i < 29; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    return password;
}

// Closes the handle on every way out (sqlite3_close_v2 also takes a handle
// whose open failed).
struct Handle
{
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

} // namespace

int runDemoDb(const QStringList &arguments)
{
    QString out, settingsPath;
    server::DemoOptions options;
    bool force = false;
    for (ArgReader args(arguments); !args.atEnd();) {
        const QString arg = args.next();
        if (arg == QStringLiteral("--out")) {
            out = args.value();
        } else if (arg == QStringLiteral("--settings")) {
            settingsPath = args.value();
        } else if (arg == QStringLiteral("--size")) {
            const QString size = args.value();
            if (size == QStringLiteral("small"))
                options.size = server::DemoSize::Small;
            else if (size == QStringLiteral("large"))
                options.size = server::DemoSize::Large;
            else
                throw UsageError{QStringLiteral("--size takes small or large, not '%1'").arg(size)};
        } else if (arg == QStringLiteral("--seed")) {
            bool ok = false;
            options.seed = args.value().toULongLong(&ok);
            if (!ok)
                throw UsageError{QStringLiteral("--seed takes a whole number")};
        } else if (arg == QStringLiteral("--force")) {
            force = true;
        } else {
            throw UsageError{QStringLiteral("demo-db: unexpected argument '%1'").arg(arg)};
        }
    }
    if (out.isEmpty())
        throw UsageError{QStringLiteral("demo-db needs --out FILE")};
    if (QFileInfo::exists(out) && !force)
        throw std::runtime_error(
            QStringLiteral("%1 already exists; pass --force to replace it").arg(out).toStdString());

    // Build the database beside its final name and move it into place only
    // when complete, so a failure never leaves half a database behind.
    const QString partial = out + QStringLiteral(".partial");
    QFile::remove(partial);
    QElapsedTimer timer;
    timer.start();
    const QString password = newRolePassword();
    {
        Handle h;
        // SQLITE_OPEN_CREATE: the file is made here; an existing partial one
        // was removed above.
        if (sqlite3_open_v2(partial.toUtf8().constData(), &h.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot create " + partial.toStdString() + ": " +
                                     sqlite3_errmsg(h.db));
        server::setUpConnection(h.db);
        server::createSchema(h.db);
        server::generateDemo(h.db, options);
        server::setRolePassword(h.db, QStringLiteral("KORVA_USER"), password);
    }
    if (QFileInfo::exists(out) && !QFile::remove(out))
        throw std::runtime_error("cannot replace " + out.toStdString());
    if (!QFile::rename(partial, out))
        throw std::runtime_error("cannot move the database to " + out.toStdString());

    QTextStream err(stderr);
    err << "demo database written to " << out << " in " << timer.elapsed() << " ms\n";
    if (!settingsPath.isEmpty()) {
        ConnectionSettings s;
        s.file = QFileInfo(out).absoluteFilePath();
        s.serverName = QStringLiteral("KORVA");
        s.userName = QStringLiteral("KORVA");
        s.rolePassword = password;
        s.locale = QStringLiteral("pt_BR");
        s.save(settingsPath);
        err << "settings written to " << settingsPath << " (readable by its owner only)\n";
    } else {
        err << "note: the role password was not kept; pass --settings INI to write a settings "
               "file for this database\n";
    }
    return 0;
}
