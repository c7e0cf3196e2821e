#pragma once

#include "report/element.h"

#include <QObject>
#include <memory>
#include <vector>

namespace report {

class Band : public QObject
{
    Q_OBJECT
public:
    enum class Type
    {
        Title,
        PageHeader,
        ColumnHeader,
        GroupHeader,
        Detail,
        GroupFooter,
        ColumnFooter,
        Summary,
        PageFooter
    };
    // Static bands print at their height, or taller when a stretching element
    // or a child report needs it; other elements may reach beyond them. Dynamic bands follow their
    // content: they grow and shrink with their stretching elements and child reports, keeping the
    // space designed below the lowest element, and take no space when nothing in them prints.
    enum class PrintHeight
    {
        Static,
        Dynamic
    };

    explicit Band(Type type, QObject *parent = nullptr);
    ~Band() override;

    Type type() const { return m_type; }
    double height() const { return m_height; } // millimetres
    void setHeight(double height) { m_height = height; }
    PrintHeight printHeight() const { return m_printHeight; }
    void setPrintHeight(PrintHeight printHeight) { m_printHeight = printHeight; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Creates an element in the band and returns it; the band owns it.
    template <typename T, typename... Args> T *add(const QString &name, Args &&...args)
    {
        auto element = std::make_unique<T>(name, std::forward<Args>(args)...);
        T *raw = element.get();
        m_elements.push_back(std::move(element));
        return raw;
    }

    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    // An element of this band, or of a child report in it, by name.
    Element *findElement(const QString &name) const;

Q_SIGNALS:
    // Each time the band is about to print, before its content is read.
    void beforePrint();

private:
    Type m_type;
    double m_height = 0;
    PrintHeight m_printHeight = PrintHeight::Static;
    bool m_visible = true;
    std::vector<std::unique_ptr<Element>> m_elements;
};

} // namespace report
