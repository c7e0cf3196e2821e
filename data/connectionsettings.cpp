#include "data/connectionsettings.h"

#include "base/atomicfile.h"
#include "base/error.h"
#include "base/nativepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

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

ConnectionSettings ConnectionSettings::load()
{
    return load(configPath());
}

namespace {

// Reads "[section]" headers and "key=value" lines; a value may be written in
// double quotes (with \" and \\ escapes); ';' or '#' starts a comment outside
// quotes. Read directly rather than through QSettings, whose process-wide
// cache can serve stale values when the file is rewritten within a second.
QHash<QString, QString> readIni(const QString &path)
{
    QHash<QString, QString> values;
    QByteArray bytes;
    try {
        bytes = base::NativePath::readAll(path);
    } catch (const base::Error &) {
        return values;
    }
    QString section;
    // Decoded as paths are, so that a file name written here comes back with
    // its bytes.
    const QStringList lines = base::NativePath::decode(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString raw = line.mid(eq + 1).trimmed();
        QString value;
        if (raw.startsWith(QLatin1Char('"'))) {
            for (qsizetype i = 1; i < raw.size() && raw[i] != QLatin1Char('"'); ++i) {
                if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size())
                    ++i;
                value += raw[i];
            }
        } else {
            value = raw;
            for (const QLatin1Char c : {QLatin1Char(';'), QLatin1Char('#')}) {
                const qsizetype at = value.indexOf(c);
                if (at >= 0)
                    value.truncate(at);
            }
            value = value.trimmed();
        }
        values.insert(section + QLatin1Char('/') + key, value);
    }
    return values;
}

} // namespace

ConnectionSettings ConnectionSettings::load(const QString &path)
{
    ConnectionSettings s;
    if (!base::NativePath::exists(path))
        return s;
    const QHash<QString, QString> ini = readIni(path);
    auto get = [&ini](const char *key, const QString &fallback = {}) {
        return ini.value(QLatin1String(key), fallback);
    };
    s.driver = get("database/driver", s.driver);
    s.file = get("database/file");
    if (!s.file.isEmpty() && QFileInfo(s.file).isRelative())
        s.file = QFileInfo(path).absoluteDir().filePath(s.file);
    s.host = get("database/host");
    if (s.host.contains(QLatin1Char('/')) && QFileInfo(s.host).isRelative())
        s.host = QFileInfo(path).absoluteDir().filePath(s.host);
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
