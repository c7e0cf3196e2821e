/*
 * Carries file names between the system's bytes and QString without loss, and does the file
 * lookups and reads that need those exact bytes. decode() and encode() are a matched pair: the
 * escapes one writes are what the other turns back, so a change to either has to be mirrored.
 * status(), open() and, through open(), readAll() encode the path just before the system call.
 * Failures come back as errno values, except in readAll(), which throws with a message built from
 * readable() and systemError(). No state is kept between calls.
 */
#include "base/nativepath.h"

#include "base/error.h"
#include "i18n/langdispatcher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when the
// bytes there do not start one: no overlong forms, no encoded surrogates,
// nothing above U+10FFFF.
int sequenceLength(const unsigned char *p, qsizetype left, char32_t &codePoint)
{
    // Needs at least one byte at p. codePoint may be written even when 0 is returned, so it counts
    // only with a non-zero length.
    const unsigned char b = p[0];
    if (b < 0x80) {
        codePoint = b;
        return 1;
    }
    int length = 0;
    char32_t min = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and bytes from 0xF5 up would pass U+10FFFF,
    // so neither range is accepted as a first byte.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        codePoint = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        codePoint = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        codePoint = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the name
    // is not read past its end.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // Refusing encoded surrogates keeps the round trip exact: ED B3 A9 would otherwise decode to
    // U+DCE9, which encode() turns into the single byte E9. The minimum catches longer overlong
    // forms, such as E0 80 AF for 0x2F.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool isEscapedByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

} // namespace

QString NativePath::decode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t codePoint = 0;
        const int length = sequenceLength(p + i, size - i, codePoint);
        if (length == 0) {
            // A byte refused here is 0x80 or above, since ASCII always decodes, so the result
            // stays within U+DC80 to U+DCFF. A lone E9 becomes U+DCE9.
            out += QChar(char16_t(0xDC00 + p[i]));
            // Only one byte is skipped, so a valid sequence starting right after the bad byte is
            // still recognised.
            ++i;
            continue;
        }
        if (codePoint >= 0x10000) {
            out += QChar(QChar::highSurrogate(codePoint));
            out += QChar(QChar::lowSurrogate(codePoint));
        } else {
            out += QChar(char16_t(codePoint));
        }
        i += length;
    }
    return out;
}

QByteArray NativePath::encode(const QString &path)
{
    QByteArray out;
    out.reserve(path.size());
    const qsizetype size = path.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = path.at(i).unicode();
        if (isEscapedByte(c)) {
            out += char(c - 0xDC00);
            continue;
        }
        char32_t codePoint = c;
        // The pair is consumed whole. Its low half may lie in the escape range (U+10080 is D800
        // DC80) and would be taken for an escaped byte if the loop met it alone.
        if (QChar::isHighSurrogate(c) && i + 1 < size && path.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, path.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            codePoint = 0xFFFD; // a lone surrogate no decoding made
        }
        if (codePoint < 0x80) {
            out += char(codePoint);
        } else if (codePoint < 0x800) {
            out += char(0xC0 | (codePoint >> 6));
            out += char(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            out += char(0xE0 | (codePoint >> 12));
            out += char(0x80 | ((codePoint >> 6) & 0x3F));
            out += char(0x80 | (codePoint & 0x3F));
        } else {
            out += char(0xF0 | (codePoint >> 18));
            out += char(0x80 | ((codePoint >> 12) & 0x3F));
            out += char(0x80 | ((codePoint >> 6) & 0x3F));
            out += char(0x80 | (codePoint & 0x3F));
        }
    }
    return out;
}

