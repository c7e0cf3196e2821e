#include "pdfexport_p.h"

#include "report/page.h"
#include "report/reporterror.h"
#include "truetypesubset_p.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>

namespace report {

namespace {

constexpr int Resolution = 1200; // dots per inch texts are laid out at
constexpr double PointsPerDot = 72.0 / Resolution;
constexpr double MillimetresPerPoint = 25.4 / 72.0;

// A number with up to three decimals, without trailing zeros. Page contents
// hold millions of them: written digit by digit into the output.
void number(QByteArray &out, double value)
{
    qint64 scaled = std::llround(value * 1000);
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
    out.append(p, end - p);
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

void hex4(QByteArray &out, uint value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 12) & 15];
    out += digits[(value >> 8) & 15];
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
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
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty())
            tables.append({QByteArray(tag), table});
    }
    return TrueTypeSubset::fontFile(tables);
}

QByteArray compressed(const QByteArray &data)
{
    // qCompress puts the length in front of the zlib stream; PDF wants the
    // stream alone. The fastest level: page contents are long and repetitive,
    // and the higher levels cost far more time than they save room.
    return qCompress(data, 1).mid(4);
}

} // namespace

PdfExport::PdfExport(const QString &fileName, const QString &title, const QSizeF &pagePoints)
    : m_file(fileName), m_title(title), m_pagePoints(pagePoints),
      m_device(1, 1, QImage::Format_ARGB32)
{
    const int dotsPerMetre = qRound(Resolution / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
    m_plain = std::make_unique<PlainTextLayout>(&m_device);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    m_offsets.assign(4, 0); // 1 catalogue, 2 page tree, 3 document information
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfExport::~PdfExport() = default;

void PdfExport::write(const QByteArray &bytes)
{
    m_file.write(bytes);
    m_offset += bytes.size();
}

int PdfExport::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void PdfExport::beginObject(int id)
{
    m_offsets[size_t(id)] = m_offset;
    write(QByteArray::number(id) + " 0 obj\n");
}

void PdfExport::writeStream(int id, const QByteArray &data, const QByteArray &extraKeys)
{
    const QByteArray packed = compressed(data);
    beginObject(id);
    write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + extraKeys +
          " >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

PdfExport::Font &PdfExport::fontFor(const QRawFont &rawFont)
{
    if (m_lastRawFont == &rawFont)
        return *m_lastFont;
    const QString key = rawFont.familyName() + QLatin1Char('|') + rawFont.styleName() +
                        QLatin1Char('|') + QString::number(int(rawFont.weight())) +
                        QLatin1Char('|') + QString::number(int(rawFont.style()));
    Font *font = m_fontsByName.value(key);
    if (!font) {
        auto made = std::make_unique<Font>();
        made->id = newObject();
        made->resource = "F" + QByteArray::number(m_fonts.size() + 1);
        QString style = rawFont.styleName();
        style.remove(QLatin1Char(' '));
        made->baseName = pdfName(rawFont.familyName());
        if (!style.isEmpty() && style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0)
            made->baseName += '-' + pdfName(style);
        made->rawFont = rawFont;
        font = made.get();
        m_fonts.push_back(std::move(made));
        m_fontsByName.insert(key, font);
    }
    m_lastRawFont = &rawFont;
    m_lastFont = font;
    return *font;
}

void PdfExport::glyphs(QByteArray &out, Font &font, double size, double x, double y,
                       const quint32 *glyphIndexes, const QPointF *positions, qsizetype count,
                       const QString &text)
{
    if (m_currentFont != &font || m_currentSize != size) {
        out += '/' + font.resource + ' ';
        number(out, size);
        out += " Tf\n";
        m_currentFont = &font;
        m_currentSize = size;
    }
    const double pixelSize = font.rawFont.pixelSize();
    out += "1 0 0 1 ";
    number(out, x + positions[0].x() * PointsPerDot);
    out += ' ';
    number(out, y - positions[0].y() * PointsPerDot);
    out += " Tm [<";
    double pen = positions[0].x() * PointsPerDot;
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 glyph = glyphIndexes[i];
        if (glyph >= font.advances.size())
            font.advances.resize(size_t(glyph) + 1, -1);
        int &advance = font.advances[glyph];
        if (advance < 0) {
            // First time of this glyph: its width and the characters it shows.
            const QList<QPointF> advances = font.rawFont.advancesForGlyphIndexes(
                QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
            advance =
                advances.isEmpty() ? 0 : int(std::lround(advances.first().x() / pixelSize * 1000));
            font.widths.emplace(glyph, advance);
            // One character per glyph for plain texts; the characters of a
            // shaped text that map to the glyph otherwise.
            if (count == text.size()) {
                font.texts.emplace(glyph, QString(text.at(i)));
            } else {
                for (const QChar c : text) {
                    const QList<quint32> mapped = font.rawFont.glyphIndexesForString(QString(c));
                    if (!mapped.isEmpty() && mapped.first() == glyph) {
                        font.texts.emplace(glyph, QString(c));
                        break;
                    }
                }
            }
        }
        const double at = positions[i].x() * PointsPerDot;
        const double shift = (pen - at) * 1000 / size;
        if (i > 0 && std::abs(shift) >= 0.05) {
            out += "> ";
            number(out, shift);
            out += " <";
        }
        hex4(out, glyph);
        pen = at + advance * size / 1000;
    }
    out += "> ] TJ\n";
}

void PdfExport::text(QByteArray &out, const TextRun &run, double sx, double sy)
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
        Font &pdfFont = fontFor(*m_line.rawFont);
        const double x = place(m_line.width * PointsPerDot);
        glyphs(out, pdfFont, size, x, top - m_line.ascent * PointsPerDot, m_line.glyphs.constData(),
               m_line.positions.constData(), m_line.glyphs.size(), run.text);
        return;
    }

    const Shaped &shaped = shape(run.text);
    const double x = place(shaped.width * PointsPerDot);
    for (qsizetype i = 0; i < shaped.runs.size(); ++i) {
        const QGlyphRun &glyphRun = shaped.runs.at(i);
        const QList<quint32> indexes = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        if (indexes.isEmpty())
            continue;
        glyphs(out, *shaped.fonts.at(i), size, x, top, indexes.constData(), positions.constData(),
               indexes.size(), run.text);
    }
}

const PdfExport::Shaped &PdfExport::shape(const QString &text)
{
    // Page headers and footers repeat their texts on every page: each text is
    // shaped once per font.
    if (!m_shapedForFont) {
        m_shapedForFont = &m_shaped[m_sizedFont.key()];
        if (m_shapedForFont->size() > 20000)
            m_shapedForFont->clear();
    }
    auto it = m_shapedForFont->constFind(text);
    if (it != m_shapedForFont->constEnd())
        return *it;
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
        for (const QGlyphRun &glyphRun : std::as_const(shaped.runs)) {
            m_lastRawFont = nullptr; // the run's font is a temporary
            shaped.fonts.append(&fontFor(glyphRun.rawFont()));
            m_lastRawFont = nullptr;
        }
    } else {
        layout.endLayout();
    }
    return *m_shapedForFont->insert(text, shaped);
}

