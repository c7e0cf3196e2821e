// si_pg_templates: makes the template databases the test run's TestServers
// are copied from, on the cluster that fixture.postgres.start started
// (SUMARIO_PG_* in the environment). Run by the fixture
// fixture.postgres.templates; exits non-zero with the reason on failure.
#include "tests/support/testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    try {
        TestServer::createPostgresTemplates();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "si_pg_templates: %s\n", e.what());
        return 1;
    }
    std::printf("templates ready in %lld ms\n", static_cast<long long>(timer.elapsed()));
    return 0;
}
