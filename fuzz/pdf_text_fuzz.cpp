// The PDF writer's text path under any Unicode text.
//
// Input: a choice byte, then the text: UTF-8 (malformed sequences become
// U+FFFD) or raw UTF-16 code units, so that lone surrogates, NULs,
// combining marks, right-to-left text, emoji and control characters get in.
// The choice also picks the font (face, bold, italic) and the alignment.
// The text is written as a one-page report into memory by the product's PDF
// writer.
//
// Property: the file is well formed (the cross-reference table points at
// every object, the streams inflate to their lengths), and its text read back
// (each text string's glyphs through its font's ToUnicode map, or the actual
// text the writer puts beside glyphs that do not read back) is the input as
// the writer shows it (PdfExportWriter::shownText); no glyph outside such a
// span lacks its character.

#include "report/page.h"
#include "report/pdfexportwriter_p.h"

#include "fuzzcheck.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <zlib.h>

namespace {

// Millimetres; the run placed at x 10 with width 270 ends at 280, inside the 296.863 of the page.
const QSizeF PaperMillimetres(296.863, 210.079);

// For an object with a stream, `dictionary` ends with its closing `>>`; for one without, it is the
// whole body up to `endobj` and `stream` stays empty.
struct Object
{
    QByteArray dictionary;
    QByteArray stream; // inflated
};

// Unpacks in rounds of up to 16384 bytes until zlib reports something other than Z_OK. Data cut
// short ends the loop too, since zlib then returns an error for want of progress, and the check
// after the loop rejects it.
QByteArray inflated(const QByteArray &packed)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        fuzzFail("zlib");
    QByteArray out;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    z.avail_in = uInt(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        // `avail_out` is the room left over, so a round that leaves 16000 of the 16384 bytes free
        // appends 384.
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    FUZZ_CHECK(status == Z_STREAM_END, QStringLiteral("a stream does not inflate"));
    return out;
}

// Every object of the file, found through the cross-reference table.
QHash<int, Object> objects(const QByteArray &pdf)
{
    FUZZ_CHECK(pdf.startsWith("%PDF-1.4\n"), QString::fromLatin1(pdf.left(20)));
    FUZZ_CHECK(pdf.endsWith("%%EOF\n"), QString::fromLatin1(pdf.right(40)));
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    FUZZ_CHECK(startxref > 0, QString());
    bool ok = false;
    // The 10 skips `startxref` and its newline; the number runs to the end of the next line.
    const qsizetype xref =
        pdf.mid(startxref + 10, pdf.indexOf('\n', startxref + 10) - startxref - 10).toLongLong(&ok);
    FUZZ_CHECK(ok && xref > 0 && xref < pdf.size(), QString());
    FUZZ_CHECK(pdf.mid(xref, 7) == "xref\n0 ", QString::fromLatin1(pdf.mid(xref, 20)));
    const qsizetype countEnd = pdf.indexOf('\n', xref + 7);
    // The count includes entry 0, the head of the free list, so the objects run from 1 to count -
    // 1.
    const int count = pdf.mid(xref + 7, countEnd - xref - 7).toInt(&ok);
    FUZZ_CHECK(ok && count > 3, QString());
    const qsizetype table = countEnd + 1;
    FUZZ_CHECK(pdf.mid(table, 20) == "0000000000 65535 f \n", QString());
    // Entries are exactly 20 bytes, which lets entry `id` be read at `table + id * 20`. With a
    // count of 5 the trailer must start 100 bytes after the table does.
    FUZZ_CHECK(pdf.mid(table + qsizetype(count) * 20, 8) == "trailer\n", QString());
    FUZZ_CHECK(pdf.indexOf("/Size " + QByteArray::number(count) + ' ', table) > 0, QString());
    QHash<int, Object> all;
    for (int id = 1; id < count; ++id) {
        const QByteArray entry = pdf.mid(table + qsizetype(id) * 20, 20);
        FUZZ_CHECK(entry.endsWith(" 00000 n \n"), QString::fromLatin1(entry));
        const qsizetype offset = entry.left(10).toLongLong(&ok);
        const QByteArray head = QByteArray::number(id) + " 0 obj\n";
        FUZZ_CHECK(ok && pdf.mid(offset, head.size()) == head,
                   QStringLiteral("object %1 is not at its offset").arg(id));
        const qsizetype body = offset + head.size();
        const qsizetype end = pdf.indexOf("endobj\n", body);
        FUZZ_CHECK(end > 0, QString());
        Object object;
        const qsizetype stream = pdf.indexOf(">>\nstream\n", body);
        // The search for a stream does not stop at this object, so a hit past `end` belongs to a
        // later one.
        if (stream >= 0 && stream < end) {
            object.dictionary = pdf.mid(body, stream + 2 - body);
            static const QRegularExpression lengthKey(QStringLiteral("/Length (\\d+) "));
            const auto match = lengthKey.match(QString::fromLatin1(object.dictionary));
            FUZZ_CHECK(match.hasMatch(), QString::fromLatin1(object.dictionary));
            const qsizetype length = match.captured(1).toLongLong();
            const qsizetype data = stream + 10;
            // The data is measured by /Length and not by looking for `endstream`, because packed
            // bytes may hold any sequence. A wrong length misses the 17 bytes expected right
            // behind the data.
            FUZZ_CHECK(pdf.mid(data + length, 17) == "\nendstream\nendobj",
                       QStringLiteral("stream %1's length is wrong").arg(id));
            object.stream = inflated(pdf.mid(data, length));
        } else {
            object.dictionary = pdf.mid(body, end - body);
        }
        all.insert(id, object);
    }
    return all;
}

// Reads the object number after the first occurrence of the key: `/Contents 5 0 R` gives 5. The
// key may include an opening bracket, as in `/Kids [`, which gives the first element. Text that is
// no number gives 0, an id that `objects` never stores.
int reference(const QByteArray &dictionary, const QByteArray &key)
{
    const qsizetype at = dictionary.indexOf(key);
    FUZZ_CHECK(at >= 0, QString::fromLatin1(key + " in " + dictionary));
    qsizetype start = at + key.size();
    while (dictionary.at(start) == ' ')
        ++start;
    return dictionary.mid(start, dictionary.indexOf(' ', start) - start).toInt();
}

QString utf16FromHex(const QByteArray &hex)
{
    // Four digits make one UTF-16 unit, so a character beyond U+FFFF takes eight: D83DDE00 becomes
    // a surrogate pair. A shorter last group would otherwise pass as a small number.
    FUZZ_CHECK(hex.size() % 4 == 0, QString::fromLatin1(hex));
    QString text;
    for (qsizetype i = 0; i < hex.size(); i += 4)
        text += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
    return text;
}

// A ToUnicode map: glyph -> characters.
QHash<quint32, QString> toUnicode(const QByteArray &cmap)
{
    QHash<quint32, QString> map;
    // With the multiline option `^` and `$` match at each line of the map. A line with three codes
    // does not match, so glyphs mapped by such a range would count as having no character.
    static const QRegularExpression entry(QStringLiteral("^<([0-9A-F]{4})> <([0-9A-F]*)>$"),
                                          QRegularExpression::MultilineOption);
    auto it = entry.globalMatch(QString::fromLatin1(cmap));
    while (it.hasNext()) {
        const auto match = it.next();
        const quint32 glyph = match.captured(1).toUInt(nullptr, 16);
        // A second insert would silently replace the first mapping and hide the conflict.
        FUZZ_CHECK(!map.contains(glyph), QStringLiteral("glyph %1 mapped twice").arg(glyph));
        map.insert(glyph, utf16FromHex(match.captured(2).toLatin1()));
    }
    return map;
}

// The page's text as a reader gets it.
QString pageText(const QByteArray &pdf)
{
    const QHash<int, Object> all = objects(pdf);
    // `value` returns a copy, which the const reference keeps alive to the end of the function. An
    // unknown id gives an empty object, which then fails the next check on its dictionary.
    const Object &pages = all.value(2);
    FUZZ_CHECK(pages.dictionary.contains("/Count 1 "), QString::fromLatin1(pages.dictionary));
    const Object &page = all.value(reference(pages.dictionary, "/Kids ["));
    QHash<QByteArray, QHash<quint32, QString>> fonts;
    static const QRegularExpression fontEntry(QStringLiteral("/(F\\d+) (\\d+) 0 R"));
    auto it = fontEntry.globalMatch(QString::fromLatin1(page.dictionary));
    while (it.hasNext()) {
        const auto match = it.next();
        const Object &font = all.value(match.captured(2).toInt());
        fonts.insert(match.captured(1).toLatin1(),
                     toUnicode(all.value(reference(font.dictionary, "/ToUnicode")).stream));
    }
    const QByteArray content = all.value(reference(page.dictionary, "/Contents")).stream;

    QString text;
    // The font chosen last holds for all strings that follow, until another name replaces it.
    const QHash<quint32, QString> *font = nullptr;
    bool inSpan = false;
    qsizetype i = 0;
    const qsizetype n = content.size();
    // This is a scan for four shapes and not a full parser: a span's start, a font name, a hex
    // string and EMC. Everything else, such as coordinates and operators, is passed over byte by
    // byte.
    while (i < n) {
        const char c = content.at(i);
        // Must be tested before the plain slash below, which would take `Span` for a font name and
        // fail.
        if (c == '/' && content.mid(i, 22) == "/Span << /ActualText <") {
            const qsizetype close = content.indexOf('>', i + 22);
            const QByteArray hex = content.mid(i + 22, close - i - 22);
            FUZZ_CHECK(hex.startsWith("FEFF"), QString::fromLatin1(hex));
            FUZZ_CHECK(content.mid(close, 9) == "> >> BDC\n", QString());
            FUZZ_CHECK(!inSpan, QStringLiteral("nested spans"));
            // The actual text is added once, when the span opens, without its leading FEFF byte
            // order mark. The glyphs inside are skipped further down, or the text would be counted
            // twice.
            text += utf16FromHex(hex.mid(4));
            inSpan = true;
            i = close + 9;
        } else if (c == '/') {
            const qsizetype end = content.indexOf(' ', i);
            const QByteArray name = content.mid(i + 1, end - i - 1);
            FUZZ_CHECK(fonts.contains(name), QString::fromLatin1(name));
            // The pointer stays valid because nothing is inserted into `fonts` once the scan has
            // begun.
            font = &fonts[name];
            i = end;
        } else if (c == '<') {
            const qsizetype end = content.indexOf('>', i);
            FUZZ_CHECK(font && end > i, QString());
            const QByteArray hex = content.mid(i + 1, end - i - 1);
            FUZZ_CHECK(hex.size() % 4 == 0, QString::fromLatin1(hex));
            for (qsizetype g = 0; g < hex.size(); g += 4) {
                const quint32 glyph = hex.mid(g, 4).toUInt(nullptr, 16);
                const auto character = font->constFind(glyph);
                if (inSpan)
                    continue;
                FUZZ_CHECK(character != font->constEnd(),
                           QStringLiteral("glyph %1 has no character").arg(glyph));
                // One glyph may stand for several characters, as a ligature does, so a whole
                // string is appended.
                text += *character;
            }
            i = end + 1;
        } else if (content.mid(i, 4) == "EMC\n") {
            FUZZ_CHECK(inSpan, QStringLiteral("EMC outside a span"));
            inSpan = false;
            i += 4;
        } else {
            ++i;
        }
    }
    FUZZ_CHECK(!inSpan, QStringLiteral("a span left open"));
    return text;
}

QString decode(const uint8_t *data, size_t size, bool utf16)
{
    // Units are taken in the machine's byte order, and an odd last byte is dropped: 5 bytes give 2
    // units.
    if (utf16)
        return QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The shown text, by the writer's rule as its documentation states it.
QString expected(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            // Catches the last two code points of every plane beyond the first: 0x1FFFE and
            // 0x1FFFF both mask to 0xFFFE, while 0x1F600 masks to 0xF600 and is kept. The pair's
            // two units shrink to one replacement character.
            if ((code & 0xFFFE) == 0xFFFE)
                out += QChar(QChar::ReplacementCharacter);
            else
                out += text.mid(i, 2);
            // Steps over the low surrogate, which the next round would otherwise replace as a lone
            // one.
            ++i;
            continue;
        }
        // Tab and line breaks count as controls here too; U+00A0, the no-break space, is the first
        // character kept after the upper range.
        const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
        // Valid pairs were handled above, so a surrogate that gets here is a lone one.
        const bool replaced = control || c.isSurrogate() || c.unicode() == 0x2028 ||
                              c.unicode() == 0x2029 || c.unicode() == 0xFFFE ||
                              c.unicode() == 0xFFFF;
        out += replaced ? QChar(QChar::ReplacementCharacter) : c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Has to happen before the application is constructed, since that is when Qt loads its
    // platform plugin. A platform already set in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to the count and the array, so both must live as long as it
    // does. Only the program name is passed on, which keeps the fuzzer's own options away from Qt.
    static int count = 1;
    static char *args[] = {(*argv)[0], nullptr};
    (void)argc;
    static QGuiApplication app(count, args);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Bit 0 picks the encoding, bits 1 and 2 the family, bit 3 bold, bit 4 italic, bits 5 and 6
    // the alignment. 0x2B, for example, gives UTF-16, Times New Roman, bold, upright, aligned
    // right.
    const uint8_t choice = data[0];
    const QString text = decode(data + 1, size - 1, choice & 1);
    // Long texts add nothing the short ones do not find; they only slow the run.
    if (text.size() > 512)
        return 0;

    static const char *const families[] = {"Arial", "Times New Roman", "Courier New",
                                           "DejaVu Sans"};
    QFont font(QString::fromLatin1(families[(choice >> 1) & 3]));
    font.setPointSizeF(8);
    font.setBold(choice & 8);
    font.setItalic(choice & 16);
    // Left appears twice so that all four values of the two bits have an entry.
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                               Qt::AlignLeft};
    report::Page page(PaperMillimetres, 1);
    page.addItem(report::TextRun{QRectF(10, 20, 270, 4), text, font, Qt::black,
                                 alignments[(choice >> 5) & 3]});