void PdfExport::addPage(Page page)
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
                content += "BT\n";
                inText = true;
                m_currentFont = nullptr; // font and size are set again in each text object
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
    QByteArray fonts;
    for (const auto &font : m_fonts) {
        // Every font met so far, this page's among them.
        fonts += " /" + font->resource + ' ' + QByteArray::number(font->id) + " 0 R";
    }
    beginObject(pageId);
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
          numbers({m_pagePoints.width(), m_pagePoints.height()}) + "] /Resources << /Font <<" +
          fonts + " >> >> /Contents " + QByteArray::number(contentId) + " 0 R >>\nendobj\n");
    m_pages.append(pageId);
}

void PdfExport::writeFont(const Font &font)
{
    const QRawFont &raw = font.rawFont;
    // Only the glyphs the pages show are embedded, under a name marked as a
    // subset.
    std::set<quint32> used;
    for (const auto &[glyph, width] : font.widths)
        used.insert(glyph);
    QByteArray program =
        TrueTypeSubset::build([&raw](const char *tag) { return raw.fontTable(tag); }, used);
    QByteArray name = font.baseName;
    if (program.isEmpty())
        program = fontProgram(raw);
    else
        name = TrueTypeSubset::tag(font.baseName, used) + '+' + font.baseName;
    const double em = raw.unitsPerEm();
    const double perPixel = 1000.0 / raw.pixelSize();
    const QByteArray head = raw.fontTable("head");
    QByteArray box = "0 0 1000 1000";
    if (head.size() >= 44) {
        auto unit = [&](int offset) { return qint16(bigEndian16(head, offset)) * 1000.0 / em; };
        box = numbers({unit(36), unit(38), unit(40), unit(42)});
    }
    const int cidFont = newObject();
    const int descriptor = newObject();
    const int file = newObject();
    const int toUnicode = newObject();

    beginObject(font.id);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
          " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont) +
          " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n");

    QByteArray widths;
    for (const auto &[glyph, width] : font.widths)
        widths += QByteArray::number(glyph) + " [" + QByteArray::number(width) + "] ";
    beginObject(cidFont);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>" +
          " /FontDescriptor " + QByteArray::number(descriptor) +
          " 0 R /CIDToGIDMap /Identity /DW 1000 /W [" + widths + "] >>\nendobj\n");

    const bool italic = raw.style() != QFont::StyleNormal;
    beginObject(descriptor);
    write("<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
          QByteArray(italic ? "96" : "32") + " /FontBBox [" + box + "] /ItalicAngle " +
          QByteArray(italic ? "-12" : "0") + " /Ascent " +
          QByteArray::number(std::lround(raw.ascent() * perPixel)) + " /Descent " +
          QByteArray::number(-std::lround(raw.descent() * perPixel)) + " /CapHeight " +
          QByteArray::number(std::lround(raw.capHeight() * perPixel)) + " /StemV 80 /FontFile2 " +
          QByteArray::number(file) + " 0 R >>\nendobj\n");

    writeStream(file, program, " /Length1 " + QByteArray::number(program.size()));

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<QByteArray> entries;
    for (const auto &[glyph, text] : font.texts) {
        QByteArray entry = "<";
        hex4(entry, glyph);
        entry += "> <";
        for (const QChar c : text)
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

void PdfExport::finish()
{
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
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(m_file.fileName()));
    m_file.close();
}

} // namespace report
