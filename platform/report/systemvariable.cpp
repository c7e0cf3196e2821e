/*
 * Turns the page number or the moment held in the render context into text, so no clock is read
 * here and elements given the same context agree on the time.
 */
#include "report/systemvariable.h"

#include "report/displayformat.h"

namespace report {

SystemVariable::SystemVariable(const QString &name, Kind kind) : TextElement(name), m_kind(kind) {}

QString SystemVariable::text(const RenderContext &context) const
{
    const RegionalSettings &settings =
        context.settings ? *context.settings : RegionalSettings::current();
    QString format = displayFormat();
    switch (m_kind) {
    case Kind::PageNumber:
        // Returns at once, because a number goes through the numeric formatter; the other kinds
        // only settle a default format and share the call at the end.
        return DisplayFormat::format(context.pageNumber, format, settings);
    case Kind::Date:
        if (format.isEmpty())
            format = settings.shortDateFormat();
        break;
    case Kind::DateTime:
        // Minutes are written "nn" here because "mm" also stands for the month.
        if (format.isEmpty())
            format = settings.shortDateFormat() + QStringLiteral(" hh:nn:ss");
        break;
    case Kind::Time:
        if (format.isEmpty())
            format = QStringLiteral("hh:nn:ss");
        break;
    }
    return DisplayFormat::formatDateTime(context.now, format, settings);
}

} // namespace report
