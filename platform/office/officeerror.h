#pragma once

#include <QString>
#include <stdexcept>

namespace office {

// An office program that could not be started or a session call that failed.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
};

} // namespace office
