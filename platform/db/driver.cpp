#include "db/driver.h"

#include <QHash>
#include <vector>

namespace db {

namespace {

// The call locks by native handle. An entry lives as long as a connection on
// its handle does; entries whose connections are gone are swept when another
// handle asks.
std::shared_ptr<std::mutex> lockForHandle(void *handle)
{
    static std::mutex registryLock;
    static QHash<void *, std::weak_ptr<std::mutex>> locks;
    const std::lock_guard<std::mutex> guard(registryLock);
    if (!handle)
        return std::make_shared<std::mutex>();
    if (std::shared_ptr<std::mutex> lock = locks.value(handle).lock())
        return lock;
    for (auto it = locks.begin(); it != locks.end();)
        it = it->expired() ? locks.erase(it) : std::next(it);
    auto lock = std::make_shared<std::mutex>();
    locks.insert(handle, lock);
    return lock;
}

std::vector<std::unique_ptr<Driver>> &drivers()
{
    static std::vector<std::unique_ptr<Driver>> list;
    return list;
}

} // namespace

std::mutex &Connection::callLock() const
{
    std::call_once(m_callLockOnce, [this] { m_callLock = lockForHandle(nativeHandle()); });
    return *m_callLock;
}

Driver *findDriver(const QString &name)
{
    for (const auto &driver : drivers()) {
        if (driver->name().compare(name, Qt::CaseInsensitive) == 0)
            return driver.get();
    }
    return nullptr;
}

void registerDriver(std::unique_ptr<Driver> driver)
{
    // Connections never point back at their driver, so the earlier one of the
    // same name can go at once.
    for (auto &registered : drivers()) {
        if (registered->name().compare(driver->name(), Qt::CaseInsensitive) == 0) {
            registered = std::move(driver);
            return;
        }
    }
    drivers().push_back(std::move(driver));
}

} // namespace db
