#include "data/connectionsettings.h"

#include "base/error.h"
#include "base/secret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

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
    return qEnvironmentVariable("SUMARIO_CONFIG");
}

ConnectionSettings::~ConnectionSettings()
{
    for (QString *secret : {&password, &rolePassword})
        if (secret->isDetached())
            base::wipe(*secret);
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
    QFile file(path);
    // Unbuffered: no copy of the file stays behind in a read buffer. A line's
    // CR goes with its trailing white space.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return values;
    QString section;
    // The file holds passwords: what was read of it is wiped once the values
    // are taken (each value is a text of its own).
    QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    base::wipe(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    base::wipe(text);
    const auto wipeLines = qScopeGuard([&lines] { base::wipe(lines); });
    for (QString line : std::as_const(lines)) {
        line = line.trimmed();
        const auto wipeLine = qScopeGuard([&line] {
            if (line.isDetached())
                base::wipe(line);
        });
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        QString raw = line.mid(eq + 1).trimmed();
        const auto wipeRaw = qScopeGuard([&raw] {
            if (raw.isDetached())
                base::wipe(raw);
        });
        QString value;
        value.reserve(raw.size());
        if (raw.startsWith(QLatin1Char('"'))) {
            for (qsizetype i = 1; i < raw.size() && raw[i] != QLatin1Char('"'); ++i) {
                if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size())
                    ++i;
                value += raw[i];
            }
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
        values.insert(section + QLatin1Char('/') + key, value);
    }
    return values;
}

} // namespace

ConnectionSettings ConnectionSettings::load(const QString &path)
{
    ConnectionSettings s;
    if (path.isEmpty() || !QFileInfo::exists(path))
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

void ConnectionSettings::save(const QString &path) const
{
    // Written by hand rather than through QSettings, whose atomic save would
    // replace the file with one of default rights: this one holds passwords
    // and is created readable by its owner only.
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

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw base::Error(QStringLiteral("cannot write ") + path);
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size())
        throw base::Error(QStringLiteral("cannot write ") + path);
}