    QByteArray pdf;
    {
        // The writer takes points, 72 to the inch of 25.4 mm, which makes the page about 841.5 by
        // 595.5. The inner block ends the writer's life before `pdf` is read.
        report::PdfExportWriter writer(
            &pdf, QStringLiteral("fuzz"),
            QSizeF(PaperMillimetres.width() * 72 / 25.4, PaperMillimetres.height() * 72 / 25.4));
        writer.addPage(page);
        writer.finish();
    }
    const QString shown = report::PdfExportWriter::shownText(text);
    // The writer's rule is checked on its own first, so a difference found after this lies in the
    // PDF and not in the rule.
    FUZZ_CHECK(shown == expected(text), QStringLiteral("shown: ") + shown);
    const QString read = pageText(pdf);
    FUZZ_CHECK(read == shown,
               QStringLiteral("read back: ") + read + QStringLiteral("\nwritten:   ") + shown);

    // Kept for the check with pdftotext: SUMARIO_FUZZ_PDF_OUT=FOLDER writes
    // each input's PDF and its expected text there.
    static const QByteArray keep = qgetenv("SUMARIO_FUZZ_PDF_OUT");
    if (!keep.isEmpty()) {
        // Counts within one process, from 0001. Inputs that returned early take no number, so the
        // names need not match the inputs' positions.
        static int number = 0;
        const QString base = QString::fromLocal8Bit(keep) +
                             QStringLiteral("/%1").arg(++number, 4, 10, QLatin1Char('0'));
        QFile pdfFile(base + QStringLiteral(".pdf"));
        QFile textFile(base + QStringLiteral(".txt"));
        if (!pdfFile.open(QIODevice::WriteOnly) || !textFile.open(QIODevice::WriteOnly))
            fuzzFail("cannot write into SUMARIO_FUZZ_PDF_OUT");
        pdfFile.write(pdf);
        // UTF-8 loses nothing here, as lone surrogates have already been replaced in `shown`.
        textFile.write(shown.toUtf8());
    }
    return 0;
}
