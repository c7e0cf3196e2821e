#pragma once

#include <QElapsedTimer>

// Wall-clock and processor seconds of this process since the last restart.
// The machine may be busy with other work, which stretches wall-clock times
// but hardly the processor time a run needs, so comparisons use the latter.
class Stopwatch
{
public:
    struct Span
    {
        double wall = 0;
        double cpu = 0;
    };

    Stopwatch();
    void restart();
    Span elapsed() const;

    // User and system seconds of the child processes waited for so far.
    static double childrenCpu();

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};
