#pragma once

#include "plaintextlayout_p.h"

#include "base/atomicfile.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct z_stream_s;

namespace report {

class Page;
struct TextRun;

// Writes generated pages straight into a PDF file, one page at a time, with
// subsets of the fonts embedded: the page items become PDF operators without a
// paint engine in between. Texts are laid out as QPdfWriter's painter lays
// them out at its 1200 dpi (shaped by the text layout, or as plain number
// texts), so the file matches one painted with PagePainter. Each page is
// scaled onto the paper size in points, as PagePainter scales it into a
// painter's device.
//
// A writer may be made on one thread and handed to another before its first
// page; from then on it is used and destroyed on that thread alone, as the
// fonts it holds belong to the thread that made them.
class PdfExportWriter
{
public:
    // A text as the writer shows it. A text is one line: the characters
    // that would break it or act on it rather than show (control characters,
    // line and paragraph separators), and code units that are no character
    // (a lone surrogate, U+FFFE, U+FFFF), are each shown as U+FFFD, the
    // replacement character. Everything else is shown as laid out; a
    // character no font draws shows as the font's missing-glyph box. Where
    // the glyphs do not give the shown text back through the fonts' maps to
    // characters (ligatures, right-to-left text, missing glyphs, characters
    // sharing a glyph, glyphs the shaper adds such as the dotted circle under
    // a mark with no letter), the text is written beside them as the glyphs'
    // actual text, so that copying and searching read the text itself.
    static QString shownText(const QString &text);

    // Throws ReportError when the file cannot be created.
    PdfExportWriter(const QString &fileName, const QString &title, const QSizeF &pagePoints);
    // Writes the file into `buffer` (appended to it) instead: the same bytes.
    PdfExportWriter(QByteArray *buffer, const QString &title, const QSizeF &pagePoints);
    ~PdfExportWriter();
    PdfExportWriter(const PdfExportWriter &) = delete;
    PdfExportWriter &operator=(const PdfExportWriter &) = delete;

    // Throws ReportError when the file cannot be written.
    void addPage(const Page &page);
    // Writes the fonts, the page tree and the trailer; throws ReportError
    // when the file could not be written.
    void finish();

private:
    // A face of a font file (family, weight, style). Its sizes share one
    // subset, one map back to the characters and one descriptor.
    struct Face
    {
        QByteArray baseName;
        QRawFont rawFont;
        std::set<quint32> glyphs;         // shown at any size
        std::map<quint32, QString> texts; // glyph -> the characters it shows
        QByteArray name;                  // as embedded; made in finish()
        int descriptor = 0;               // made in finish()
    };

    // A face at one size. Its widths are the advances the texts are laid out
    // with, at the font's pixel size on the layout's device, as parts of the
    // size on the page: the glyphs of a text follow each other as laid out
    // with no shift written between them but for kerning.
    struct Font
    {
        int id = 0; // the Type0 font; its CID font follows in finish()
        QByteArray resource;
        Face *face = nullptr;
        QRawFont rawFont; // at this size
        double size = 0;  // in points, as the page shows it
        // By glyph: in millionths of the size, -1 when not met yet.
        std::vector<qint32> advances;
        std::map<quint32, qint32> widths; // the glyphs met, with their advances
        bool onPage = false;
    };

    // A text laid out by the text layout, at the layout resolution.
    struct Shaped
    {
        double width = 0;
        QList<QGlyphRun> runs;
        QList<Font *> fonts; // of each run
    };

    int newObject();
    void beginObject(int id);
    void write(const QByteArray &bytes);
    QByteArray compressed(const QByteArray &data);
    void writeStream(int id, const QByteArray &data, const QByteArray &extraKeys = {});
    Font &fontFor(const QRawFont &rawFont, double size);
    void text(QByteArray &out, const TextRun &run, double sx, double sy);
    const Shaped &shape(const QString &text);
    Shaped layOut(const QString &text);
    // `plain`: one glyph per character of `text`, in its order.
    void glyphs(QByteArray &out, Font &font, double size, double x, double y,
                const quint32 *glyphIndexes, const QPointF *positions, qsizetype count,
                const QString &text, bool plain);
    void writeFace(Face &face);
    void writeFont(const Font &font);
    // The glyphs the face's character map gives the characters of `text`,
    // one per character (a surrogate pair is one).
    const QList<quint32> &nominalGlyphs(const Face &face, const QString &text);

    struct EndDeflate
    {
        void operator()(z_stream_s *stream) const;
    };

    // The target, replaced when the file is finished; none when writing into
    // memory (m_buffer).
    std::optional<base::AtomicFile> m_out;
    QFile m_file;                   // buffered writes to m_out's temporary
    QByteArray *m_buffer = nullptr; // when writing into memory
    std::unique_ptr<z_stream_s, EndDeflate> m_deflate;
    QString m_title;
    QSizeF m_pagePoints;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by object number; 0 for none yet
    QList<int> m_pages;
    std::vector<std::unique_ptr<Face>> m_faces;
    QHash<QString, Face *> m_facesByName;
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<QString, Font *> m_fontsByName;
    std::vector<Font *> m_pageFonts; // used on the page being written
    const QRawFont *m_lastRawFont = nullptr;
    Font *m_lastFont = nullptr;
    QImage m_device; // the resolution texts are laid out at
    std::unique_ptr<PlainTextLayout> m_plain;
    PlainTextLayout::Line m_line;
    // The last text's font, and as sized for the page.
    QFont m_runFont;
    double m_runScale = 0;
    QFont m_sizedFont;
    bool m_runFontSet = false;
    // Shaped texts of one sized font, in two generations: when the recent
    // ones reach ShapedKept, they become the older ones and the oldest go.
    // Texts met on every page (headings, captions) stay; texts met once
    // (product descriptions) pass through, so the memory is bounded however
    // long the report.
    struct ShapedTexts
    {
        QHash<QString, Shaped> recent;
        QHash<QString, Shaped> older;
    };
    static constexpr qsizetype ShapedKept = 1000;
    // By sized font key.
    QHash<QString, ShapedTexts> m_shaped;
    ShapedTexts *m_shapedForFont = nullptr;
    // Text state of the page being written.
    Font *m_currentFont = nullptr;
    double m_currentSize = 0;
    std::vector<char> m_glyphText; // a text's glyphs as written
    // nominalGlyphs() of the last text and face asked
    const Face *m_nominalFace = nullptr;
    QString m_nominalText;
    QList<quint32> m_nominalGlyphs;
    qint64 m_lineX = 0; // where the last text started, in thousandths of a point
    qint64 m_lineY = 0;
    QByteArray m_fill; // the operator as written, empty at the start of a page
    QColor m_fillColor;
    QByteArray m_stroke;
    QColor m_strokeColor;
    double m_lineWidth = -1;
};

} // namespace report
