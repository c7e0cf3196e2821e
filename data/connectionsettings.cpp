#include "data/connectionsettings.h"

#include "base/atomicfile.h"
#include "base/error.h"
#include "base/nativepath.h"
#include "base/secret.h"
#include "i18n/langdispatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString &explicitPath()
{
    static QString path;
    return path;
}

} // namespace

void ConnectionSettings::setConfigPath(const QString &path)
{
    explicitPath() = path;
}

QString ConnectionSettings::configPath()
{
    if (!explicitPath().isEmpty())
        return explicitPath();
    // The variable's bytes, so that a file name that is not UTF-8 is found.
    return base::NativePath::decode(qgetenv("SUMARIO_CONFIG"));
}

ConnectionSettings::~ConnectionSettings()
{
    for (QString *secret : {&password, &rolePassword})
        if (secret->isDetached())
            base::wipe(*secret);
}

ConnectionSettings ConnectionSettings::load()
{
    const QString path = configPath();
    if (path.isEmpty())
        return {};
    return load(path);
}

namespace {

using i18n::LangDispatcher;

// A settings file is a few hundred bytes; anything near this is not one.
constexpr qint64 maximumSize = 1024 * 1024;

[[noreturn]] void refuse(const QString &portuguese, const QString &spanish, const QString &english,
                         const QString &origin, const QString &more = {})
{
    QString text = LangDispatcher::pick(portuguese, spanish, english);
    text = more.isNull() ? text.arg(origin) : text.arg(origin, more);
    throw base::Error(text);
}

// What is wrong on line `line`; the line's text is never shown (it may hold
// a password).
[[noreturn]] void refuseLine(const QString &origin, int line, const QString &what)
{
    throw base::Error(LangDispatcher::pick(QStringLiteral("Arquivo de configurações \"%1\", "
                                                          "linha %2: %3"),
                                           QStringLiteral("Archivo de configuración \"%1\", "
                                                          "línea %2: %3"),
                                           QStringLiteral("Settings file \"%1\", line %2: %3"))
                          .arg(base::NativePath::readable(origin), QString::number(line), what));
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 ? c != QLatin1Char('\t') : c.unicode() == 0x7f;
}

// Reads "[section]" headers and "key=value" lines; a value may be written in
// double quotes (with \" and \\ escapes); ';' or '#' starts a comment outside
// quotes. Read directly rather than through QSettings, whose process-wide
// cache can serve stale values when the file is rewritten within a second.
// Anything else is refused with the line it is on: a line that is neither a
// header nor a setting, an unclosed quote, a value holding a control
// character (a NUL would cut a path short).
QHash<QString, QString> readIni(const QByteArray &bytes, const QString &origin)
{
    // Decoded as paths are, so that a file name written here comes back with
    // its bytes (those that are not UTF-8 included).
    QString text = base::NativePath::decode(bytes);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    QHash<QString, QString> values;
    QString section;
    // The file holds passwords: what was read of it is wiped once the values
    // are taken (each value is a text of its own).
    QStringList lines = text.split(QLatin1Char('\n'));
    base::wipe(text);
    const auto wipeLines = qScopeGuard([&lines] { base::wipe(lines); });
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNumber = int(n + 1);
        QString line = lines[n];
        const auto wipeLine = qScopeGuard([&line] {
            if (line.isDetached())
                base::wipe(line);
        });
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (std::any_of(line.cbegin(), line.cend(), isControl))
            refuseLine(origin, lineNumber,
                       LangDispatcher::pick(QStringLiteral("contém um caractere de controle."),
                                            QStringLiteral("contiene un carácter de control."),
                                            QStringLiteral("holds a control character.")));
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                refuseLine(origin, lineNumber,
                           LangDispatcher::pick(QStringLiteral("a seção não tem o \"]\" final."),
                                                QStringLiteral("la sección no tiene el \"]\" "
                                                               "final."),
                                                QStringLiteral("the section has no closing "
                                                               "\"]\".")));
            section = line.mid(1, close - 1).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            refuseLine(origin, lineNumber,
                       LangDispatcher::pick(
                           QStringLiteral("não é uma configuração (chave=valor) nem uma seção."),
                           QStringLiteral("no es un ajuste (clave=valor) ni una sección."),
                           QStringLiteral("is neither a setting (key=value) nor a section.")));
        const QString key = line.left(eq).trimmed().toLower();
        QString raw = line.mid(eq + 1).trimmed();
        const auto wipeRaw = qScopeGuard([&raw] {
            if (raw.isDetached())
                base::wipe(raw);
        });
        QString value;
        value.reserve(raw.size());
        if (raw.startsWith(QLatin1Char('"'))) {
            qsizetype i = 1;
            for (; i < raw.size() && raw[i] != QLatin1Char('"'); ++i) {
                if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size())
                    ++i;
                value += raw[i];
            }
            if (i >= raw.size())
                refuseLine(origin, lineNumber,
                           LangDispatcher::pick(
                               QStringLiteral("o valor entre aspas não tem as aspas finais."),
                               QStringLiteral("el valor entre comillas no tiene las comillas "
                                              "finales."),
                               QStringLiteral("the quoted value has no closing quote.")));
            const QString rest = raw.mid(i + 1).trimmed();
            if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';')) &&
                !rest.startsWith(QLatin1Char('#')))
                refuseLine(origin, lineNumber,
                           LangDispatcher::pick(
                               QStringLiteral("há texto depois do valor entre aspas."),
                               QStringLiteral("hay texto después del valor entre comillas."),
                               QStringLiteral("there is text after the quoted value.")));
        } else {
            qsizetype end = raw.size();
            for (const QLatin1Char c : {QLatin1Char(';'), QLatin1Char('#')}) {
                const qsizetype at = raw.indexOf(c);
                if (at >= 0)
                    end = qMin(end, at);
            }
            while (end > 0 && raw.at(end - 1).isSpace())
                --end;
            value.append(QStringView(raw).left(end));
        }
        // An escape may stand between the bytes of one character: the value
        // is the text of its bytes, as a path's is.
        QByteArray valueBytes = base::NativePath::encode(value);
        base::wipe(value);
        value = base::NativePath::decode(valueBytes);
        base::wipe(valueBytes);
        values.insert(section + QLatin1Char('/') + key, value);
    }
    return values;
}

