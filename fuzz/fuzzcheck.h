#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// The way a fuzz target reports a broken property: the message and the
// details on stderr, then abort(), which libFuzzer and the replay main both
// take as a failure (and libFuzzer keeps the input as a reproducer).
[[noreturn]] inline void fuzzFail(const char *what, const QString &details = {})
{
    std::fprintf(stderr, "fuzz property broken: %s\n%s\n", what, details.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, details)                                                             \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFail(#condition, (details));                                                       \
    } while (false)
