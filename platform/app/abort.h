#pragma once

#include <exception>

namespace app {

// The silent abort: ends an action that has already told the user why (or
// that needs no word at all). Guards swallow it and show nothing.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abort()
{
    throw Abort();
}

} // namespace app
