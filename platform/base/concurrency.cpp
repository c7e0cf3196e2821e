/*
 * Keeps one process-wide atomic switch, whose starting value is taken from the environment once,
 * at the first call of either method.
 */
#include "base/concurrency.h"

#include <QtGlobal>

#include <atomic>

namespace base {

namespace {

std::atomic<bool> &flag()
{
    static std::atomic<bool> enabled{qEnvironmentVariableIntValue("SUMARIO_SERIAL") != 1};
    return enabled;
}

} // namespace

bool Concurrency::enabled()
{
    return flag().load(std::memory_order_relaxed);
}

void Concurrency::setEnabled(bool enabled)
{
    flag().store(enabled, std::memory_order_relaxed);
}

} // namespace base
