#include "fonttablecache_p.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QRawFont>
#include <QString>
#include <algorithm>

namespace report {

namespace {

// Room for the tables of a few large fonts (a CJK face's outlines take
// about 20 MB).
constexpr qsizetype CacheBytes = 96 * 1024 * 1024;

struct Cache
{
    QMutex mutex;
    QCache<QString, QByteArray> tables{CacheBytes};
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

} // namespace

QString FontTableCache::faceKey(const QRawFont &font)
{
    return font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') +
           QString::number(int(font.weight())) + QLatin1Char('|') +
           QString::number(int(font.style()));
}

QByteArray FontTableCache::table(const QRawFont &font, const char *tag)
{
    const QString key = faceKey(font) + QLatin1Char('|') + QLatin1String(tag);
    Cache &c = cache();
    {
        QMutexLocker lock(&c.mutex);
        if (const QByteArray *kept = c.tables.object(key))
            return *kept;
    }
    const QByteArray read = font.fontTable(tag);
    QMutexLocker lock(&c.mutex);
    // An empty table costs one, so that a font's missing tables are
    // remembered too; a table larger than the whole cache is not kept.
    c.tables.insert(key, new QByteArray(read), std::max<qsizetype>(read.size(), 1));
    return read;
}

} // namespace report
