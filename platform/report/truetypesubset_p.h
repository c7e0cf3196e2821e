#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <functional>
#include <set>

namespace report {

// A TrueType font program cut down to the glyphs a document uses. Glyph
// numbers stay as they are: the outlines of the glyphs kept (with glyph 0 and
// the parts of composite glyphs) are copied, every other glyph is left empty,
// so texts already written with the glyph numbers need no change. The
// character map, kerning and other layout tables are left out (a PDF reaches
// the glyphs by number); the hinting programs stay, as the kept outlines call
// into them.
class TrueTypeSubset
{
public:
    // The font's tables by tag ("glyf", "head", ...), empty when absent.
    using TableSource = std::function<QByteArray(const char *tag)>;

    // Empty when the font has no TrueType outlines (glyf, loca, head, maxp).
    static QByteArray build(const TableSource &tables, const std::set<quint32> &glyphs);

    // A font file made of the given tables (tag, data), in that order, with
    // its table directory, checksums and head's checksum adjustment.
    static QByteArray fontFile(const QList<QPair<QByteArray, QByteArray>> &tables);

    // The six capital letters that mark a subset's font name ("ABCDEF+Name"),
    // drawn from the font's name and the glyphs kept.
    static QByteArray tag(const QByteArray &fontName, const std::set<quint32> &glyphs);
};

} // namespace report
