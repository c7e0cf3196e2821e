#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <array>
#include <unordered_map>

class QPaintDevice;

namespace report {

// Lays out single lines made only of digits, spaces and number punctuation
// (most of a report: quantities, weights, box numbers, dates) without the
// text layout: they need no shaping beyond pair kerning, so glyphs, advances
// and kerning are looked up once per font and the line comes out as the text
// layout would place it on the device.
class PlainTextLayout
{
public:
    struct Line
    {
        const QRawFont *rawFont = nullptr;
        QList<quint32> glyphs;
        QList<QPointF> positions; // from the start of the baseline
        double width = 0;
        double ascent = 0;
    };

    // Fonts are sized for `device`, which must outlive the layout.
    explicit PlainTextLayout(const QPaintDevice *device);

    // Whether `text` can be laid out here.
    static bool isPlain(const QString &text);

    // Lays out a plain text; false when the font lacks one of its glyphs.
    bool layout(const QFont &font, const QString &text, Line &line);

private:
    static constexpr int PlainCount = 20;

    struct Face
    {
        QFont font;
        QRawFont rawFont;
        std::array<quint32, PlainCount> glyphs{};
        std::array<double, PlainCount> advances{};
        // Pair kerning as the text layout applies it, measured when first met.
        std::array<std::array<double, PlainCount>, PlainCount> kerning{};
        std::array<std::array<bool, PlainCount>, PlainCount> kerningKnown{};
        bool complete = false; // every plain character has a glyph
    };

    Face &face(const QFont &font);
    Face makeFace(const QFont &font) const;
    double kerning(Face &face, int left, int right) const;

    const QPaintDevice *m_device;
    // Node-based: a face keeps its address while others are added.
    std::unordered_map<QString, Face> m_faces;
    Face *m_lastFace = nullptr;
};

} // namespace report
