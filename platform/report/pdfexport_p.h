#pragma once

#include "report/pagesink.h"

#include <QSizeF>
#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace report {

class PdfExportWriter;

// A PDF file as a page sink. While pages are generated on the caller's
// thread, a helper thread lays out their texts, compresses them and writes
// them (PdfExportWriter), taking them from a short queue: a page waits there
// only until the writer is ready for it, so memory stays flat however long
// the report. When work may not run on helper threads (base::Concurrency),
// each page is written before addPage returns. The file is the same byte for
// byte either way.
//
// A failure of the writer (a full disk) comes out as ReportError from the
// next addPage or from finish(), on the caller's thread. The file takes the
// target's place only when finished: destroying an export that was not
// finished stops its writer and leaves the target as it was.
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
    // Pages waiting for the writer; few are needed to keep it busy.
    static constexpr size_t QueueCapacity = 4;

    void work(std::unique_ptr<PdfExportWriter> writer);
    void rethrowFailure();
    void stop();

    std::unique_ptr<PdfExportWriter> m_writer; // when writing on this thread
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Page> m_queue;
    bool m_finishing = false; // no more pages: write the end of the file
    bool m_stopping = false;  // drop what is queued and end
    bool m_ended = false;     // the writer's thread is done with the file
    std::exception_ptr m_failure;
};

} // namespace report
