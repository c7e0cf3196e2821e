#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace regional {

// Separators, month names and the short date format used when numbers and
// dates are turned into text. The short date format is in the display-format
// notation of DateTimeText ("dd/mm/yyyy"), not in Qt's.
class RegionalSettings
{
public:
    RegionalSettings();

    // The locale's separators and month names, and its own short date format.
    static RegionalSettings fromLocale(const QLocale &locale);

    // The library's short date format, used wherever a date becomes text
    // without a format of its own.
    static QString libraryShortDateFormat() { return QStringLiteral("dd/mm/yyyy"); }

    // The one place that decides the regional settings of a program. The
    // locale is `configured` (the settings file's [regional] locale) when it
    // is given, else the one named by the SUMARIO_LOCALE environment setting,
    // else the system's. The short date format is the library's. Makes that
    // locale Qt's default as well, so that widgets read and show numbers alike.
    static void apply(const QString &configured = QString());
    // The locale that apply() picks for `configured`.
    static QLocale chooseLocale(const QString &configured);

    // The settings of the running program: those of the last apply() or
    // setCurrent(); before either, what apply() with nothing configured gives.
    static const RegionalSettings &current();
    static void setCurrent(const RegionalSettings &settings);

    QLocale locale() const { return m_locale; }
    QString decimalSeparator() const { return m_decimalSeparator; }
    void setDecimalSeparator(const QString &separator) { m_decimalSeparator = separator; }
    QString thousandSeparator() const { return m_thousandSeparator; }
    void setThousandSeparator(const QString &separator) { m_thousandSeparator = separator; }
    QString dateSeparator() const { return m_dateSeparator; }
    void setDateSeparator(const QString &separator) { m_dateSeparator = separator; }
    QString timeSeparator() const { return m_timeSeparator; }
    void setTimeSeparator(const QString &separator) { m_timeSeparator = separator; }
    QString shortDateFormat() const { return m_shortDateFormat; }
    void setShortDateFormat(const QString &format) { m_shortDateFormat = format; }

private:
    QLocale m_locale;
    QString m_decimalSeparator;
    QString m_thousandSeparator;
    QString m_dateSeparator;
    QString m_timeSeparator;
    QString m_shortDateFormat;
};

} // namespace regional

// The report engine and the forms know the settings by this name.
namespace report {
using regional::RegionalSettings;
} // namespace report
