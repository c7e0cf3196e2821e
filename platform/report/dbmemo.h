#pragma once

#include "report/dbtext.h"

namespace report {

// A field's text over as many lines as it needs, wrapped at words within the
// element's width, keeping its own line breaks and empty lines. With stretch
// on it grows downwards and its band with it.
class DBMemo : public DBText
{
public:
    using DBText::DBText;

    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }

    bool stretches() const override { return m_stretch; }
    double render(const RenderContext &context, QList<PageItem> &out) const override;

private:
    bool m_stretch = true;
};

} // namespace report
