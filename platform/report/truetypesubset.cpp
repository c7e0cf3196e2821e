#include "truetypesubset_p.h"

#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <cstring>

namespace report {

namespace {

quint16 get16(const QByteArray &data, qsizetype offset)
{
    if (offset < 0 || offset + 2 > data.size())
        return 0;
    return quint16((uchar(data.at(offset)) << 8) | uchar(data.at(offset + 1)));
}

quint32 get32(const QByteArray &data, qsizetype offset)
{
    return (quint32(get16(data, offset)) << 16) | get16(data, offset + 2);
}

void set16(QByteArray &data, qsizetype offset, quint16 value)
{
    data[offset] = char(value >> 8);
    data[offset + 1] = char(value);
}

void set32(QByteArray &data, qsizetype offset, quint32 value)
{
    set16(data, offset, quint16(value >> 16));
    set16(data, offset + 2, quint16(value));
}

// Writes value as count big-endian words from offset on: one word, then
// copies of what is written, doubling each time.
void fillRun(QByteArray &data, qsizetype offset, qsizetype count, quint32 value)
{
    if (count <= 0)
        return;
    char *const run = data.data() + offset;
    const uchar word[4] = {uchar(value >> 24), uchar(value >> 16), uchar(value >> 8), uchar(value)};
    std::memcpy(run, word, 4);
    const qsizetype total = count * 4;
    for (qsizetype done = 4; done < total; done *= 2)
        std::memcpy(run + done, run, size_t(qMin(done, total - done)));
}

void put16(QByteArray &out, quint16 value)
{
    out += char(value >> 8);
    out += char(value);
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value >> 16));
    put16(out, quint16(value));
}

// The sum of a table's big-endian words, the last padded with zeros.
quint32 checksum(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype whole = data.size() / 4 * 4;
    quint32 sum = 0;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += (quint32(p[i]) << 24) | (quint32(p[i + 1]) << 16) | (quint32(p[i + 2]) << 8) |
               quint32(p[i + 3]);
    quint32 last = 0;
    for (qsizetype i = whole; i < whole + 4; ++i)
        last = (last << 8) | (i < data.size() ? p[i] : 0);
    return whole == data.size() ? sum : sum + last;
}

// Where a glyph's outline starts in glyf, from loca.
quint32 glyphOffset(const QByteArray &loca, quint32 glyph, bool longOffsets)
{
    return longOffsets ? get32(loca, qsizetype(glyph) * 4)
                       : quint32(get16(loca, qsizetype(glyph) * 2)) * 2;
}

// The glyphs a composite glyph is made of (none for a simple glyph).
QList<quint32> components(const QByteArray &glyph)
{
    QList<quint32> parts;
    if (glyph.size() < 10 || qint16(get16(glyph, 0)) >= 0)
        return parts;
    constexpr quint16 ArgsAreWords = 0x0001, HaveScale = 0x0008, MoreComponents = 0x0020,
                      HaveXYScale = 0x0040, HaveTwoByTwo = 0x0080;
    qsizetype at = 10;
    for (;;) {
        if (at + 4 > glyph.size())
            break;
        const quint16 flags = get16(glyph, at);
        parts.append(get16(glyph, at + 2));
        at += 4 + ((flags & ArgsAreWords) ? 4 : 2);
        if (flags & HaveScale)
            at += 2;
        else if (flags & HaveXYScale)
            at += 4;
        else if (flags & HaveTwoByTwo)
            at += 8;
        if (!(flags & MoreComponents))
            break;
    }
    return parts;
}

QByteArray writeFontFile(const QList<QPair<QByteArray, QByteArray>> &tables)
{
    const quint16 count = quint16(tables.size());
    quint16 power = 1;
    quint16 log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    qsizetype total = 12 + 16 * qsizetype(count);
    for (const auto &[tag, table] : tables)
        total += (table.size() + 3) & ~3;
    out.reserve(total);
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, quint16(power * 16));
    put16(out, log);
    put16(out, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * count;
    qsizetype headOffset = -1;
    quint32 tablesSum = 0;
    for (const auto &[tag, table] : tables) {
        if (tag == "head")
            headOffset = offset;
        out += tag;
        const quint32 sum = checksum(table);
        tablesSum += sum;
        put32(out, sum);
        put32(out, offset);
        put32(out, quint32(table.size()));
        offset += quint32((table.size() + 3) & ~3);
    }
    // Every table starts on a word and is padded with zeros: the file's sum
    // is the directory's and the tables'.
    const quint32 fileSum = checksum(out) + tablesSum;
    for (const auto &[tag, table] : tables) {
        out += table;
        out.append(int((4 - table.size() % 4) % 4), '\0');
    }
    // The whole file sums to the magic number through head's adjustment.
    if (headOffset >= 0)
        set32(out, headOffset + 8, 0xB1B0AFBAu - fileSum);
    return out;
}

} // namespace

QByteArray TrueTypeSubset::fontFile(const QList<QPair<QByteArray, QByteArray>> &tables)
{
    return writeFontFile(tables);
}

