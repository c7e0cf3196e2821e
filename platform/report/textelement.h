#pragma once

#include "report/element.h"
#include "report/numberformat.h"

#include <QVariant>

namespace report {

// An element that prints one line of text. Without a height it takes the
// height of one line of its font.
class TextElement : public Element
{
public:
    using Element::Element;

    // Fits the width to the text, keeping the edge the alignment anchors.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);

    double designedBottom() const override;
    double render(const RenderContext &context, QList<PageItem> &out) const override;

    // The text as it prints in the given context.
    virtual QString text(const RenderContext &context) const = 0;

protected:
    double lineHeight() const;
    // A value in the element's display format, as DisplayFormat::format gives
    // it; numbers go through the format read once.
    QString formatted(const QVariant &value, const RegionalSettings &settings) const;

private:
    bool m_autoSize = false;
    QString m_displayFormat;
    NumberFormat m_numberFormat;
};

} // namespace report
