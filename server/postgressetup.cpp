#include "server/postgressetup.h"

#include <stdexcept>

namespace server {

void installPostgres(PGconn *)
{
    throw std::runtime_error("installPostgres: not written yet");
}

void generateDemo(PGconn *, const DemoOptions &)
{
    throw std::runtime_error("generateDemo on PostgreSQL: not written yet");
}

void setRolePassword(PGconn *, const QString &, const QString &)
{
    throw std::runtime_error("setRolePassword on PostgreSQL: not written yet");
}

void setUpPostgresConnection(PGconn *, const QStringList &)
{
}

void registerPostgresBackEnd()
{
    throw std::runtime_error("registerPostgresBackEnd: not written yet");
}

} // namespace server
