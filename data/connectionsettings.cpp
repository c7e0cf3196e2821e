#include "connectionsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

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

ConnectionSettings ConnectionSettings::load()
{
    return load(configPath());
}

ConnectionSettings ConnectionSettings::load(const QString &path)
{
    ConnectionSettings s;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return s;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    s.driver = ini.value(QStringLiteral("driver"), s.driver).toString();
    s.file = ini.value(QStringLiteral("file")).toString();
    if (!s.file.isEmpty() && QFileInfo(s.file).isRelative())
        s.file = QFileInfo(path).absoluteDir().filePath(s.file);
    s.serverName = ini.value(QStringLiteral("server_name")).toString();
    s.userName = ini.value(QStringLiteral("user_name")).toString();
    s.password = ini.value(QStringLiteral("password")).toString();
    s.role = ini.value(QStringLiteral("role"), s.role).toString();
    s.rolePassword = ini.value(QStringLiteral("role_password")).toString();
    ini.endGroup();
    s.locale = ini.value(QStringLiteral("regional/locale")).toString();
    return s;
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
        throw std::runtime_error("cannot write " + path.toStdString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}
