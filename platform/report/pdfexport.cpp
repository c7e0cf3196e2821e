/*
 * Passes pages to a PdfExportWriter, either directly or through a bounded queue to a thread
 * running work(). A joinable m_thread marks the threaded mode; after finish() neither the thread
 * nor m_writer is left, so addPage() throws. m_mutex guards the queue, the flags and m_failure,
 * and m_changed signals changes in both directions.
 */
#include "pdfexport_p.h"

#include "base/concurrency.h"
#include "pdfexportwriter_p.h"
#include "report/reporterror.h"

namespace report {

PdfExport::PdfExport(const QString &fileName, const QString &title, const QSizeF &pagePoints)
{
    // The file is created here, so that a path that cannot be written fails
    // at once, on this thread.
    auto writer = std::make_unique<PdfExportWriter>(fileName, title, pagePoints);
    if (base::Concurrency::enabled())
        m_thread = std::thread(&PdfExport::work, this, std::move(writer));
    else
        m_writer = std::move(writer);
}

PdfExport::~PdfExport()
{
    stop();
}

void PdfExport::stop()
{
    if (!m_thread.joinable())
        return;
    {
        // Without the lock, work() could test the flag just before it is set, miss the
        // notification and sleep on while join() waits.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PdfExport::rethrowFailure()
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void PdfExport::addPage(Page page)
{
    if (!m_thread.joinable()) {
        if (!m_writer)
            throw ReportError(QStringLiteral("O arquivo PDF já foi concluído."));
        m_writer->addPage(page);
        return;
    }
    std::unique_lock lock(m_mutex);
    // Up to four pages wait in the queue while a fifth is being written.
    m_changed.wait(lock, [this] { return m_queue.size() < QueueCapacity || m_ended; });
    rethrowFailure();
    if (m_ended || m_finishing)
        throw ReportError(QStringLiteral("O arquivo PDF já foi concluído."));
    m_queue.push_back(std::move(page));
    lock.unlock();
    m_changed.notify_all();
}

void PdfExport::finish()
{
    if (!m_thread.joinable()) {
        if (m_writer) {
            // The writer goes with its file, written or not.
            const std::unique_ptr<PdfExportWriter> writer = std::move(m_writer);
            writer->finish();
        }
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_changed.notify_all();
    m_thread.join();
    rethrowFailure();
}

void PdfExport::work(std::unique_ptr<PdfExportWriter> writer)
{
    try {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_finishing || m_stopping; });
            // Stopping drops queued pages, whereas finishing takes effect only once the queue is
            // empty, so pages added before finish() are written first.
            if (m_stopping)
                break;
            if (m_queue.empty()) {
                lock.unlock();
                writer->finish();
                break;
            }
            const Page page = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            // Wakes an addPage() waiting for room. The lock is already released, so more pages can
            // be queued while this one is written.
            m_changed.notify_all();
            writer->addPage(page);
        }
    } catch (...) {
        // An exception leaving the thread function would terminate the program, so it is kept for
        // rethrowFailure() on the caller's thread.
        const std::lock_guard lock(m_mutex);
        m_failure = std::current_exception();
    }
    // Fonts and layouts are released on the thread that made them.
    writer.reset();
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_queue.clear();
    }
    m_changed.notify_all();
}

} // namespace report
