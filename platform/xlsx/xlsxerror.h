#pragma once

#include <QString>
#include <stdexcept>

namespace xlsx {

// A failure of the spreadsheet writer (bad sheet, file not written).
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
};

} // namespace xlsx
