#include "db/driver.h"

#include <vector>

namespace db {

namespace {

std::vector<std::unique_ptr<Driver>> &drivers()
{
    static std::vector<std::unique_ptr<Driver>> list;
    return list;
}

} // namespace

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
