#pragma once

#include "regional/regionalsettings.h"

#include <QString>

namespace report {

// A number display format read once, to be applied to many values: a column
// of a report prints every value of the run through the same one. The rules
// are those of DisplayFormat (which formats through this class): up to three
// sections (positive;negative;zero), '0' a digit always shown, '#' a digit
// shown when significant, ',' thousands grouping, '.' the decimals; text in
// single or double quotes copied as it is; rounding half away from zero on
// the value as written in decimal.
class NumberFormat
{
public:
    NumberFormat() = default;
    explicit NumberFormat(const QString &displayFormat);

    QString displayFormat() const { return m_displayFormat; }
    QString format(double value, const RegionalSettings &settings) const;

private:
    struct Section
    {
        QString prefix;
        QString suffix;
        bool grouping = false;
        int minIntegerDigits = 0;
        int minDecimals = 0;
        int maxDecimals = 0;
        bool digits = true; // false: the section is text only, in `prefix`
    };
    static Section parseSection(const QString &section);
    static QString apply(const Section &section, const char *digits, int integerDigits, bool minus,
                         const RegionalSettings &settings);

    QString m_displayFormat;
    Section m_positive;
    Section m_negative; // the second section's, else the first's
    bool m_hasNegative = false;
    bool m_hasZero = false;
    Section m_zero; // the third section's, for values that round to zero
};

} // namespace report
