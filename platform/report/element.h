#pragma once

#include "report/pageitem.h"
#include "report/rendercontext.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <memory>

namespace report {

class CharacterWidths;

// Something printed inside a band. Positions are millimetres from the band's
// top left corner.
class Element
{
public:
    explicit Element(const QString &name = {});
    virtual ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setGeometry(double left, double top, double width, double height = 0);
    void setLeft(double left) { m_left = left; }
    void setTop(double top) { m_top = top; }
    void setWidth(double width) { m_width = width; }
    void setHeight(double height) { m_height = height; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Arial 10 in black unless set. Equal fonts of all elements share one
    // copy, so that telling two of them apart costs next to nothing.
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);
    void setFont(double pointSize, bool bold = false, bool italic = false);
    // The height of one line of the font, in millimetres.
    double fontLineHeight() const;
    // True only when `text` in the element's font surely is no wider than
    // `width`, told without measuring the text.
    bool surelyFits(const QString &text, double width) const;
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // Stretching elements grow with their content and make a band taller.
    virtual bool stretches() const { return false; }
    // The bottom edge as designed, used to tell how much a band grows.
    virtual double designedBottom() const;
    // Appends what the element prints and returns its bottom edge as printed.
    virtual double render(const RenderContext &context, QList<PageItem> &out) const = 0;

private:
    QString m_name;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_visible = true;
    QFont m_font;
    // Measured when first asked; an element is laid out by one run at a time.
    mutable double m_fontLineHeight = -1;
    mutable std::shared_ptr<const CharacterWidths> m_characterWidths;
    QColor m_color = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace report
