#pragma once

#include "report/textelement.h"

namespace report {

// The date or time the page is generated, or the page number. Without a
// display format dates show in the regional short date format.
class SystemVariable : public TextElement
{
public:
    enum class Kind
    {
        Date,
        DateTime,
        Time,
        PageNumber
    };

    explicit SystemVariable(const QString &name = {}, Kind kind = Kind::Date);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }

    QString text(const RenderContext &context) const override;

private:
    Kind m_kind;
};

} // namespace report
