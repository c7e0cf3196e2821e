/*
 * Turns demo rows into COPY text and sends them to PostgreSQL in bulk. row appends one line to its
 * table's buffer; once that buffer reaches 8 MiB, flush sends it after the buffers of the tables
 * before it, and finish sends what is left. Parents stay ahead of children only as long as the
 * DemoTable values list parents first. finish has to run after the last row, since rows below the
 * limit otherwise stay in memory.
 */
#include "pgdemosink_p.h"

#include "db/daynumber.h"
#include "pgcommand_p.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace server {

namespace {

// A table's rows go across once they hold this much text.
constexpr qsizetype kCopyChunk = 8 * 1024 * 1024;

[[noreturn]] void fail(const DemoTableInfo &info, const QString &message)
{
    throw std::runtime_error(std::string("demo data: ") + info.name + ": " + message.toStdString());
}

// COPY's text format: backslash, tab and line ends escaped.
void appendText(QByteArray &out, const QByteArray &text)
{
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void appendDate(QByteArray &out, double days, const DemoTableInfo &info)
{
    const QDateTime value = db::fromDayNumber(days);
    // The range check comes before the formatting: with years 1 to 9999, %04d yields exactly four
    // digits and the text is 19 characters long, which fits the buffer.
    if (!value.isValid() || value.date().year() < 1 || value.date().year() > 9999)
        fail(info, QStringLiteral("day number %1 is no date of the years 1 to 9999").arg(days));
    const QDate d = value.date();
    const QTime t = value.time();
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(),
                                d.month(), d.day(), t.hour(), t.minute(), t.second());
    out.append(text, n);
}

} // namespace

void PgDemoSink::row(DemoTable table, std::span<const DemoValue> values)
{
    const DemoTableInfo &info = demoTableInfo(table);
    if (values.size() != info.columns.size())
        fail(
            info,
            QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(info.columns.size()));
    QByteArray &out = m_buffers[int(table)];
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += '\t';
        const DemoValue &v = values[i];
        const bool date = info.columns[i].date;
        if (const auto *n = std::get_if<qint64>(&v)) {
            if (date)
                appendDate(out, double(*n), info);
            else
                out += QByteArray::number(*n);
        } else if (const auto *d = std::get_if<double>(&v)) {
            if (date)
                appendDate(out, *d, info);
            else
                out += QByteArray::number(*d, 'g', QLocale::FloatingPointShortest);
        } else if (const auto *t = std::get_if<QByteArray>(&v)) {
            if (date)
                fail(info, QStringLiteral("text for the date column %1")
                               .arg(QLatin1String(info.columns[i].name)));
            appendText(out, *t);
        } else {
            // An unescaped \N is COPY's null marker. A text made of those same two characters
            // leaves appendText as \\N and so stays text.
            out += "\\N";
        }
    }
    out += '\n';
    if (out.size() >= kCopyChunk)
        flush(int(table));
}

void PgDemoSink::finish()
{
    flush(kDemoTableCount - 1);
}

// Sends `table`'s rows and, first, those of every table before it.
void PgDemoSink::flush(int table)
{
    // Small buffers of earlier tables go too: when table 3 is full, 0, 1 and 2 are sent first, as
    // its rows may refer to theirs. Empty buffers are skipped, so no COPY starts without rows.
    for (int t = 0; t <= table; ++t) {
        if (!m_buffers[t].isEmpty())
            copy(t);
    }
}

void PgDemoSink::copy(int table)
{
    const DemoTableInfo &info = demoTableInfo(DemoTable(table));
    QByteArray sql = QByteArray("COPY ") + QByteArray(info.name).toLower() + " (";
    for (size_t i = 0; i < info.columns.size(); ++i)
        sql += (i ? ", " : "") + QByteArray(info.columns[i].name).toLower();
    sql += ") FROM STDIN";

    pg::Result start(PQexec(m_conn, sql.constData()));
    if (PQresultStatus(start.get()) != PGRES_COPY_IN)
        fail(info, pg::errorText(m_conn, start.get()));
    QByteArray &data = m_buffers[table];
    // The size fits an int because row flushes at 8 MiB, so a buffer passes that limit by no more
    // than its last row.
    const bool sent = PQputCopyData(m_conn, data.constData(), int(data.size())) == 1;
    // Emptied before the outcome is known, so a later flush does not send the same rows twice.
    data.clear();
    // A non-null text makes the server abort the COPY, and its error then arrives through
    // PQgetResult below; null ends the data normally.
    if (PQputCopyEnd(m_conn, sent ? nullptr : "the rows could not be sent") != 1)
        fail(info, pg::errorText(m_conn, nullptr));
    // The outcome, then nothing: every result is read so the connection is
    // ready for the next command, whatever happened.
    QString error;
    while (PGresult *raw = PQgetResult(m_conn)) {
        pg::Result result(raw);
        if (PQresultStatus(raw) != PGRES_COMMAND_OK && error.isEmpty())
            error = pg::errorText(m_conn, raw);
    }
    if (!error.isEmpty())
        fail(info, error);
}

} // namespace server
