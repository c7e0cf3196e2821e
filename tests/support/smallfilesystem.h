#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of a few hundred kilobytes (tmpfs), mounted on a temporary
// folder for one test and unmounted afterwards, to see what writers do on a
// full disk or in a read-only folder. It needs the right to mount (root in
// the test's container); where that is missing, mounted() is false and
// reason() says why, for the test's QSKIP. The mount is made in a mount
// namespace of the test process where one can be made, so it is never seen
// outside the test and its child processes.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes, bool readOnly = false);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    // Makes the mounted file system read-only (the files stay).
    bool makeReadOnly();
    // Fills the file system up but for `leave` bytes.
    void fill(qint64 leave = 0);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};
