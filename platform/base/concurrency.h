#pragma once

namespace base {

// Whether work may run on helper threads beside the UI thread (fetching rows
// ahead, writing a PDF while pages are made). On by default; off when the
// environment variable SUMARIO_SERIAL is set to 1, or when a test turns it off
// to compare a serial run with a parallel one. Whatever this says, the output
// is the same: only the time it takes differs.
class Concurrency
{
public:
    static bool enabled();
    static void setEnabled(bool enabled);
};

} // namespace base
