#pragma once

#include "base/error.h"

#include <QByteArrayView>
#include <QString>

namespace base {

// Writes a file all or nothing. The bytes go to a temporary beside the
// target, which replaces the target by rename() only once it is complete and
// on disk (written, fsync'ed, closed, every step checked; then the folder is
// fsync'ed too). On any failure, or when the object goes without commit(),
// the target is as it was and the temporary is gone; the error (base::Error)
// names the file and the system's reason.
//
// Temporaries never take a name a user could have chosen: where the system
// offers unnamed files (O_TMPFILE) the data has no name until the commit, so
// a killed process leaves nothing; otherwise, and for writers that open
// their files by name, the temporary is ".NAME.<16 hex digits>.sitmp", held
// under an flock() lock while it lives. Opening a file here first removes
// the temporaries of that folder whose lock is free (left by a process that
// died), and only those owned by the same user.
//
// Two writers of one target each have their own temporary; the target is
// the file of the one that committed last.
class AtomicFile
{
public:
    enum class Access
    {
        Kept,      // the mode of the file replaced; a new one as open() makes it
        OwnerOnly, // 0600 whatever was there (the file holds secrets)
    };

    explicit AtomicFile(const QString &target, Access access = Access::Kept);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // A temporary file to write through handle() or write().
    void open();
    // For a writer that makes its file by name (a database engine, a zip
    // writer): a private folder beside the target in which the writer makes
    // temporaryPath(); the folder goes with the commit, whatever else the
    // writer left in it.
    void openForNamedWriter();

    QString target() const { return m_target; }
    // The name the named writer writes to.
    QString temporaryPath() const;
    // The descriptor of the temporary file (open() only).
    int handle() const { return m_fd; }
    // Writes all the bytes or throws.
    void write(QByteArrayView bytes);

    // Keep the file replaced by the commit until this object goes, so that
    // revert() can put it back (several files that land together).
    void setKeepPrevious(bool keep) { m_keepPrevious = keep; }
    // Puts the temporary in the target's place. Throws when any step fails;
    // the target is then untouched.
    void commit();
    // After commit(): puts back what was there before (with
    // setKeepPrevious), or removes the new file when nothing was.
    void revert();
    // Drops the temporary; the target stays as it was.
    void discard();

    // The error of a write that failed for `reason` (a writer of its own
    // over handle() tells its failures so): it names the target.
    Error failure(const QString &reason, const QString &detail = {}) const;

private:
    enum class Kind
    {
        None,
        Unnamed, // O_TMPFILE: linked under a temporary name at the commit
        Named,
        Folder,
    };

    [[noreturn]] void fail(const QString &step, int error) const;
    void openFolderOfTarget();
    void removeStaleTemporaries() const;
    QByteArray newTemporaryName() const;
    void lockNamed(const QByteArray &name, bool folder);
    void linkUnnamed();
    void keepPrevious();
    void closeAll();

    QString m_target;
    Access m_access;
    QByteArray m_targetName; // the target's last part, as bytes
    int m_dirFd = -1;        // the target's folder
    int m_fd = -1;           // the temporary, for writing
    int m_lockFd = -1;       // holds the temporary's lock
    Kind m_kind = Kind::None;
    QByteArray m_tempName; // in the target's folder
    bool m_targetExisted = false;
    unsigned m_targetMode = 0;
    bool m_committed = false;
    bool m_keepPrevious = false;
    QByteArray m_previousName; // the replaced file, kept for revert()
    int m_previousLockFd = -1;
};

} // namespace base
