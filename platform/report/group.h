#pragma once

#include "report/band.h"

#include <QString>
#include <memory>

namespace report {

// Rows with the same value of the break field, in a run of adjacent rows, with
// a header before them and a footer after them.
class Group
{
public:
    explicit Group(const QString &name = {}, const QString &breakField = {});

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString breakField() const { return m_breakField; }
    void setBreakField(const QString &field) { m_breakField = field; }

    // A group that would be split over two pages starts on the next page; one
    // taller than a page still prints, from the top of a page.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool keep) { m_keepTogether = keep; }

    Band *header() const { return m_header.get(); }
    Band *footer() const { return m_footer.get(); }

private:
    QString m_name;
    QString m_breakField;
    bool m_keepTogether = false;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
};

} // namespace report
