#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// The report command's progress while the pages are made: one line on a
// terminal, written over in place, with the pages generated, the products
// done of all and the time since the command started. Silent when its stream
// is not a terminal (a pipe, a file), so that what scripts read stays the
// command's own output.
class ReportProgress
{
public:
    // Shows on `stream` only when `shown` (callers pass whether the stream
    // is a terminal).
    ReportProgress(FILE *stream, bool shown);
    // Ends the line when one was shown, so what follows starts on its own.
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    // For the stream the command writes its status to: a terminal or not.
    static ReportProgress forTerminal(FILE *stream);

    // Before the report's rows are read (which may take a while on a large
    // plant): a line saying so.
    void start();
    // A page was generated. The line is written at most a few times a
    // second; the last state is written by finish().
    void page(int pages, int productsDone, int products);
    // The run is over: the last state, then the end of the line.
    void finish();

    // The line's text.
    static QString text(int pages, int productsDone, int products, qint64 elapsedMs);

private:
    void write(const QString &line);

    FILE *m_stream;
    bool m_shown;
    QElapsedTimer m_started;
    qint64 m_lastWrite = -1;
    qsizetype m_width = 0; // of the line on screen, to blank what a shorter one leaves
    int m_pages = 0;
    int m_productsDone = 0;
    int m_products = 0;
    bool m_open = false;
};
