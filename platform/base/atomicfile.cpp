/*
 * Writes a file by filling a temporary in the target's folder and renaming it over the target, so
 * that a reader finds either the old contents or the new ones whole. One of the two open methods
 * comes first, then write() or an outside writer working at temporaryPath(), then commit();
 * revert() can undo the commit, and an object destroyed without one discards its temporary. A
 * temporary is held under flock() while in use, and the system drops that lock when the process
 * ends, which lets a later run recognise and remove dead ones. File operations go through the
 * folder's descriptor, m_dirFd, which therefore stays open after the commit.
 */
#include "base/atomicfile.h"

#include "base/error.h"
#include "base/nativepath.h"
#include "i18n/langdispatcher.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

constexpr char Suffix[] = ".sitmp";
// Without the terminating zero: sizeof gives 7, the suffix has 6 characters.
constexpr qsizetype SuffixLength = sizeof Suffix - 1;
constexpr qsizetype RandomDigits = 16;
// The part of the target's name a temporary's name carries, so that the
// temporary's name stays within the system's 255 bytes.
constexpr qsizetype NameKept = 200;

// ".NAME.<16 hex digits>.sitmp"
bool isTemporaryName(const char *name)
{
    const auto length = qsizetype(std::strlen(name));
    // The shortest match has 25 characters: a dot, one of the name, a dot, 16 digits and the
    // suffix of 6. The length test comes first because the pointer arithmetic here and below
    // relies on it.
    if (length < 1 + 1 + 1 + RandomDigits + SuffixLength || name[0] != '.' ||
        std::strcmp(name + length - SuffixLength, Suffix) != 0)
        return false;
    const char *digits = name + length - SuffixLength - RandomDigits;
    if (digits[-1] != '.')
        return false;
    for (qsizetype i = 0; i < RandomDigits; ++i) {
        const char c = digits[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    // Inode numbers are unique only within one device, so both are compared.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the files a named writer left in its private folder, then the
// folder. Best effort: used on the way out and for dead temporaries.
void removeFolder(int parentFd, const QByteArray &name, int folderFd)
{
    // A second descriptor for the listing, because closedir() closes the one it was given, while
    // folderFd is still needed by unlinkat() and by the caller.
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd >= 0) {
        if (DIR *dir = ::fdopendir(listFd)) {
            while (const dirent *entry = ::readdir(dir)) {
                // With flags 0 only files go; a subfolder stays, and the folder's own removal then
                // fails without notice.
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(folderFd, entry->d_name, 0);
            }
            ::closedir(dir);
        } else {
            ::close(listFd);
        }
    }
    ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
}

void closeFd(int &fd)
{
    // The descriptor is left at -1, so closing twice does nothing, and a test for below zero tells
    // whether it is open.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

AtomicFile::AtomicFile(const QString &target, Access access) : m_target(target), m_access(access) {}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
    // Once committed, the previous file is kept only for revert(), which can no longer come. This
    // has to precede closeAll(), which closes m_dirFd.
    if (!m_previousName.isEmpty() && m_dirFd >= 0)
        ::unlinkat(m_dirFd, m_previousName.constData(), 0);
    closeFd(m_previousLockFd);
    closeAll();
}

void AtomicFile::fail(const QString &step, int error) const
{
    QString reason;
    // These two numbers also serve as the class's own codes. EINVAL means "not a regular file"
    // only with an empty step; with a step it is the system's error and gets the system's text.
    if (error == EISDIR)
        reason = i18n::LangDispatcher::pick(QStringLiteral("é uma pasta"),
                                            QStringLiteral("es una carpeta"),
                                            QStringLiteral("it is a folder"));
    else if (error == EINVAL && step.isEmpty())
        reason = i18n::LangDispatcher::pick(QStringLiteral("não é um arquivo comum"),
                                            QStringLiteral("no es un archivo común"),
                                            QStringLiteral("it is not a regular file"));
    else
        reason = NativePath::systemError(error);
    throw failure(reason, step);
}

Error AtomicFile::failure(const QString &reason, const QString &detail) const
{
    return Error(
        i18n::LangDispatcher::pick(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2."),
                                   QStringLiteral("No se pudo grabar el archivo \"%1\": %2."),
                                   QStringLiteral("Could not write the file \"%1\": %2."))
            .arg(NativePath::readable(m_target), reason),
        detail);
}

void AtomicFile::closeAll()
{
    // m_previousLockFd is not among these: the destructor, revert() and the failure path of
    // commit() close it themselves.
    closeFd(m_fd);
    closeFd(m_lockFd);
    closeFd(m_dirFd);
}

void AtomicFile::openFolderOfTarget()
{
    // Refuses a second open while a temporary is in use, and any open after a commit not reverted,
    // since the members describe one temporary at a time.
    if (m_kind != Kind::None || m_committed)
        throw Error(QStringLiteral("AtomicFile: %1 is already open").arg(m_target));
    // A target that is a symbolic link to a file: the file it names is
    // replaced, as writing through the link would, and the link stays.
    QString path = m_target;
    struct stat link;
    if (::lstat(NativePath::encode(path).constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // realpath() follows a chain of links to its end. Where it fails, as for a link to
        // nothing, the path remains that of the link itself.
        if (char *real = ::realpath(NativePath::encode(path).constData(), nullptr)) {
            path = NativePath::decode(real);
            ::free(real);
        }
    }
    const QString name = NativePath::fileNameOf(path);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        fail({}, EISDIR);
    m_targetName = NativePath::encode(name);
    m_dirFd = NativePath::open(NativePath::folderOf(path), O_RDONLY | O_DIRECTORY);
    if (m_dirFd < 0)
        fail(i18n::LangDispatcher::pick(QStringLiteral("abrindo a sua pasta"),
                                        QStringLiteral("abriendo su carpeta"),
                                        QStringLiteral("opening its folder")),
             errno);
    const NativePath::Status target = NativePath::statusAt(m_dirFd, m_targetName);
    if (target.kind == NativePath::Kind::Folder || target.kind == NativePath::Kind::Special) {
        closeAll();
        fail({}, target.kind == NativePath::Kind::Folder ? EISDIR : EINVAL);
    }
    if (target.kind == NativePath::Kind::Regular) {
        // Remembered for commit(), which gives the new file the permissions of the one it
        // replaces.
        m_targetExisted = true;
        m_targetMode = target.mode;
    }
    removeStaleTemporaries();
}

void AtomicFile::removeStaleTemporaries() const
{
    const int listFd = ::openat(m_dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const uid_t me = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat before;
        // Only this user's regular files and folders are considered; links are examined as
        // themselves, not followed.
        if (::fstatat(m_dirFd, entry->d_name, &before, AT_SYMLINK_NOFOLLOW) != 0 ||
            before.st_uid != me || !(S_ISREG(before.st_mode) || S_ISDIR(before.st_mode)))
            continue;
        const bool folder = S_ISDIR(before.st_mode);
        // The name may have changed since it was examined: O_NOFOLLOW refuses a link, and
        // O_NONBLOCK keeps the open from hanging on a pipe.
        const int fd =
            ::openat(m_dirFd, entry->d_name,
                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
        if (fd < 0)
            continue;
        // A free lock: the process that made it is gone. The name must still
        // be the file locked (not one made since under the same name).
        struct stat locked, now;
        // A temporary still in use fails the lock at once, without waiting. The match with
        // `before` ensures that `folder` still describes what was opened. The descriptor is closed
        // only after the removal, so the lock covers it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
            ::fstatat(m_dirFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(locked, now) && sameFile(locked, before)) {
            if (folder)
                removeFolder(m_dirFd, QByteArray(entry->d_name), fd);
            else
                ::unlinkat(m_dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

QByteArray AtomicFile::newTemporaryName() const
{
    const quint64 random = QRandomGenerator::system()->generate64();
    // At most 1 + 200 + 1 + 16 + 6 = 224 bytes. The number is padded with zeros, so 0x1f becomes
    // fourteen zeros and "1f"; unpadded, isTemporaryName() would not recognise the name and a dead
    // temporary would stay.
    return '.' + m_targetName.left(NameKept) + '.' +
           QByteArray::number(random, 16).rightJustified(RandomDigits, '0') + Suffix;
}

// Reports through the members: on success m_tempName is set and m_lockFd holds the lock; otherwise
// both m_lockFd and m_fd are closed, which tells the caller to try another name.
void AtomicFile::lockNamed(const QByteArray &name, bool folder)
{
    // Opened apart from m_fd because an flock() lock belongs to the open it was taken on: commit()
    // closes m_fd before the rename, and the lock must last beyond that.
    m_lockFd = ::openat(m_dirFd, name.constData(),
                        O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    struct stat made, locked;
    // Between making the name and locking it, a run cleaning up may have
    // taken it for a dead one and removed it: then the name is not ours.
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstat(m_lockFd, &locked) == 0 &&
        ::fstatat(m_dirFd, name.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(made, locked) &&
        (folder || m_fd < 0 || (::fstat(m_fd, &made) == 0 && sameFile(made, locked)))) {
        m_tempName = name;
        return;
    }
    closeFd(m_lockFd);
    closeFd(m_fd);
}

void AtomicFile::open()
{
    openFolderOfTarget();
    // The process's umask still takes bits off: 0666 under a umask of 022 creates the file as
    // 0644.
    const unsigned mode = m_access == Access::OwnerOnly ? 0600 : 0666;
    // Unnamed first: nothing of it stays if the process dies.
    m_fd = ::openat(m_dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode));
    if (m_fd >= 0) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        // Opening through /proc gives a second, independent open of the same unnamed file. It
        // keeps both the lock and the file alive once commit() has closed m_fd.
        m_lockFd = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
        if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
            m_kind = Kind::Unnamed;
            return;
        }
        // An unnamed file that cannot be locked is dropped, and the named way below is tried
        // instead.
        closeFd(m_lockFd);
        closeFd(m_fd);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // Saved first, because the closes may overwrite errno.
        const int error = errno;
        closeAll();
        fail(i18n::LangDispatcher::pick(QStringLiteral("criando um arquivo temporário"),
                                        QStringLiteral("creando un archivo temporal"),
                                        QStringLiteral("creating a temporary file")),
             error);
    }
    // A name already taken, or lost to a cleaning run, costs one attempt; the bound keeps a
    // lasting conflict from looping forever.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = newTemporaryName();
        m_fd = ::openat(m_dirFd, name.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (m_fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            closeAll();
            fail(i18n::LangDispatcher::pick(QStringLiteral("criando um arquivo temporário"),
                                            QStringLiteral("creando un archivo temporal"),
                                            QStringLiteral("creating a temporary file")),
                 error);
        }
        lockNamed(name, false);
        // Still open means that lockNamed() got its lock.
        if (m_fd >= 0) {
            m_kind = Kind::Named;
            return;
        }
    }
    closeAll();
    fail(i18n::LangDispatcher::pick(QStringLiteral("criando um arquivo temporário"),
                                    QStringLiteral("creando un archivo temporal"),
                                    QStringLiteral("creating a temporary file")),
         EEXIST);
}

void AtomicFile::openForNamedWriter()
{
    openFolderOfTarget();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = newTemporaryName();
        // The outside writer gets a folder that only this user can enter, and may create its file
        // there by name. m_lockFd then serves both as the lock on that folder and as the base from
        // which commit() opens the result.
        if (::mkdirat(m_dirFd, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            closeAll();
            fail(i18n::LangDispatcher::pick(QStringLiteral("criando uma pasta temporária"),
                                            QStringLiteral("creando una carpeta temporal"),
                                            QStringLiteral("creating a temporary folder")),
                 error);
        }
        lockNamed(name, true);
        if (m_lockFd >= 0) {
            m_kind = Kind::Folder;
            return;
        }
    }
    closeAll();
    fail(i18n::LangDispatcher::pick(QStringLiteral("criando uma pasta temporária"),
                                    QStringLiteral("creando una carpeta temporal"),
                                    QStringLiteral("creating a temporary folder")),
         EEXIST);
}

QString AtomicFile::temporaryPath() const
{
    // An unnamed temporary has no path until linkUnnamed() gives it one.
    if (m_tempName.isEmpty())
        return {};
    const QString folder = NativePath::folderOf(m_target);
    QString path = folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                   NativePath::decode(m_tempName);
    // For the target "/out/a.txt" the writer gets "/out/.a.txt.<16 digits>.sitmp/a.txt": the
    // temporary is the folder, and the file in it bears the target's own name.
    if (m_kind == Kind::Folder)
        path += QLatin1Char('/') + NativePath::decode(m_targetName);
    return path;
}

void AtomicFile::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        throw Error(QStringLiteral("AtomicFile: %1 is not open for writing").arg(m_target));
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The system may take fewer bytes than offered: if 4096 of 10000 are taken, the loop goes
        // on with the remaining 5904. An interrupted call that wrote nothing is repeated.
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(i18n::LangDispatcher::pick(QStringLiteral("gravando"),
                                            QStringLiteral("escribiendo"), QStringLiteral("write")),
                 errno);
        }
        data += n;
        left -= n;
    }
}

void AtomicFile::linkUnnamed()
{
    // Goes through m_lockFd because m_fd is already closed here. AT_SYMLINK_FOLLOW makes linkat()
    // link the file behind the /proc entry and not the entry itself. As linkat() cannot replace an
    // existing name, the file first gets a temporary one, and commit() renames that over the
    // target.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_lockFd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = newTemporaryName();
        if (::linkat(AT_FDCWD, self.constData(), m_dirFd, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_tempName = name;
            return;
        }
        if (errno != EEXIST)
            fail(i18n::LangDispatcher::pick(QStringLiteral("ligando o arquivo temporário"),
                                            QStringLiteral("enlazando el archivo temporal"),
                                            QStringLiteral("linking the temporary file")),
                 errno);
    }
    fail(i18n::LangDispatcher::pick(QStringLiteral("ligando o arquivo temporário"),
                                    QStringLiteral("enlazando el archivo temporal"),
                                    QStringLiteral("linking the temporary file")),
         EEXIST);
}

void AtomicFile::keepPrevious()
{
    struct stat st;
    // With nothing kept, m_previousName stays empty, and revert() then removes the new file in
    // place of putting one back.
    if (!m_keepPrevious || ::fstatat(m_dirFd, m_targetName.constData(), &st, 0) != 0 ||
        !S_ISREG(st.st_mode))
        return;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = newTemporaryName();
        // A hard link gives the old file a second name, so nothing is copied and the target stays
        // in place until the rename.
        if (::linkat(m_dirFd, m_targetName.constData(), m_dirFd, name.constData(), 0) != 0) {
            if (errno == EEXIST)
                continue;
            fail(i18n::LangDispatcher::pick(QStringLiteral("guardando o arquivo anterior"),
                                            QStringLiteral("guardando el archivo anterior"),
                                            QStringLiteral("keeping the previous file")),
                 errno);
        }
        m_previousName = name;
        // The link bears a temporary's name, so without a lock another run would remove it as
        // dead. The commit goes on even if the lock is not obtained.
        m_previousLockFd = ::openat(m_dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (m_previousLockFd >= 0)
            ::flock(m_previousLockFd, LOCK_EX | LOCK_NB);
        return;
    }
    fail(i18n::LangDispatcher::pick(QStringLiteral("guardando o arquivo anterior"),
                                    QStringLiteral("guardando el archivo anterior"),
                                    QStringLiteral("keeping the previous file")),
         EEXIST);
}

void AtomicFile::commit()
{
    if (m_kind == Kind::None || m_committed)
        throw Error(QStringLiteral("AtomicFile: %1 is not open").arg(m_target));
    try {
        int sourceDir = m_dirFd;
        QByteArray sourceName = m_tempName;
        if (m_kind == Kind::Folder) {
            // Opened only now, since the writer has made the file by its name. Reading access is
            // enough for fchmod() and fsync().
            m_fd = ::openat(m_lockFd, m_targetName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (m_fd < 0)
                fail(i18n::LangDispatcher::pick(QStringLiteral("abrindo o arquivo gravado"),
                                                QStringLiteral("abriendo el archivo escrito"),
                                                QStringLiteral("opening the file written")),
                     errno);
            sourceDir = m_lockFd;
            sourceName = m_targetName;
        }
        // An existing target of mode 0640 passes 0640 on; a new file gives 0, which leaves the
        // permissions it was created with. OwnerOnly forces 0600 even over a wider target.
        const unsigned mode =
            m_access == Access::OwnerOnly ? 0600u : (m_targetExisted ? m_targetMode : 0u);
        if (mode != 0 && ::fchmod(m_fd, mode_t(mode)) != 0)
            fail(QStringLiteral("fchmod"), errno);
        // The contents must reach the disk before the rename, or a crash could leave the target's
        // name on an incomplete file.
        if (::fsync(m_fd) != 0)
            fail(QStringLiteral("fsync"), errno);
        const int fd = m_fd;
        // Cleared before the close, because Linux releases the descriptor even when close()
        // reports an error, and discard() must not close that number again.
        m_fd = -1;
        if (::close(fd) != 0)
            fail(QStringLiteral("close"), errno);
        if (m_kind == Kind::Unnamed) {
            linkUnnamed();
            sourceName = m_tempName;
        }
        // Left until the new file is complete, and done before the rename, after which the old
        // file would no longer have a name to link from.
        keepPrevious();
        if (::renameat(sourceDir, sourceName.constData(), m_dirFd, m_targetName.constData()) != 0)
            fail(QStringLiteral("rename"), errno);
    } catch (...) {
        // The rename is the last step that can throw, so the target is still the old one here.
        // discard() leaves m_dirFd open, which the removal of the second link needs.
        discard();
        if (!m_previousName.isEmpty()) {
            ::unlinkat(m_dirFd, m_previousName.constData(), 0);
            m_previousName.clear();
            closeFd(m_previousLockFd);
        }
        throw;
    }
    // The rename itself is made durable; a folder that cannot be synced
    // (some file systems refuse it) leaves the file in place all the same.
    ::fsync(m_dirFd);
    // The finished file has been renamed out of the folder; whatever else the writer left there
    // goes with it.
    if (m_kind == Kind::Folder)
        removeFolder(m_dirFd, m_tempName, m_lockFd);
    // From here the destructor has no temporary to discard. m_dirFd and the previous file's name
    // and lock are kept for revert().
    m_tempName.clear();
    closeFd(m_lockFd);
    m_kind = Kind::None;
    m_committed = true;
}

void AtomicFile::revert()
{
    // Does nothing before a commit or when called a second time.
    if (!m_committed)
        return;
    m_committed = false;
    if (!m_previousName.isEmpty()) {
        // Renaming the old file over the new one restores it in one step, with no moment in which
        // the target is missing.
        if (::renameat(m_dirFd, m_previousName.constData(), m_dirFd, m_targetName.constData()) != 0)
            fail(i18n::LangDispatcher::pick(QStringLiteral("devolvendo o arquivo anterior"),
                                            QStringLiteral("devolviendo el archivo anterior"),
                                            QStringLiteral("putting the previous file back")),
                 errno);
        // The name now belongs to the target again, so the destructor has nothing left to remove.
        m_previousName.clear();
        closeFd(m_previousLockFd);
    } else if (::unlinkat(m_dirFd, m_targetName.constData(), 0) != 0) {
        fail(i18n::LangDispatcher::pick(QStringLiteral("removendo o arquivo novo"),
                                        QStringLiteral("quitando el archivo nuevo"),
                                        QStringLiteral("removing the new file")),
             errno);
    }
    ::fsync(m_dirFd);
}

void AtomicFile::discard()
{
    closeFd(m_fd);
    // An unnamed file not yet linked has no name to remove and vanishes when its last descriptor
    // closes. A named one is removed while its lock is still held, and the lock is released
    // afterwards.
    if (!m_tempName.isEmpty() && m_dirFd >= 0) {
        if (m_kind == Kind::Folder)
            removeFolder(m_dirFd, m_tempName, m_lockFd);
        else
            ::unlinkat(m_dirFd, m_tempName.constData(), 0);
    }
    m_tempName.clear();
    closeFd(m_lockFd);
    m_kind = Kind::None;
}

} // namespace base
