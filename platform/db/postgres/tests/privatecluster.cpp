/*
 * Builds and controls a private PostgreSQL server by running initdb and pg_ctl as child processes.
 * start() prepares the folder, the password and the cluster and then calls launch(); restart()
 * calls stop() and launch() on the data already there. All commands go through run(), which blocks
 * until the command ends and turns a failure into text. m_running is set by a successful launch,
 * so stop() does nothing when no server was started or it is stopped already.
 */
#include "privatecluster_p.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString binaries = QStringLiteral("/usr/lib/postgresql/15/bin/");

bool asRoot()
{
    return geteuid() == 0;
}

} // namespace

PrivateCluster::~PrivateCluster()
{
    stop();
}

QString PrivateCluster::socketDirectory() const
{
    return m_dir.filePath(QStringLiteral("socket"));
}

// The first item of the command is the program, so the list must not be empty. Waits at most 60
// seconds.
bool PrivateCluster::run(const QStringList &command, QString *error) const
{
    QProcess process;
    QStringList arguments = command;
    QString program = arguments.takeFirst();
    if (asRoot()) {
        arguments.prepend(program);
        // The "--" ends runuser's own options, so that a following -D reaches initdb or pg_ctl.
        arguments =
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
            arguments;
        // Root's PATH has it; a bare environment may not.
        program = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(
                QStringLiteral("runuser"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also covers a program that never started, which errorString() then explains.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = command.first() + QStringLiteral(" failed: ") +
                 QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

bool PrivateCluster::start(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString passwordFile = m_dir.filePath(QStringLiteral("password"));
    QDir(m_dir.path()).mkpath(QStringLiteral("socket"));
    m_password = QUuid::createUuid().toString(QUuid::Id128);
    {
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write the password file");
            return false;
        }
        file.write(m_password.toUtf8() + '\n');
    }
    if (asRoot()) {
        const passwd *user = getpwnam("postgres");
        if (!user) {
            *error = QStringLiteral("no system user postgres");
            return false;
        }
        // The top folder is included because initdb, running as postgres, creates the data folder
        // inside it.
        for (const QString &path : {m_dir.path(), socketDirectory(), passwordFile})
            if (chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) {
                *error = QStringLiteral("cannot hand %1 to postgres").arg(path);
                return false;
            }
    }
    if (!run({binaries + QStringLiteral("initdb"), QStringLiteral("-D"), data, QStringLiteral("-U"),
              user(), QStringLiteral("--pwfile=") + passwordFile,
              QStringLiteral("--auth-local=scram-sha-256"),
              QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
              QStringLiteral("--no-sync")},
             error))
        return false;
    return launch(error);
}

bool PrivateCluster::restart(QString *error)
{
    stop();
    return launch(error);
}

bool PrivateCluster::launch(QString *error)
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // With -w pg_ctl returns once the server accepts connections, so callers may connect straight
    // after. fsync=off spares disk flushes; writes still survive a stopped server process, as the
    // system's cache holds them.
    if (!run({binaries + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-w"),
              QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
              QStringLiteral("-o"),
              QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off")
                  .arg(socketDirectory(), port()),
              QStringLiteral("start")},
             error))
        return false;
    m_running = true;
    return true;
}

void PrivateCluster::stop()
{
    if (!m_running)
        return;
    // Cleared before the command runs, so a failed stop is not tried again by the destructor.
    m_running = false;
    QString ignored;
    // Immediate mode skips the closing checkpoint; the next launch recovers from the write-ahead
    // log.
    run({binaries + QStringLiteral("pg_ctl"), QStringLiteral("-D"),
         m_dir.filePath(QStringLiteral("data")), QStringLiteral("-w"), QStringLiteral("-m"),
         QStringLiteral("immediate"), QStringLiteral("stop")},
        &ignored);
}
