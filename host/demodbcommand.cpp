#include "argreader.h"
#include "base/atomicfile.h"
#include "base/nativepath.h"
#include "commands.h"
#include "data/connectionsettings.h"
#include "postgresadmin.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
#include "server/postgressetup.h"
#include "server/server.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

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

// A count of the plant's size: a whole number from 1 (digits only, so that
// "1e6" or "-5" is refused rather than read otherwise).
int positive(const QString &text, const QString &option)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < 1 || n > std::numeric_limits<int>::max() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        throw UsageError{
            QStringLiteral("%1 takes a whole number from 1, not '%2'").arg(option, text)};
    return int(n);
}

} // namespace

namespace {

// The login role the demo's settings connect as on PostgreSQL, unless told.
const QString demoLoginRole = QStringLiteral("korva");

// Builds the database in a private temporary folder beside its final name;
// the caller commits it. SQLite makes its files by name, so it gets that
// folder rather than a file (a run killed meanwhile leaves a folder the next
// run recognises as dead and removes).
void writeSqlite(base::AtomicFile &database, const server::DemoOptions &options,
                 const QString &password)
{
    database.openForNamedWriter();
    const QString file = database.temporaryPath();
    Handle h;
    if (sqlite3_open_v2(base::NativePath::encode(file).constData(), &h.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw database.failure(QString::fromUtf8(sqlite3_errmsg(h.db)),
                               QStringLiteral("sqlite3_open_v2"));
    try {
        server::setUpConnection(h.db);
        server::createSchema(h.db);
        server::generateDemo(h.db, options);
        server::setRolePassword(h.db, QStringLiteral("KORVA_USER"), password);
    } catch (const std::exception &e) {
        // A full disk shows here, as SQLite's "database or disk is full":
        // the message names the file it was written for.
        throw database.failure(base::Error::messageOf(e), QStringLiteral("demo database"));
    }
}

// What became of the login role of the settings.
enum class LoginRole
{
    Created,
    Kept,
    Replaced
};

struct PostgresWritten
{
    PostgresTarget target; // as libpq settled it
    LoginRole login;
};

// "schema a, schema b and 3 more" for a message.
QString someOf(const QStringList &items)
{
    constexpr qsizetype shown = 4;
    QString text = items.mid(0, shown).join(QStringLiteral(", "));
    if (items.size() > shown)
        text += QStringLiteral(" and %1 more").arg(items.size() - shown);
    return text;
}

// Installs the server objects into an existing, empty PostgreSQL database,
// writes the demo plant there, makes the login role of the settings and stores
// the role password's hash. A database that holds anything is refused before
// a thing is written. The login role belongs to the whole server, so one that
// exists already keeps its password (other databases' settings use it) unless
// `replaceLogin` says to give it `loginPassword`.
PostgresWritten writePostgres(const PostgresTarget &target, const server::DemoOptions &options,
                              const QString &loginRole, const QString &loginPassword,
                              bool replaceLogin, const QString &rolePassword)
{
    PostgresAdmin admin(target);
    const QStringList held = admin.contents();
    if (!held.isEmpty())
        throw std::runtime_error(
            QStringLiteral("the PostgreSQL database %1 is not empty (it holds %2); demo-db "
                           "writes the demo plant into an empty database only, and nothing "
                           "was written: create a fresh database for it")
                .arg(admin.target().database, someOf(held))
                .toStdString());
    const bool existed = admin.roleExists(loginRole);
    server::installPostgres(admin.handle());
    server::generateDemo(admin.handle(), options);
    if (!existed)
        admin.createLoginRole(loginRole, loginPassword);
    else if (replaceLogin)
        admin.replaceLoginPassword(loginRole, loginPassword);
    server::setRolePassword(admin.handle(), QStringLiteral("KORVA_USER"), rolePassword);
    return {admin.target(), !existed       ? LoginRole::Created
                            : replaceLogin ? LoginRole::Replaced
                                           : LoginRole::Kept};
}

} // namespace

int runDemoDb(const QStringList &arguments)
{
    QString out, settingsPath;
    QString serverKind = QStringLiteral("sqlite");
    PostgresTarget target;
    server::DemoOptions options;
    bool force = false;
    QString loginRole;
    bool replaceLogin = false;
    for (ArgReader args(arguments); !args.atEnd();) {
        const QString arg = args.next();
        if (arg == QStringLiteral("--out")) {
            out = args.value();
        } else if (arg == QStringLiteral("--server")) {
            serverKind = args.value();
            if (serverKind != QStringLiteral("sqlite") && serverKind != QStringLiteral("postgres"))
                throw UsageError{
                    QStringLiteral("--server takes sqlite or postgres, not '%1'").arg(serverKind)};
        } else if (arg == QStringLiteral("--host")) {
            target.host = args.value();
        } else if (arg == QStringLiteral("--port")) {
            target.port = args.value();
            bool ok = false;
            const int port = target.port.toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                throw UsageError{
                    QStringLiteral("--port takes a port number, not '%1'").arg(target.port)};
        } else if (arg == QStringLiteral("--database")) {
            target.database = args.value();
        } else if (arg == QStringLiteral("--user")) {
            target.user = args.value();
        } else if (arg == QStringLiteral("--login-role")) {
            loginRole = args.value();
            if (loginRole.isEmpty())
                throw UsageError{QStringLiteral("--login-role takes a role name")};
        } else if (arg == QStringLiteral("--reset-login-password")) {
            replaceLogin = true;
        } else if (arg == QStringLiteral("--settings")) {
            settingsPath = args.value();
        } else if (arg == QStringLiteral("--size")) {
            const QString size = args.value();
            if (size == QStringLiteral("small"))
                options.size = server::DemoSize::Small;
            else if (size == QStringLiteral("large"))
                options.size = server::DemoSize::Large;
            else if (size == QStringLiteral("huge"))
                options.size = server::DemoSize::Huge;
            else
                throw UsageError{
                    QStringLiteral("--size takes small, large or huge, not '%1'").arg(size)};
        } else if (arg == QStringLiteral("--products")) {
            options.products = positive(args.value(), arg);
        } else if (arg == QStringLiteral("--boxes-per-product")) {
            options.boxesPerProduct = positive(args.value(), arg);
        } else if (arg == QStringLiteral("--boxes")) {
            options.boxes = positive(args.value(), arg);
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
    try {
        server::demoPlant(options);
    } catch (const std::invalid_argument &e) {
        throw UsageError{QString::fromUtf8(e.what())};
    }
    const bool postgres = serverKind == QStringLiteral("postgres");
    const bool connectionGiven = !(target.host.isEmpty() && target.port.isEmpty() &&
                                   target.database.isEmpty() && target.user.isEmpty());
    if (postgres) {
        if (!out.isEmpty() || force)
            throw UsageError{QStringLiteral(
                "demo-db --server postgres writes into --database NAME; --out and --force are "
                "for sqlite")};
        if (target.database.isEmpty())
            throw UsageError{QStringLiteral("demo-db --server postgres needs --database NAME")};
    } else {
        if (out.isEmpty())
            throw UsageError{QStringLiteral("demo-db needs --out FILE")};
        if (connectionGiven || !loginRole.isEmpty() || replaceLogin)
            throw UsageError{QStringLiteral("--host, --port, --database, --user, --login-role and "
                                            "--reset-login-password are for --server postgres")};
    }

    if (!postgres && base::NativePath::exists(out) && !force)
        throw std::runtime_error(QStringLiteral("%1 already exists; pass --force to replace it")
                                     .arg(base::NativePath::readable(out))
                                     .toStdString());

    QElapsedTimer timer;
    timer.start();
    const QString rolePassword = newRolePassword();
    const QString loginPassword = postgres ? newRolePassword() : QString();
    QTextStream err(stderr);

    // The database and the settings that hold its password land together or
    // not at all: both are written to temporaries first, then committed; when
    // the settings cannot take their place, the previous database is put back.
    base::AtomicFile database(out);
    database.setKeepPrevious(true);
    // The settings' temporary first: a place where they cannot be written
    // fails before the long work.
    std::unique_ptr<base::AtomicFile> settingsFile;
    if (!settingsPath.isEmpty()) {
        settingsFile =
            std::make_unique<base::AtomicFile>(settingsPath, base::AtomicFile::Access::OwnerOnly);
        settingsFile->open();
    }
    if (loginRole.isEmpty())
        loginRole = demoLoginRole;
    LoginRole login = LoginRole::Created;
    if (postgres) {
        const PostgresWritten written =
            writePostgres(target, options, loginRole, loginPassword, replaceLogin, rolePassword);
        target = written.target;
        login = written.login;
    } else
        writeSqlite(database, options, rolePassword);

    if (settingsFile) {
        ConnectionSettings s;
        if (postgres) {
            s.driver = QStringLiteral("POSTGRES");
            s.host = target.host;
            s.port = target.port;
            s.database = target.database;
            s.user = loginRole;
            // A role kept as it was: its password is not known here.
            if (login != LoginRole::Kept)
                s.password = loginPassword;
        } else {
            s.file = base::NativePath::absolute(out);
        }
        s.serverName = QStringLiteral("KORVA");
        // The session's user name is the login role's, as the server keeps an
        // unquoted name.
        s.userName = postgres ? loginRole.toUpper() : QStringLiteral("KORVA");
        s.rolePassword = rolePassword;
        s.locale = QStringLiteral("pt_BR");
        settingsFile->write(s.toIni());
    }

    if (!postgres)
        database.commit();
    if (settingsFile) {
        try {
            settingsFile->commit();
        } catch (...) {
            if (!postgres)
                database.revert();
            throw;
        }
    }

    if (postgres)
        err << "demo plant written to the PostgreSQL database " << target.database << " in "
            << timer.elapsed() << " ms\n";
    else
        err << "demo database written to " << base::NativePath::readable(out) << " in "
            << timer.elapsed() << " ms\n";
    if (postgres && login == LoginRole::Kept)
        err << "note: the login role " << loginRole
            << " exists on this server already (roles are shared by all its databases); its "
               "password was left as it was, so the settings name the role without a password: "
               "write its password into them, or give them a role of their own with "
               "--login-role NAME; --reset-login-password gives "
            << loginRole
            << " a fresh password instead, and every other settings file that uses it stops "
               "working\n";
    else if (postgres && login == LoginRole::Replaced)
        err << "note: the login role " << loginRole
            << " existed and has a fresh password now; settings written before with its old "
               "password no longer connect\n";
    if (settingsFile)
        err << "settings written to " << base::NativePath::readable(settingsPath)
            << " (readable by its owner only)\n";
    else
        err << "note: the role password was not kept; pass --settings INI to write a settings "
               "file for this database\n";
    return 0;
}
