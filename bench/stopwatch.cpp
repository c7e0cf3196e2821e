/*
 * Times a run by keeping a start reading of both clocks in restart() and subtracting it in
 * elapsed(), with the results given in seconds.
 */
#include "stopwatch.h"

#include <ctime>
#include <sys/resource.h>

namespace {

double processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double toSeconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

Stopwatch::Stopwatch()
{
    restart();
}

void Stopwatch::restart()
{
    m_wall.restart();
    m_cpu = processCpu();
}

Stopwatch::Span Stopwatch::elapsed() const
{
    return {double(m_wall.nsecsElapsed()) / 1e9, processCpu() - m_cpu};
}

// A running total, so one child's cost is the difference between two readings.
double Stopwatch::childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}
