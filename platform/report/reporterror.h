#pragma once

#include "base/error.h"

namespace report {

// A failure of report output, such as a file that cannot be written.
class ReportError : public base::Error
{
public:
    using base::Error::Error;
};

} // namespace report