QByteArray TrueTypeSubset::build(const TableSource &tables, const std::set<quint32> &glyphs)
{
    QByteArray head = tables("head");
    const QByteArray maxp = tables("maxp");
    const QByteArray loca = tables("loca");
    const QByteArray glyf = tables("glyf");
    if (head.size() < 54 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty())
        return {};
    const int glyphCount = get16(maxp, 4);
    const bool longOffsets = get16(head, 50) != 0;
    if (loca.size() < qsizetype(glyphCount + 1) * (longOffsets ? 4 : 2))
        return {};
    // Only the glyphs kept are looked up: a large font has tens of
    // thousands.
    auto glyphData = [&](quint32 glyph) {
        const quint32 begin = glyphOffset(loca, glyph, longOffsets);
        const quint32 end = glyphOffset(loca, glyph + 1, longOffsets);
        if (end <= begin || end > quint32(glyf.size()))
            return QByteArray();
        return glyf.mid(begin, end - begin);
    };

    // The glyphs kept: those asked for, glyph 0, and composite parts.
    std::set<quint32> keep;
    QList<quint32> pending{0};
    for (const quint32 glyph : glyphs)
        pending.append(glyph);
    while (!pending.isEmpty()) {
        const quint32 glyph = pending.takeLast();
        if (glyph >= quint32(glyphCount) || !keep.insert(glyph).second)
            continue;
        pending.append(components(glyphData(glyph)));
    }

    // Glyphs past the last one kept are dropped from the end; the numbers
    // of the others stay. The glyphs in between are empty: their loca
    // entries repeat the offset of the next glyph kept, and their metrics
    // are zero. Both are filled a run at a time, as a large font has tens of
    // thousands of glyphs and a document uses a few hundred.
    const int kept = keep.empty() ? 0 : int(*keep.rbegin()) + 1;

    QByteArray newGlyf;
    QByteArray newLoca(qsizetype(kept + 1) * 4, Qt::Uninitialized);
    qsizetype next = 0; // the first loca entry not yet written
    for (const quint32 glyph : keep) {
        fillRun(newLoca, next * 4, qsizetype(glyph) + 1 - next, quint32(newGlyf.size()));
        next = qsizetype(glyph) + 1;
        newGlyf += glyphData(glyph);
        newGlyf.append(int((4 - newGlyf.size() % 4) % 4), '\0');
    }
    fillRun(newLoca, next * 4, qsizetype(kept) + 1 - next, quint32(newGlyf.size()));

    set16(head, 50, 1); // long loca offsets
    set32(head, 8, 0);  // checksum adjustment, set over the whole file

    QByteArray newMaxp = maxp;
    set16(newMaxp, 4, quint16(kept));

    // Metrics of the glyphs left out are zero; the PDF carries the widths.
    QByteArray hmtx = tables("hmtx");
    QByteArray hhea = tables("hhea");
    int metrics = get16(hhea, 34);
    if (hhea.size() >= 36 && metrics > kept) {
        metrics = kept;
        set16(hhea, 34, quint16(metrics));
    }
    hmtx.truncate(qsizetype(metrics) * 4 + qsizetype(kept - metrics) * 2);
    // Where glyph's metrics start: a long entry (width and side bearing)
    // for the first ones, a side bearing alone for the rest.
    auto metricsAt = [metrics](qsizetype glyph) {
        return glyph <= metrics ? glyph * 4 : qsizetype(metrics) * 4 + (glyph - metrics) * 2;
    };
    auto clearMetrics = [&](qsizetype from, qsizetype to) {
        const qsizetype begin = qMin(metricsAt(from), hmtx.size());
        const qsizetype end = qMin(metricsAt(to), hmtx.size());
        if (end > begin)
            std::memset(hmtx.data() + begin, 0, size_t(end - begin));
    };
    qsizetype unkept = 0; // the first glyph whose metrics are not yet settled
    for (const quint32 glyph : keep) {
        clearMetrics(unkept, qsizetype(glyph));
        unkept = qsizetype(glyph) + 1;
    }

    // Glyph names go: version 3 of post has none.
    QByteArray post = tables("post");
    if (post.size() >= 32) {
        post.truncate(32);
        set32(post, 0, 0x00030000);
    }

    QList<QPair<QByteArray, QByteArray>> out;
    for (const char *tag : {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                            "name", "post", "prep"}) {
        QByteArray table;
        const QByteArray name(tag);
        if (name == "glyf")
            table = newGlyf;
        else if (name == "loca")
            table = newLoca;
        else if (name == "head")
            table = head;
        else if (name == "hmtx")
            table = hmtx;
        else if (name == "hhea")
            table = hhea;
        else if (name == "maxp")
            table = newMaxp;
        else if (name == "post")
            table = post;
        else
            table = tables(tag);
        if (!table.isEmpty())
            out.append({name, table});
    }
    return writeFontFile(out);
}

QByteArray TrueTypeSubset::tag(const QByteArray &fontName, const std::set<quint32> &glyphs)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(fontName);
    for (const quint32 glyph : glyphs) {
        QByteArray number;
        put32(number, glyph);
        hash.addData(number);
    }
    const QByteArray digest = hash.result();
    QByteArray letters;
    for (int i = 0; i < 6; ++i)
        letters += char('A' + uchar(digest.at(i)) % 26);
    return letters;
}

} // namespace report
