#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace report {

// Separators and the short date format used when numbers and dates are shown.
// The short date format is in the display-format notation of DisplayFormat
// ("dd/mm/yyyy"), not in Qt's.
class RegionalSettings
{
public:
    RegionalSettings();

    static RegionalSettings fromLocale(const QLocale &locale);

    // The settings of the running program: the locale named by the
    // SUMARIO_LOCALE environment setting when it is set, the system locale
    // otherwise. Can be replaced, for instance to pin the short date format.
    static const RegionalSettings &current();
    static void setCurrent(const RegionalSettings &settings);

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
    QString m_decimalSeparator;
    QString m_thousandSeparator;
    QString m_dateSeparator;
    QString m_timeSeparator;
    QString m_shortDateFormat;
};

} // namespace report
