#pragma once

#include "xlsx/xlsxerror.h"

namespace office {

// An office program that could not be started or a session call that failed:
// the one spreadsheet error, under this layer's name.
using Error = xlsx::Error;

} // namespace office
