#include "driver.h"

#include "sqlitedriver.h"

#include <vector>

namespace db {

namespace {

std::vector<std::unique_ptr<Driver>> &drivers()
{
    static std::vector<std::unique_ptr<Driver>> list = [] {
        std::vector<std::unique_ptr<Driver>> initial;
        initial.push_back(std::make_unique<SqliteDriver>());
        return initial;
    }();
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
    drivers().push_back(std::move(driver));
}

} // namespace db
