#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace base {

// File names as the system has them: bytes, which need not be UTF-8. A name
// from the command line or the environment is decoded into a QString without
// losing a byte: valid UTF-8 reads as itself, and every byte that is not part
// of a valid sequence becomes the lone surrogate U+DC80 + (byte - 0x80).
// encode() gives the very same bytes back, so such a name reaches open(),
// SQLite or any other system call unchanged. (QFile::encodeName replaces
// those bytes, so a path from outside is opened through here and the
// descriptor handed to QFile.)
class NativePath
{
public:
    static QString decode(QByteArrayView bytes);
    static QByteArray encode(const QString &path);
    // The name for a message: escaped bytes show as U+FFFD.
    static QString readable(const QString &path);

    // The folder part and the last part of a path ("." when it has no folder).
    static QString folderOf(const QString &path);
    static QString fileNameOf(const QString &path);
    // The path made absolute against the current folder (read as bytes).
    static QString absolute(const QString &path);

    // What a path names, links followed, as the readers and writers check it
    // before they use it.
    enum class Kind
    {
        Missing, // nothing there (error ENOENT), or it cannot be looked at
        Regular,
        Folder,
        Special // a device, a pipe, a socket
    };
    struct Status
    {
        Kind kind = Kind::Missing;
        int error = 0;     // errno when Missing
        qint64 size = 0;   // of a regular file
        unsigned mode = 0; // permission bits
    };
    static Status status(const QString &path);
    // The same for a name inside the folder open as `folderFd`.
    static Status statusAt(int folderFd, const QByteArray &name);

    // True when the path names anything (a dangling link counts as absent).
    static bool exists(const QString &path);
    static bool isFolder(const QString &path);

    // open(2) on the encoded name with O_CLOEXEC added; -1 and errno on failure.
    static int open(const QString &path, int flags, unsigned mode = 0);
    // The whole file; throws base::Error naming it when it cannot be read.
    static QByteArray readAll(const QString &path);

    // The system's text for an errno value, in the library's language where
    // the system has it; else its English words, set apart as the system's.
    static QString systemError(int errorNumber);
};

} // namespace base
