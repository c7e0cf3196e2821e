/*
 * Mounts a small tmpfs on a temporary folder and lets a test fill it or turn it read-only. The
 * constructor stops at the first condition that fails, stores the reason and leaves m_mounted
 * false. That flag decides whether the destructor unmounts and whether makeReadOnly() attempts
 * anything.
 */
#include "tests/support/smallfilesystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Once per process: a private mount namespace, so that what the tests mount
// stays theirs. Where it cannot be made the mounts are made in place (and
// still undone by the destructor).
void enterPrivateMountNamespace()
{
    // The static's initialiser runs once, on the first call. Marking the tree private stops mounts
    // from propagating back to the namespace this one was copied from.
    static const bool done = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

SmallFileSystem::SmallFileSystem(int kilobytes, bool readOnly)
{
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder to mount on");
        return;
    }
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("mounting a small tmpfs needs root; run the test as root to "
                                  "check full and read-only file systems");
        return;
    }
    enterPrivateMountNamespace();
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                readOnly ? MS_RDONLY : 0, options.constData()) != 0) {
        m_reason = QStringLiteral("cannot mount a tmpfs here (%1); the container lacks the "
                                  "right to mount")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH works even while a file on the mount is still open. This body runs before m_dir
    // is destroyed, so the mount is gone when the folder is removed.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::makeReadOnly()
{
    return m_mounted && ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                                MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void SmallFileSystem::fill(qint64 leave)
{
    const QByteArray name = QFile::encodeName(m_dir.path()) + "/filler";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    qint64 written = 0;
    for (;;) {
        // A short write still counts; the loop ends once write() fails or takes nothing.
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n <= 0)
            break;
        written += n;
    }
    // With 204800 bytes written and 4096 to leave, the filler is cut to 200704 bytes.
    if (leave > 0)
        ::ftruncate(fd, off_t(qMax<qint64>(0, written - leave)));
    ::close(fd);
}
