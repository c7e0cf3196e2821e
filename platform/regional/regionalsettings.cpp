/*
 * Decides which locale a program runs with and derives its separators and formats from it. apply()
 * picks the locale, fills a settings object from it and stores that in one shared slot, which
 * current() reads and setCurrent() replaces. While the slot is still empty, current() fills it on
 * first use. Both ways put the library's short date format over the locale's, so the order of day,
 * month and year is fixed while the separators stay regional.
 */
#include "regional/regionalsettings.h"

#include <optional>

namespace regional {

namespace {

// Turns Qt's date notation ("dd/MM/yyyy") into ours ("dd/mm/yyyy").
QString toDisplayNotation(const QString &qtFormat)
{
    QString result;
    for (const QChar c : qtFormat) {
        if (c == QLatin1Char('M'))
            result += QLatin1Char('m');
        else
            result += c;
    }
    return result;
}

// dd.MM.yyyy gives a dot; a format of letters and spaces alone, such as d MMM yyyy, gives the
// fallback.
QString firstSeparator(const QString &format, const QString &fallback)
{
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return fallback;
}

std::optional<RegionalSettings> &currentSettings()
{
    static std::optional<RegionalSettings> settings;
    return settings;
}

} // namespace

RegionalSettings::RegionalSettings()
    : m_locale(QLocale::c()), m_decimalSeparator(QStringLiteral(".")),
      m_thousandSeparator(QStringLiteral(",")), m_dateSeparator(QStringLiteral("/")),
      m_timeSeparator(QStringLiteral(":")), m_shortDateFormat(QStringLiteral("dd/mm/yyyy"))
{}

RegionalSettings RegionalSettings::fromLocale(const QLocale &locale)
{
    RegionalSettings settings;
    settings.m_locale = locale;
    settings.m_decimalSeparator = locale.decimalPoint();
    settings.m_thousandSeparator = locale.groupSeparator();
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    settings.m_dateSeparator = firstSeparator(dateFormat, QStringLiteral("/"));
    settings.m_timeSeparator =
        firstSeparator(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
    settings.m_shortDateFormat = toDisplayNotation(dateFormat);
    return settings;
}

QLocale RegionalSettings::chooseLocale(const QString &configured)
{
    if (!configured.trimmed().isEmpty())
        return QLocale(configured.trimmed());
    const QString environment = qEnvironmentVariable("SUMARIO_LOCALE").trimmed();
    if (!environment.isEmpty())
        return QLocale(environment);
    return QLocale::system();
}

void RegionalSettings::apply(const QString &configured)
{
    const QLocale locale = chooseLocale(configured);
    // Done only here: when current() fills the slot by itself, Qt's default locale stays as it is.
    QLocale::setDefault(locale);
    RegionalSettings settings = fromLocale(locale);
    settings.setShortDateFormat(libraryShortDateFormat());
    setCurrent(settings);
}

const RegionalSettings &RegionalSettings::current()
{
    auto &settings = currentSettings();
    if (!settings) {
        settings = fromLocale(chooseLocale(QString()));
        settings->setShortDateFormat(libraryShortDateFormat());
    }
    return *settings;
}

void RegionalSettings::setCurrent(const RegionalSettings &settings)
{
    // Assigns into the same slot, so references already returned by current() show the new values.
    currentSettings() = settings;
}

} // namespace regional
