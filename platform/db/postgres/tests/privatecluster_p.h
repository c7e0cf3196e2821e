#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway PostgreSQL cluster for one test binary: initdb into a temporary
// folder, the server on a Unix-domain socket only (no TCP listener), the
// superuser "postgres" with a fresh password. PostgreSQL refuses to run as
// root, so as root it runs as the system user `postgres`, which then owns the
// folder. Stopped (and removed) when the object goes.
class PrivateCluster
{
public:
    PrivateCluster() = default;
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster &) = delete;
    PrivateCluster &operator=(const PrivateCluster &) = delete;

    // Starts the server; false with the reason in `error` when it cannot.
    bool start(QString *error);
    // Stops the server at once, as a crash or a power cut would (its
    // sessions end without a word), and starts it again on the same data.
    void stop();
    bool restart(QString *error);

    QString socketDirectory() const;
    QString port() const { return QStringLiteral("5432"); }
    QString user() const { return QStringLiteral("postgres"); }
    QString password() const { return m_password; }
    QString database() const { return QStringLiteral("postgres"); }

private:
    bool run(const QStringList &command, QString *error) const;
    bool launch(QString *error);

    QTemporaryDir m_dir;
    QString m_password;
    bool m_running = false;
};
