#pragma once

#include "plaintextlayout_p.h"
#include "report/pagesink.h"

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
#include <vector>

namespace report {

class Page;
struct TextRun;

// Writes generated pages straight into a PDF file, one page at a time, with
// the fonts embedded whole: the page items become PDF operators without a
// paint engine in between. Texts are laid out as QPdfWriter's painter lays
// them out at its 1200 dpi (shaped by the text layout, or as plain number
// texts), so the file matches one painted with PagePainter. Each page is
// scaled onto the paper size in points, as PagePainter scales it into a
// painter's device.
class PdfExport : public PageSink
{
public:
    // Throws ReportError when the file cannot be created.
    PdfExport(const QString &fileName, const QString &title, const QSizeF &pagePoints);
    ~PdfExport() override;
    PdfExport(const PdfExport &) = delete;
    PdfExport &operator=(const PdfExport &) = delete;

    void addPage(Page page) override;
    // Writes the fonts, the page tree and the trailer; throws ReportError
    // when the file could not be written.
    void finish();

private:
    struct Font
    {
        int id = 0; // the Type0 font; its parts follow in finish()
        QByteArray resource;
        QByteArray baseName;
        QRawFont rawFont;
        std::vector<int> advances;        // by glyph: 1/1000 em, -1 when not met yet
        std::map<quint32, int> widths;    // glyph -> advance in 1/1000 em
        std::map<quint32, QString> texts; // glyph -> the characters it shows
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
    void writeStream(int id, const QByteArray &data, const QByteArray &extraKeys = {});
    Font &fontFor(const QRawFont &rawFont);
    void text(QByteArray &out, const TextRun &run, double sx, double sy);
    const Shaped &shape(const QString &text);
    void glyphs(QByteArray &out, Font &font, double size, double x, double y,
                const quint32 *glyphIndexes, const QPointF *positions, qsizetype count,
                const QString &text);
    void writeFont(const Font &font);

    QFile m_file;
    QString m_title;
    QSizeF m_pagePoints;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by object number; 0 for none yet
    QList<int> m_pages;
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<QString, Font *> m_fontsByName;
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
    // Shaped texts by sized font key, then by text.
    QHash<QString, QHash<QString, Shaped>> m_shaped;
    QHash<QString, Shaped> *m_shapedForFont = nullptr;
    // Text state of the page being written.
    Font *m_currentFont = nullptr;
    double m_currentSize = 0;
    QByteArray m_fill; // the operator as written, empty at the start of a page
    QColor m_fillColor;
    QByteArray m_stroke;
    QColor m_strokeColor;
    double m_lineWidth = -1;
};

} // namespace report
