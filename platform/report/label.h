#pragma once

#include "report/textelement.h"

namespace report {

// Fixed text; events may change it before the band prints.
class Label : public TextElement
{
public:
    using TextElement::TextElement;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

    QString text(const RenderContext &context) const override;

private:
    QString m_caption;
};

} // namespace report