// For display only: the replacement loses the original byte, so the result must not be used to
// open the file.
QString NativePath::readable(const QString &path)
{
    QString out = path;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (QChar::isSurrogate(c))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString NativePath::folderOf(const QString &path)
{
    qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    // A run of slashes counts as one separator: "a//b" gives "a", while "//b" shrinks to slash 0
    // and gives "/".
    while (slash > 0 && path.at(slash - 1) == QLatin1Char('/'))
        --slash;
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString NativePath::fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Purely textual apart from getcwd(): ".." and links are not resolved. With the current folder
// /home/u, "./a" gives "/home/u/a" and "." gives "/home/u".
QString NativePath::absolute(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    QByteArray folder(4096, Qt::Uninitialized);
    while (!::getcwd(folder.data(), size_t(folder.size()))) {
        // ERANGE means the buffer was too small, so it is doubled; on any other error the path
        // comes back still relative.
        if (errno != ERANGE)
            return path;
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qsizetype(std::strlen(folder.constData())));
    QString out = decode(folder);
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    QString rest = path;
    while (rest.startsWith(QStringLiteral("./")))
        rest.remove(0, 2);
    // For "." the slash added above is taken off again, unless the folder is the root itself.
    return rest == QStringLiteral(".") ? out.chopped(out.size() > 1 ? 1 : 0) : out + rest;
}

namespace {

// st is read only when result is 0, as a failed call leaves it without usable contents.
NativePath::Status statusOf(int result, const struct stat &st)
{
    NativePath::Status status;
    if (result != 0) {
        status.error = errno;
        return status;
    }
    status.kind = S_ISREG(st.st_mode)   ? NativePath::Kind::Regular
                  : S_ISDIR(st.st_mode) ? NativePath::Kind::Folder
                                        : NativePath::Kind::Special;
    status.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    status.mode = unsigned(st.st_mode & 07777);
    return status;
}

} // namespace

NativePath::Status NativePath::status(const QString &path)
{
    if (path.isEmpty()) {
        Status missing;
        missing.error = ENOENT;
        return missing;
    }
    struct stat st;
    const int result = ::stat(encode(path).constData(), &st);
    return statusOf(result, st);
}

NativePath::Status NativePath::statusAt(int folderFd, const QByteArray &name)
{
    struct stat st;
    const int result = ::fstatat(folderFd, name.constData(), &st, 0);
    return statusOf(result, st);
}

bool NativePath::exists(const QString &path)
{
    // False also covers a path that could not be examined, for instance for lack of permission;
    // status().error tells the cases apart.
    return status(path).kind != Kind::Missing;
}

bool NativePath::isFolder(const QString &path)
{
    return status(path).kind == Kind::Folder;
}

// A call interrupted by a signal is retried. The mode matters only when the flags can create a
// file.
int NativePath::open(const QString &path, int flags, unsigned mode)
{
    int fd = -1;
    do {
        fd = ::open(encode(path).constData(), flags | O_CLOEXEC, mode_t(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QByteArray NativePath::readAll(const QString &path)
{
    auto fail = [&path](int error) {
        throw Error(
            i18n::LangDispatcher::pick(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2."),
                                       QStringLiteral("No se pudo leer el archivo \"%1\": %2."),
                                       QStringLiteral("Could not read the file \"%1\": %2."))
                .arg(readable(path), systemError(error)));
    };
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        fail(errno);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // Reads until end of file without asking for the size first, so a file that grows or
        // reports no size is still read through. A folder opens but fails here.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first because close() may overwrite errno.
            const int error = errno;
            ::close(fd);
            fail(error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    ::close(fd);
    return bytes;
}

QString NativePath::systemError(int errorNumber)
{
    // The system's own words, read in the library's language when the system
    // has them in it; in English they are set apart as the system's.
    const int language = i18n::LangDispatcher::uiLanguage();
    // A locale object of its own leaves the locale of the process and its other threads alone.
    const locale_t english = ::newlocale(LC_MESSAGES_MASK, "C", locale_t(0));
    const QString inEnglish = QString::fromUtf8(::strerror_l(errorNumber, english));
    ::freelocale(english);
    if (language == 3)
        return inEnglish;
    QString own;
    static const char *const spanish[] = {"es_ES.UTF-8", "es_MX.UTF-8", nullptr};
    static const char *const portuguese[] = {"pt_BR.UTF-8", "pt_PT.UTF-8", nullptr};
    for (const char *const *name = language == 2 ? spanish : portuguese; *name; ++name) {
        // LC_CTYPE is included so that the text comes out in UTF-8, as fromUtf8() expects. The
        // first locale installed is used.
        const locale_t local = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, *name, locale_t(0));
        if (local == locale_t(0))
            continue;
        own = QString::fromUtf8(::strerror_l(errorNumber, local));
        ::freelocale(local);
        break;
    }
    // Text equal to the English means the locale has no translation for it. Then, as when no
    // locale was found, the English words are quoted inside a phrase in the user's language.
    if (!own.isEmpty() && own != inEnglish)
        return own;
    return i18n::LangDispatcher::pick(QStringLiteral("o sistema diz \"%1\""),
                                      QStringLiteral("el sistema dice \"%1\""),
                                      QStringLiteral("%1"))
        .arg(inEnglish);
}

} // namespace base
