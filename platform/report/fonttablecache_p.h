#pragma once

#include <QByteArray>
#include <QString>

class QRawFont;

namespace report {

// The tables of the fonts documents embed, kept for the process. A font's
// tables are read from its file on every request, and the outline table of a
// large font runs to megabytes: a process that writes many documents with the
// same fonts reads each table once. Shared by every thread; bounded in size,
// the tables used least recently go first.
class FontTableCache
{
public:
    // The font's table of this tag ("glyf", "head", ...), empty when absent.
    static QByteArray table(const QRawFont &font, const char *tag);

    // The name that tells one face from another (family, style, weight,
    // slant); the same at every size.
    static QString faceKey(const QRawFont &font);
};

} // namespace report
