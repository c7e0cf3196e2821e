#pragma once

#include "base/error.h"

namespace xlsx {

// A failure of the spreadsheet work: the workbook writer (bad sheet, file not
// written) or, as office::Error, the office program that opens or fills it.
class Error : public base::Error
{
public:
    using base::Error::Error;
};

} // namespace xlsx
