/*
 * Searches a band's elements by name, going down into child reports on the way.
 */
#include "report/band.h"

#include "report/report.h"
#include "report/subreport.h"

namespace report {

Band::Band(Type type, QObject *parent) : QObject(parent), m_type(type) {}

Band::~Band() = default;

// Searches in the order of adding, so a match inside an earlier child report wins over a later
// element of this band.
Element *Band::findElement(const QString &name) const
{
    for (const auto &element : m_elements) {
        if (element->name() == name)
            return element.get();
        if (const auto *sub = dynamic_cast<const SubReport *>(element.get())) {
            if (Element *found = sub->report()->findElement(name))
                return found;
        }
    }
    return nullptr;
}

} // namespace report
