// The translator on long and deep statements: processor time to translate
// `a || b + ...` chains of growing length (written in time linear in their
// length), long IN lists and `AND` chains, and how deep nesting is refused.
// Run by hand: bench_translate [megabytes of the longest chain, default 1].

#include "db/dberror.h"
#include "db/oracletranslator.h"
#include "db/sqlitedialect.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Counts CPU time used by the whole process, so time spent waiting or preempted does not inflate a
// result; only the difference between two calls means anything.
double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs one translation and prints one row. A db::DbError is an expected outcome: its first 60
// characters replace "translated", the output size stays 0 and the time up to the refusal is still
// reported. Other exceptions pass through and end the run.
void measure(const db::OracleTranslator &translator, const char *what, const QString &sql)
{
    const double start = processorSeconds();
    QString outcome;
    qsizetype size = 0;
    try {
        const auto translation = translator.translate(sql);
        size = translation.statements.first().sql.size();
        outcome = QStringLiteral("translated");
    } catch (const db::DbError &e) {
        outcome = e.message().left(60);
    }
    const double seconds = processorSeconds() - start;
    std::printf("%-28s %9lld chars in %9lld out %10.1f ms  %s\n", what,
                static_cast<long long>(sql.size()), static_cast<long long>(size), seconds * 1e3,
                outcome.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    // atof gives 0 for text that is not a number; the loop below then stops at once and the later
    // chains shrink to their last term.
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
    const db::SqliteDialect dialect;
    const db::OracleTranslator translator(dialect,
                                          {QStringLiteral("KORVA"), QStringLiteral("KORVA_PCP")});

    const QString pair = QStringLiteral("a || b + ");
    for (double mb : {0.1, 0.2, 0.5, 1.0, 2.0}) {
        // The limit is twice the argument: 1 runs all five sizes, 0.5 stops after 1.0.
        if (mb > megabytes * 2)
            break;
        // Sizes count QString's 16-bit units, not bytes: at 1.0, 1048576 / 9 gives 116508 pairs.
        const int count = int(mb * 1024 * 1024 / double(pair.size()));
        // Named so that the buffer behind constData() outlives the call.
        const QByteArray label = QByteArray("|| and + chain, ") + QByteArray::number(mb) + " MB";
        measure(translator, label.constData(),
                QStringLiteral("select ") + pair.repeated(count) + QStringLiteral("c from t"));
    }
    const int terms = int(megabytes * 1024 * 1024 / 8);
    measure(translator, "* chain",
            QStringLiteral("select ") + QStringLiteral("a * ").repeated(terms / 2) +
                QStringLiteral("b from t"));
    measure(translator, "IN list",
            QStringLiteral("select 1 from t where a in (") +
                QStringLiteral(":p, ").repeated(terms / 2) + QStringLiteral("1)"));
    measure(translator, "AND chain",
            QStringLiteral("select 1 from t where ") +
                QStringLiteral("a = 1 and ").repeated(terms / 3) + QStringLiteral("b = 2"));
    // Depth is fixed, whatever the argument.
    measure(translator, "10000 nested brackets",
            QStringLiteral("select ") + QStringLiteral("(").repeated(10000) + QStringLiteral("1") +
                QStringLiteral(")").repeated(10000) + QStringLiteral(" from dual"));
    return 0;
}
