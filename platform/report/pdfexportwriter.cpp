#include "pdfexportwriter_p.h"

#include "base/atomicfile.h"

#include "fonttablecache_p.h"
#include "report/page.h"
#include "report/reporterror.h"
#include "truetypesubset_p.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace report {

namespace {

constexpr int Resolution = 1200; // dots per inch texts are laid out at
constexpr double PointsPerDot = 72.0 / Resolution;
constexpr double MillimetresPerPoint = 25.4 / 72.0;

// A number given in thousandths, written with up to three decimals and
// without trailing zeros. Page contents hold millions of them: written digit
// by digit into the output.
char *thousandths(char *out, qint64 scaled)
{
    char buffer[32];
    char *end = buffer + sizeof buffer;
    char *p = end;
    const bool negative = scaled < 0;
    if (negative)
        scaled = -scaled;
    int fraction = int(scaled % 1000);
    qint64 whole = scaled / 1000;
    if (fraction != 0) {
        int digits = 3;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative && (p[0] != '0' || p + 1 != end))
        *--p = '-';
    const size_t length = size_t(end - p);
    std::memcpy(out, p, length);
    return out + length;
}

void thousandths(QByteArray &out, qint64 scaled)
{
    char buffer[32];
    out.append(buffer, thousandths(buffer, scaled) - buffer);
}

qint64 toThousandths(double value)
{
    return std::llround(value * 1000);
}

// A number rounded to three decimals.
void number(QByteArray &out, double value)
{
    thousandths(out, toThousandths(value));
}

QByteArray numbers(std::initializer_list<double> values)
{
    QByteArray out;
    for (const double value : values) {
        if (!out.isEmpty())
            out += ' ';
        number(out, value);
    }
    return out;
}

QByteArray colour(const QColor &color, const char *op)
{
    const QColor rgb = color.toRgb();
    return numbers({rgb.redF(), rgb.greenF(), rgb.blueF()}) + ' ' + op + '\n';
}

char *hex4(char *out, uint value)
{
    static const char digits[] = "0123456789ABCDEF";
    out[0] = digits[(value >> 12) & 15];
    out[1] = digits[(value >> 8) & 15];
    out[2] = digits[(value >> 4) & 15];
    out[3] = digits[value & 15];
    return out + 4;
}

void hex4(QByteArray &out, uint value)
{
    char buffer[4];
    out.append(buffer, hex4(buffer, value) - buffer);
}

QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        hex4(out, c.unicode());
    return out + '>';
}

QByteArray pdfName(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            out += char(c.unicode());
    }
    return out.isEmpty() ? QByteArray("Font") : out;
}

quint16 bigEndian16(const QByteArray &data, int offset)
{
    return quint16((uchar(data.at(offset)) << 8) | uchar(data.at(offset + 1)));
}

// The whole font file rebuilt from its tables, as a TrueType font program:
// for fonts that cannot be cut down to a subset.
QByteArray fontProgram(const QRawFont &font)
{
    static const char *const tags[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                       "hmtx", "loca", "maxp", "name", "post", "prep"};
    QList<QPair<QByteArray, QByteArray>> tables;
    for (const char *tag : tags) {
        const QByteArray table = FontTableCache::table(font, tag);
        if (!table.isEmpty())
            tables.append({QByteArray(tag), table});
    }
    return TrueTypeSubset::fontFile(tables);
}

// The failure of a write through the file: the atomic file's message, with
// the reason the system gave.
ReportError cannotWrite(const std::optional<base::AtomicFile> &out, const QFile &file)
{
    if (!out)
        return ReportError(file.errorString());
    const base::Error error = out->failure(file.errorString(), QStringLiteral("write"));
    return ReportError(error.message(), error.detail());
}

// The zlib level of the streams. Page contents are long and repetitive: the
// fastest level packs them nearly as well as the higher ones, which cost
// several times the time.
constexpr int CompressionLevel = 1;

} // namespace