QByteArray readSettingsFile(const QString &path)
{
    // The name's own bytes (base::NativePath) reach the system calls.
    const QString shown = base::NativePath::readable(path);
    const auto cannotRead = [&shown](int error) {
        refuse(QStringLiteral("Não foi possível ler o arquivo de configurações \"%1\": %2"),
               QStringLiteral("No se pudo leer el archivo de configuración \"%1\": %2"),
               QStringLiteral("The settings file \"%1\" cannot be read: %2"), shown,
               base::NativePath::systemError(error));
    };
    const base::NativePath::Status status = base::NativePath::status(path);
    if (status.kind == base::NativePath::Kind::Missing) {
        if (status.error != ENOENT)
            cannotRead(status.error);
        refuse(QStringLiteral("O arquivo de configurações \"%1\" não existe."),
               QStringLiteral("El archivo de configuración \"%1\" no existe."),
               QStringLiteral("The settings file \"%1\" does not exist."), shown);
    }
    if (status.kind == base::NativePath::Kind::Folder)
        refuse(QStringLiteral("O arquivo de configurações \"%1\" é uma pasta."),
               QStringLiteral("El archivo de configuración \"%1\" es una carpeta."),
               QStringLiteral("The settings file \"%1\" is a folder."), shown);
    if (status.kind == base::NativePath::Kind::Special)
        refuse(QStringLiteral("O arquivo de configurações \"%1\" não é um arquivo comum (é um "
                              "dispositivo ou outro arquivo especial)."),
               QStringLiteral("El archivo de configuración \"%1\" no es un archivo común (es un "
                              "dispositivo u otro archivo especial)."),
               QStringLiteral("The settings file \"%1\" is not a regular file (a device or "
                              "another special file)."),
               shown);
    const int fd = base::NativePath::open(path, O_RDONLY);
    if (fd < 0)
        cannotRead(errno);
    // At most one byte more than allowed, so a file that grows while it is
    // read is still refused without reading it all.
    QByteArray bytes(maximumSize + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            cannotRead(error);
        }
        if (got == 0)
            break;
        size += got;
    }
    ::close(fd);
    if (size > maximumSize)
        refuse(QStringLiteral("O arquivo de configurações \"%1\" é grande demais (mais de %2 "
                              "bytes) para ser um arquivo de configurações."),
               QStringLiteral("El archivo de configuración \"%1\" es demasiado grande (más de %2 "
                              "bytes) para ser un archivo de configuración."),
               QStringLiteral("The settings file \"%1\" is too large (over %2 bytes) to be a "
                              "settings file."),
               shown, QString::number(maximumSize));
    bytes.truncate(size);
    return bytes;
}

} // namespace

ConnectionSettings ConnectionSettings::load(const QString &path)
{
    QByteArray bytes = readSettingsFile(path);
    const auto wipeBytes = qScopeGuard([&bytes] { base::wipe(bytes); });
    return parse(bytes, path);
}

