#include "db/dberror.h"
#include "db/oracletranslator.h"
#include "db/postgresdialect.h"
#include "db/sqlitedialect.h"
#include "tests/support/testserver.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList schemas{u"KORVA"_s, u"KORVA_FIS"_s, u"KORVA_MAT"_s, u"KORVA_PCP"_s,
                          u"KORVA_VEN"_s};

// A seed of the translator's fuzz target as the target reads it: the first
// byte chooses the wrapping (bit 1: a WHERE condition on the inventory table,
// else bit 0: a select list from DUAL, else as it is), the rest is UTF-8.
QString statementOf(const QByteArray &bytes)
{
    const char mode = bytes.at(0);
    const QString text = QString::fromUtf8(bytes.mid(1));
    if (mode & 2)
        return u"select i.id_inventario from korva_pcp.inventario i where "_s + text;
    if (mode & 1)
        return u"select "_s + text + u" from dual"_s;
    return text;
}

struct Seed
{
    QString name;
    QString statement;
};

QList<Seed> seeds()
{
    const QDir dir(qEnvironmentVariable("SUMARIO_SOURCE_DIR") + u"/fuzz/corpus/sql_translate"_s);
    QList<Seed> out;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (!bytes.isEmpty())
            out << Seed{name, statementOf(bytes)};
    }
    return out;
}

// What a back end may refuse in a seed's text without a fault of the
// translator: names the schema lacks (most seeds query tables `t` and `u`),
// parameters whose type only a bound value tells, grouping. Never a syntax
// error: the translation is the target's SQL.
bool isSyntaxError(const QString &sqlState, const QString &message)
{
    if (!sqlState.isEmpty())
        return sqlState == u"42601" || sqlState == u"XX000";
    return message.contains(u"syntax error"_s) || message.contains(u"unrecognized token"_s) ||
           message.contains(u"incomplete input"_s);
}

} // namespace

// The fuzz target's seed corpus on the back end of the test run: every seed
// the translator takes is the back end's own SQL (prepared, never run), and
// every seed taken from the library's texts prepares whole.
class tst_Corpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seedsPrepareOnTheServer();
};

void tst_Corpus::seedsPrepareOnTheServer()
{
    const QList<Seed> all = seeds();
    QVERIFY2(all.size() >= 20, "the seed corpus is missing");
    TestServer server;

    const bool postgres = TestServer::backEnd() == TestServer::BackEnd::Postgres;
    const db::SqliteDialect sqliteDialect;
    const db::PostgresDialect postgresDialect(schemas);
    const db::Dialect &dialect =
        postgres ? static_cast<const db::Dialect &>(postgresDialect) : sqliteDialect;
    const db::OracleTranslator translator(dialect, schemas, [&](const QString &name) {
        const QByteArray n = name.toUtf8();
        if (postgres) {
            const char *values[] = {n.constData()};
            PGresult *result =
                PQexecParams(server.postgresHandle(), "SELECT to_regclass($1) IS NOT NULL", 1,
                             nullptr, values, nullptr, nullptr, 0);
            const bool exists = PQresultStatus(result) == PGRES_TUPLES_OK &&
                                PQntuples(result) == 1 &&
                                qstrcmp(PQgetvalue(result, 0, 0), "t") == 0;
            PQclear(result);
            return exists;
        }
        return sqlite3_table_column_metadata(server.sqliteHandle(), nullptr, n.constData(), nullptr,
                                             nullptr, nullptr, nullptr, nullptr,
                                             nullptr) == SQLITE_OK;
    });

    int translated = 0;
    for (const Seed &seed : all) {
        db::OracleTranslator::Translation translation;
        try {
            translation = translator.translate(seed.statement);
        } catch (const db::DbError &) {
            continue; // refused with the layer's error, as the seed may be
        }
        ++translated;
        const bool library = seed.name.startsWith(u"library-"_s);
        for (const auto &statement : std::as_const(translation.statements)) {
            QString state;
            QString message;
            if (postgres) {
                const QByteArray text = statement.sql.toUtf8();
                PGresult *result =
                    PQprepare(server.postgresHandle(), "", text.constData(), 0, nullptr);
                if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                    state = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE));
                    message = QString::fromUtf8(PQresultErrorMessage(result));
                }
                PQclear(result);
            } else {
                const QByteArray text = statement.sql.toUtf8();
                sqlite3_stmt *prepared = nullptr;
                if (sqlite3_prepare_v2(server.sqliteHandle(), text.constData(), int(text.size()),
                                       &prepared, nullptr) != SQLITE_OK)
                    message = QString::fromUtf8(sqlite3_errmsg(server.sqliteHandle()));
                sqlite3_finalize(prepared);
            }
            if (message.isEmpty())
                continue;
            const QString detail =
                seed.name + u": "_s + message.trimmed() + u"\n  "_s + statement.sql;
            QVERIFY2(!library, qPrintable(detail));
            QVERIFY2(!isSyntaxError(state, message), qPrintable(detail));
        }
    }
    QVERIFY(translated >= 10);
}

QTEST_GUILESS_MAIN(tst_Corpus)
#include "tst_corpus.moc"