PdfExportWriter::PdfExportWriter(const QString &fileName, const QString &title,
                                 const QSizeF &pagePoints)
    : m_out(std::in_place, fileName), m_title(title), m_pagePoints(pagePoints),
      m_device(1, 1, QImage::Format_ARGB32)
{
    const int dotsPerMetre = qRound(Resolution / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
    m_plain = std::make_unique<PlainTextLayout>(&m_device);
    // The file is written beside the target and takes its place only when
    // complete (finish()); a writer that goes unfinished leaves the target
    // as it was.
    try {
        m_out->open();
    } catch (const base::Error &e) {
        throw ReportError(e.message(), e.detail());
    }
    if (!m_file.open(m_out->handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw cannotWrite(m_out, m_file);
    m_offsets.assign(4, 0); // 1 catalogue, 2 page tree, 3 document information
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfExportWriter::PdfExportWriter(QByteArray *buffer, const QString &title, const QSizeF &pagePoints)
    : m_buffer(buffer), m_title(title), m_pagePoints(pagePoints),
      m_device(1, 1, QImage::Format_ARGB32)
{
    const int dotsPerMetre = qRound(Resolution / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
    m_plain = std::make_unique<PlainTextLayout>(&m_device);
    m_offsets.assign(4, 0); // 1 catalogue, 2 page tree, 3 document information
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfExportWriter::~PdfExportWriter() = default;

void PdfExportWriter::EndDeflate::operator()(z_stream_s *stream) const
{
    deflateEnd(stream);
    delete stream;
}

QByteArray PdfExportWriter::compressed(const QByteArray &data)
{
    // One compressor for the whole file, reset for each stream: setting one
    // up for every page cost as much as compressing the page.
    if (!m_deflate) {
        auto stream = std::make_unique<z_stream>();
        if (deflateInit(stream.get(), CompressionLevel) != Z_OK)
            throw cannotWrite(m_out, m_file);
        m_deflate.reset(stream.release());
    } else {
        deflateReset(m_deflate.get());
    }
    z_stream &stream = *m_deflate;
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        throw cannotWrite(m_out, m_file);
    packed.truncate(packed.size() - qsizetype(stream.avail_out));
    return packed;
}

void PdfExportWriter::write(const QByteArray &bytes)
{
    if (m_buffer)
        m_buffer->append(bytes);
    else if (m_file.write(bytes) != bytes.size())
        throw cannotWrite(m_out, m_file);
    m_offset += bytes.size();
}

int PdfExportWriter::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void PdfExportWriter::beginObject(int id)
{
    m_offsets[size_t(id)] = m_offset;
    write(QByteArray::number(id) + " 0 obj\n");
}

void PdfExportWriter::writeStream(int id, const QByteArray &data, const QByteArray &extraKeys)
{
    const QByteArray packed = compressed(data);
    beginObject(id);
    write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + extraKeys +
          " >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

PdfExportWriter::Font &PdfExportWriter::fontFor(const QRawFont &rawFont, double size)
{
    if (m_lastRawFont == &rawFont && m_lastFont->size == size)
        return *m_lastFont;
    const QString faceKey = FontTableCache::faceKey(rawFont);
    const QString key = faceKey + QLatin1Char('|') + QString::number(size, 'g', 17);
    Font *font = m_fontsByName.value(key);
    if (!font) {
        Face *face = m_facesByName.value(faceKey);
        if (!face) {
            auto made = std::make_unique<Face>();
            QString style = rawFont.styleName();
            style.remove(QLatin1Char(' '));
            made->baseName = pdfName(rawFont.familyName());
            if (!style.isEmpty() &&
                style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0)
                made->baseName += '-' + pdfName(style);
            made->rawFont = rawFont;
            face = made.get();
            m_faces.push_back(std::move(made));
            m_facesByName.insert(faceKey, face);
        }
        auto made = std::make_unique<Font>();
        made->id = newObject();
        made->resource = "F" + QByteArray::number(m_fonts.size() + 1);
        made->face = face;
        made->rawFont = rawFont;
        made->size = size;
        font = made.get();
        m_fonts.push_back(std::move(made));
        m_fontsByName.insert(key, font);
    }
    m_lastRawFont = &rawFont;
    m_lastFont = font;
    return *font;
}

QString PdfExportWriter::shownText(const QString &text)
{
    QString shown;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (shown.isNull() && (code & 0xFFFE) != 0xFFFE) {
                ++i;
                continue;
            }
            if (shown.isNull())
                shown = text.left(i);
            if ((code & 0xFFFE) == 0xFFFE)
                shown += QChar::ReplacementCharacter;
            else
                shown += text.mid(i, 2);
            ++i;
            continue;
        }
        const QChar::Category category = c.category();
        const bool replaced = c.isSurrogate() || category == QChar::Other_Control ||
                              category == QChar::Separator_Line ||
                              category == QChar::Separator_Paragraph || c.unicode() == 0xFFFE ||
                              c.unicode() == 0xFFFF;
        if (replaced && shown.isNull())
            shown = text.left(i);
        if (!shown.isNull())
            shown += replaced ? QChar(QChar::ReplacementCharacter) : c;
    }
    return shown.isNull() ? text : shown;
}

void PdfExportWriter::glyphs(QByteArray &out, Font &font, double size, double x, double y,
                             const quint32 *glyphIndexes, const QPointF *positions, qsizetype count,
                             const QString &text, bool plain)
{
    if (m_currentFont != &font || m_currentSize != size) {
        out += '/' + font.resource + ' ';
        number(out, size);
        out += " Tf\n";
        m_currentFont = &font;
        m_currentSize = size;
        if (!font.onPage) {
            font.onPage = true;
            m_pageFonts.push_back(&font);
        }
    }
    // The start of the text, as a move from the start of the last one: the
    // moves repeat from line to line and pack well.
    const qint64 startX = toThousandths(x + positions[0].x() * PointsPerDot);
    const qint64 startY = toThousandths(y - positions[0].y() * PointsPerDot);
    // The whole text is written into a buffer and appended at once: the move,
    // then a plain string, or an array when a glyph must be moved from where
    // the advance of the one before puts it (kerning). The buffer has room
    // for the move, a shift and a glyph per glyph, and the end.
    m_glyphText.resize(size_t(count) * 36 + 96);
    char *p = m_glyphText.data();
    p = thousandths(p, startX - m_lineX);
    *p++ = ' ';
    p = thousandths(p, startY - m_lineY);
    std::memcpy(p, " Td ", 4);
    p += 4;
    m_lineX = startX;
    m_lineY = startY;
    char *const first = p; // room for a '[' in front of the string
    ++p;
    bool array = false;
    *p++ = '<';
    double pen = positions[0].x() * PointsPerDot;
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 glyph = glyphIndexes[i];
        if (glyph >= font.advances.size())
            font.advances.resize(size_t(glyph) + 1, -1);
        qint32 &advance = font.advances[glyph];
        if (advance < 0) {
            // First time of this glyph at this size: its width, as the
            // layout advances it (the font's pixel size is rounded, the size
            // on the page is not).
            const QList<QPointF> advances =
                font.rawFont.advancesForGlyphIndexes(QList<quint32>{glyph});
            advance =
                advances.isEmpty()
                    ? 0
                    : qint32(std::lround(advances.first().x() * PointsPerDot / size * 1000000));
            font.widths.emplace(glyph, advance);
            Face &face = *font.face;
            // The missing glyph stands for no character in particular.
            if (face.glyphs.insert(glyph).second && glyph != 0) {
                // One character per glyph for plain texts; for a shaped text
                // (whose glyphs may be reordered, joined or split) the
                // character of the text that the font maps to the glyph.
                if (plain) {
                    face.texts.emplace(glyph, QString(text.at(i)));
                } else {
                    const QList<quint32> &nominal = nominalGlyphs(face, text);
                    qsizetype k = 0;
                    for (const quint32 mapped : nominal) {
                        if (k >= text.size())
                            break;
                        const bool pair = text.at(k).isHighSurrogate() && k + 1 < text.size() &&
                                          text.at(k + 1).isLowSurrogate();
                        const qsizetype length = pair ? 2 : 1;
                        if (mapped == glyph) {
                            face.texts.emplace(glyph, text.mid(k, length));
                            break;
                        }
                        k += length;
                    }
                }
            }
        }
        const double at = positions[i].x() * PointsPerDot;
        const double shift = (pen - at) * 1000 / size;
        if (i > 0 && std::abs(shift) >= 0.05) {
            array = true;
            *p++ = '>';
            *p++ = ' ';
            p = thousandths(p, toThousandths(shift));
            *p++ = ' ';
            *p++ = '<';
        }
        p = hex4(p, glyph);
        pen = at + advance * size / 1000000;
    }
    const char *begin = m_glyphText.data();
    if (array) {
        *first = '[';
        std::memcpy(p, "> ] TJ\n", 7);
        p += 7;
    } else {
        // The move is shifted up over the unused room.
        std::memmove(m_glyphText.data() + 1, begin, size_t(first - begin));
        begin = m_glyphText.data() + 1;
        std::memcpy(p, "> Tj\n", 5);
        p += 5;
    }
    out.append(begin, p - begin);
}

const QList<quint32> &PdfExportWriter::nominalGlyphs(const Face &face, const QString &text)
{
    // Asked for each glyph a text's face shows first: the map is read once
    // per text and face.
    if (m_nominalFace != &face || m_nominalText != text) {
        m_nominalFace = &face;
        m_nominalText = text;
        m_nominalGlyphs = face.rawFont.glyphIndexesForString(text);
    }
    return m_nominalGlyphs;
}

void PdfExportWriter::text(QByteArray &out, const TextRun &run, double sx, double sy)
{
    if (run.text.isEmpty())
        return;
    // As PagePainter sizes fonts: as tall on the page as on paper. Texts of
    // one font come in runs: the sized font is made once per run.
    if (!m_runFontSet || !(run.font == m_runFont) || sy != m_runScale) {
        m_runFont = run.font;
        m_runScale = sy;
        m_sizedFont = run.font;
        m_sizedFont.setPointSizeF(run.font.pointSizeF() * MillimetresPerPoint * sy);
        m_sizedFont.setHintingPreference(QFont::PreferNoHinting);
        m_runFontSet = true;
        m_shapedForFont = nullptr;
    }
    const QFont &font = m_sizedFont;
    const double size = font.pointSizeF();
    const double left = run.rect.left() * sx;
    const double right = run.rect.right() * sx;
    const double top = m_pagePoints.height() - run.rect.top() * sy;
    auto place = [&](double width) {
        if (run.alignment & Qt::AlignRight)
            return right - width;
        if (run.alignment & Qt::AlignHCenter)
            return left + (right - left - width) / 2;
        return left;
    };

    if (m_fill.isEmpty() || run.color != m_fillColor) {
        const QByteArray fill = colour(run.color, "rg");
        if (fill != m_fill) {
            out += fill;
            m_fill = fill;
        }
        m_fillColor = run.color;
    }

    if (PlainTextLayout::isPlain(run.text) && m_plain->layout(font, run.text, m_line)) {
        Font &pdfFont = fontFor(*m_line.rawFont, size);
        const double x = place(m_line.width * PointsPerDot);
        glyphs(out, pdfFont, size, x, top - m_line.ascent * PointsPerDot, m_line.glyphs.constData(),
               m_line.positions.constData(), m_line.glyphs.size(), run.text, true);
        return;
    }

    const QString shown = shownText(run.text);
    const Shaped &shaped = shape(shown);
    const double x = place(shaped.width * PointsPerDot);
    const qsizetype start = out.size();
    QString mapped;        // what the glyphs give back through the fonts' maps
    bool unmapped = false; // a glyph that gives back nothing
    for (qsizetype i = 0; i < shaped.runs.size(); ++i) {
        const QGlyphRun &glyphRun = shaped.runs.at(i);
        const QList<quint32> indexes = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        if (indexes.isEmpty())
            continue;
        Font &font = *shaped.fonts.at(i);
        glyphs(out, font, size, x, top, indexes.constData(), positions.constData(), indexes.size(),
               shown, false);
        for (const quint32 glyph : indexes) {
            const auto character = font.face->texts.find(glyph);
            if (character != font.face->texts.end())
                mapped += character->second;
            else
                unmapped = true;
        }
    }
    if (unmapped || mapped != shown) {
        // The glyphs do not read back as the text (a glyph of no character
        // of it, such as the dotted circle the shaper puts under a mark that
        // has no letter, reads back as nothing or as a character of its
        // own): the text goes beside them.
        out.insert(start, "/Span << /ActualText " + textString(shown) + " >> BDC\n");
        out += "EMC\n";
    }
}

const PdfExportWriter::Shaped &PdfExportWriter::shape(const QString &text)
{
    // Page headers and footers repeat their texts on every page: each text is
    // shaped once per font while it keeps coming.
    if (!m_shapedForFont)
        m_shapedForFont = &m_shaped[m_sizedFont.key()];
    ShapedTexts &cache = *m_shapedForFont;
    const auto recent = cache.recent.constFind(text);
    if (recent != cache.recent.constEnd())
        return *recent;
    const auto older = cache.older.constFind(text);
    const Shaped shaped = older != cache.older.constEnd() ? *older : layOut(text);
    if (cache.recent.size() >= ShapedKept) {
        cache.older = std::move(cache.recent);
        cache.recent = {};
    }
    return *cache.recent.insert(text, shaped);
}

PdfExportWriter::Shaped PdfExportWriter::layOut(const QString &text)
{
    Shaped shaped;
    QTextLayout layout(text, QFont(m_sizedFont, &m_device), &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e7);
        layout.endLayout();
        shaped.width = line.naturalTextWidth();
        shaped.runs = layout.glyphRuns();
        for (QGlyphRun &glyphRun : shaped.runs) {
            const QRawFont &runFont = glyphRun.rawFont();
            if (!runFont.isValid() || runFont.fontTable("head").isEmpty()) {
                // No font of the system has the script: the layout drew its
                // glyphs as boxes of a font that is no file (and has no
                // name). Each shows as the missing-glyph box of the text's
                // own font.
                glyphRun.setRawFont(QRawFont::fromFont(QFont(m_sizedFont, &m_device)));
                glyphRun.setGlyphIndexes(QList<quint32>(glyphRun.glyphIndexes().size(), 0));
            }
            m_lastRawFont = nullptr; // the run's font is a temporary
            shaped.fonts.append(&fontFor(glyphRun.rawFont(), m_sizedFont.pointSizeF()));
            m_lastRawFont = nullptr;
        }
    } else {
        layout.endLayout();
    }
    return shaped;
}

void PdfExportWriter::addPage(const Page &page)
{
    const QSizeF paper = page.paperSize();
    const double sx = paper.isEmpty() ? 1 : m_pagePoints.width() / paper.width();
    const double sy = paper.isEmpty() ? 1 : m_pagePoints.height() / paper.height();
    const double height = m_pagePoints.height();
    QByteArray content = "0 J\n";
    m_currentFont = nullptr;
    m_currentSize = 0;
    m_fill.clear();
    m_stroke.clear();
    m_lineWidth = -1;
    bool inText = false;
    auto stroke = [&](double weight, const QColor &color) {
        if (inText) {
            content += "ET\n";
            inText = false;
        }
        const double width = std::max(weight * MillimetresPerPoint * sy, 0.0);
        if (width != m_lineWidth) {
            number(content, width);
            content += " w\n";
            m_lineWidth = width;
        }
        if (m_stroke.isEmpty() || color != m_strokeColor) {
            const QByteArray pen = colour(color, "RG");
            if (pen != m_stroke) {
                content += pen;
                m_stroke = pen;
            }
            m_strokeColor = color;
        }
    };
    for (int i = 0; i < page.itemCount(); ++i) {
        const PageItem item = page.item(i);
        if (const auto *run = std::get_if<TextRun>(&item)) {
            if (!inText) {
                // The text matrix starts again; the font and size go on.
                content += "BT\n";
                inText = true;
                m_lineX = 0;
                m_lineY = 0;
            }
            text(content, *run, sx, sy);
        } else if (const auto *line = std::get_if<PageLine>(&item)) {
            stroke(line->weight, line->color);
            number(content, line->line.x1() * sx);
            content += ' ';
            number(content, height - line->line.y1() * sy);
            content += " m ";
            number(content, line->line.x2() * sx);
            content += ' ';
            number(content, height - line->line.y2() * sy);
            content += " l S\n";
        } else {
            const auto &box = std::get<PageRect>(item);
            stroke(box.weight, box.color);
            const QByteArray path = numbers({box.rect.left() * sx, height - box.rect.bottom() * sy,
                                             box.rect.width() * sx, box.rect.height() * sy}) +
                                    " re ";
            if (box.fill.isValid()) {
                const QByteArray fill = colour(box.fill, "rg");
                if (fill != m_fill) {
                    content += fill;
                    m_fill = fill;
                }
                m_fillColor = box.fill;
                content += "2 j " + path + "B\n";
            } else {
                content += "2 j " + path + "S\n";
            }
        }
    }
    if (inText)
        content += "ET\n";

    const int contentId = newObject();
    writeStream(contentId, content);
    const int pageId = newObject();
    // The fonts this page uses, in the order they were first met.
    std::sort(m_pageFonts.begin(), m_pageFonts.end(),
              [](const Font *a, const Font *b) { return a->id < b->id; });
    QByteArray fonts;
    for (Font *font : m_pageFonts) {
        fonts += " /" + font->resource + ' ' + QByteArray::number(font->id) + " 0 R";
        font->onPage = false;
    }
    m_pageFonts.clear();
    beginObject(pageId);
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
          numbers({m_pagePoints.width(), m_pagePoints.height()}) + "] /Resources << /Font <<" +
          fonts + " >> >> /Contents " + QByteArray::number(contentId) + " 0 R >>\nendobj\n");
    m_pages.append(pageId);
}

void PdfExportWriter::writeFace(Face &face)
{
    const QRawFont &raw = face.rawFont;
    // Only the glyphs the pages show are embedded, under a name marked as a
    // subset.
    QByteArray program = TrueTypeSubset::build(
        [&raw](const char *tag) { return FontTableCache::table(raw, tag); }, face.glyphs);
    face.name = face.baseName;
    if (program.isEmpty())
        program = fontProgram(raw);
    else
        face.name = TrueTypeSubset::tag(face.baseName, face.glyphs) + '+' + face.baseName;
    const double em = raw.unitsPerEm();
    const double perPixel = 1000.0 / raw.pixelSize();
    const QByteArray head = FontTableCache::table(raw, "head");
    QByteArray box = "0 0 1000 1000";
    if (head.size() >= 44) {
        auto unit = [&](int offset) { return qint16(bigEndian16(head, offset)) * 1000.0 / em; };
        box = numbers({unit(36), unit(38), unit(40), unit(42)});
    }
    face.descriptor = newObject();
    const int file = newObject();

    const bool italic = raw.style() != QFont::StyleNormal;
    beginObject(face.descriptor);
    write("<< /Type /FontDescriptor /FontName /" + face.name + " /Flags " +
          QByteArray(italic ? "96" : "32") + " /FontBBox [" + box + "] /ItalicAngle " +
          QByteArray(italic ? "-12" : "0") + " /Ascent " +
          QByteArray::number(std::lround(raw.ascent() * perPixel)) + " /Descent " +
          QByteArray::number(-std::lround(raw.descent() * perPixel)) + " /CapHeight " +
          QByteArray::number(std::lround(raw.capHeight() * perPixel)) + " /StemV 80 /FontFile2 " +
          QByteArray::number(file) + " 0 R >>\nendobj\n");

    writeStream(file, program, " /Length1 " + QByteArray::number(program.size()));
}

void PdfExportWriter::writeFont(const Font &font)
{
    const Face &face = *font.face;
    const int cidFont = newObject();
    const int toUnicode = newObject();

    beginObject(font.id);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + face.name +
          " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont) +
          " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n");

    QByteArray widths;
    for (const auto &[glyph, width] : font.widths) {
        widths += QByteArray::number(glyph) + " [";
        number(widths, width / 1000.0);
        widths += "] ";
    }
    beginObject(cidFont);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>" +
          " /FontDescriptor " + QByteArray::number(face.descriptor) +
          " 0 R /CIDToGIDMap /Identity /DW 1000 /W [" + widths + "] >>\nendobj\n");

    // The characters of the glyphs this size shows.
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<QByteArray> entries;
    for (const auto &[glyph, width] : font.widths) {
        const auto text = face.texts.find(glyph);
        if (text == face.texts.end())
            continue;
        QByteArray entry = "<";
        hex4(entry, glyph);
        entry += "> <";
        for (const QChar c : text->second)
            hex4(entry, c.unicode());
        entries.append(entry + ">\n");
    }
    for (qsizetype first = 0; first < entries.size(); first += 100) {
        const qsizetype count = std::min<qsizetype>(100, entries.size() - first);
        cmap += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = first; i < first + count; ++i)
            cmap += entries.at(i);
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(toUnicode, cmap);
}

void PdfExportWriter::finish()
{
    for (const auto &face : m_faces)
        writeFace(*face);
    for (const auto &font : m_fonts)
        writeFont(*font);
    beginObject(2);
    QByteArray kids;
    for (const int page : std::as_const(m_pages))
        kids += QByteArray::number(page) + " 0 R ";
    write("<< /Type /Pages /Count " + QByteArray::number(m_pages.size()) + " /Kids [" + kids +
          "] >>\nendobj\n");
    beginObject(1);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    beginObject(3);
    write("<< /Title " + textString(m_title) + " /Creator " + textString(m_title) +
          " >>\nendobj\n");
    const qint64 xref = m_offset;
    QByteArray table =
        "xref\n0 " + QByteArray::number(m_offsets.size()) + "\n0000000000 65535 f \n";
    for (size_t id = 1; id < m_offsets.size(); ++id)
        table += QByteArray::number(m_offsets[id]).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(m_offsets.size()) +
          " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    if (m_buffer)
        return;
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        throw cannotWrite(m_out, m_file);
    m_file.close();
    try {
        m_out->commit();
    } catch (const base::Error &e) {
        throw ReportError(e.message(), e.detail());
    }
}

} // namespace report
