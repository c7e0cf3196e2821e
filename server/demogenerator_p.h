#pragma once

// The demo plant's rows (demodata.h tells what they hold), generated once for
// every database: the caller's sink writes them.

#include "demosink_p.h"
#include "server/demodata.h"

namespace server {

// Hands every demo row of `opt` to `sink`, then calls its finish(). The rows
// depend only on the options.
void writeDemo(DemoSink &sink, const DemoOptions &opt);

} // namespace server