ConnectionSettings ConnectionSettings::parse(const QByteArray &bytes, const QString &path)
{
    ConnectionSettings s;
    const QHash<QString, QString> ini = readIni(bytes, path);
    auto get = [&ini](const char *key, const QString &fallback = {}) {
        return ini.value(QLatin1String(key), fallback);
    };
    // A path not starting with "/" is taken from the settings file's folder,
    // by its text alone (to Qt a leading ":" would name a resource).
    const QString folder = base::NativePath::folderOf(base::NativePath::absolute(path));
    const auto fromFolder = [&folder](const QString &relative) {
        return folder.endsWith(QLatin1Char('/')) ? folder + relative
                                                 : folder + QLatin1Char('/') + relative;
    };
    s.driver = get("database/driver", s.driver);
    s.file = get("database/file");
    if (!s.file.isEmpty() && !s.file.startsWith(QLatin1Char('/')))
        s.file = fromFolder(s.file);
    s.host = get("database/host");
    if (s.host.contains(QLatin1Char('/')) && !s.host.startsWith(QLatin1Char('/')))
        s.host = fromFolder(s.host);
    s.port = get("database/port");
    s.database = get("database/database");
    s.user = get("database/user");
    s.serverName = get("database/server_name");
    s.userName = get("database/user_name");
    s.password = get("database/password");
    s.role = get("database/role", s.role);
    s.rolePassword = get("database/role_password");
    s.locale = get("regional/locale");
    return s;
}

QVariantMap ConnectionSettings::driverOptions() const
{
    if (driver.compare(QStringLiteral("POSTGRES"), Qt::CaseInsensitive) != 0)
        return {{QStringLiteral("file"), file}};
    QVariantMap options;
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("host"), host},
        {QStringLiteral("port"), port},
        {QStringLiteral("database"), database},
        {QStringLiteral("user"), user},
    };
    for (const auto &[key, value] : values) {
        if (!value.isEmpty())
            options.insert(key, value);
    }
    return options;
}

QByteArray ConnectionSettings::toIni() const
{
    auto quoted = [](QString value) {
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + value + QLatin1Char('"');
    };
    QString text = QStringLiteral("[database]\n");
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("driver"), driver},
        {QStringLiteral("file"), file},
        {QStringLiteral("host"), host},
        {QStringLiteral("port"), port},
        {QStringLiteral("database"), database},
        {QStringLiteral("user"), user},
        {QStringLiteral("server_name"), serverName},
        {QStringLiteral("user_name"), userName},
        {QStringLiteral("password"), password},
        {QStringLiteral("role"), role},
        {QStringLiteral("role_password"), rolePassword},
    };
    for (const auto &[key, value] : values)
        text += key + QLatin1Char('=') + quoted(value) + QLatin1Char('\n');
    if (!locale.isEmpty())
        text += QStringLiteral("\n[regional]\nlocale=") + quoted(locale) + QLatin1Char('\n');
    // Encoded as paths are: a file name keeps its bytes.
    return base::NativePath::encode(text);
}

void ConnectionSettings::save(const QString &path) const
{
    // Written by hand rather than through QSettings, whose atomic save would
    // replace the file with one of default rights: this one holds passwords
    // and is made readable by its owner only, and it replaces the previous
    // file only once complete.
    base::AtomicFile out(path, base::AtomicFile::Access::OwnerOnly);
    out.open();
    out.write(toIni());
    out.commit();
}

QString ConnectionSettings::roleIsNoName()
{
    return LangDispatcher::pick(
        QStringLiteral("O papel de banco de dados configurado não é um nome válido"),
        QStringLiteral("El rol de base de datos configurado no es un nombre válido"),
        QStringLiteral("The configured database role is not a valid name"));
}

QString ConnectionSettings::rolePasswordIsNotLettersAndDigits()
{
    return LangDispatcher::pick(
        QStringLiteral("A senha do papel configurado falta ou não é feita de letras e algarismos"),
        QStringLiteral("La contraseña del rol configurado falta o no está hecha de letras y "
                       "dígitos"),
        QStringLiteral("The configured role password is missing or not made of letters and "
                       "digits"));
}

QString ConnectionSettings::databaseFileMissing(const QString &readable)
{
    return LangDispatcher::pick(QStringLiteral("O arquivo de banco de dados \"%1\" não existe."),
                                QStringLiteral("El archivo de base de datos \"%1\" no existe."),
                                QStringLiteral("The database file \"%1\" does not exist."))
        .arg(readable);
}
