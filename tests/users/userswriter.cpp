// Another program on the same database: it writes main-table rows (the same
// values again, and a row no report reads, added and taken away) and rows of
// its own session, in a loop, until the stop file appears. It waits for locks
// as a well-behaved program does. Prints "writes N failures M" and ends with
// status 1 when any write failed.
//
//   users_writer DATABASE STOPFILE

#include "server/connectionsetup.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

bool exec(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "users_writer: %s\n", error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: users_writer DATABASE STOPFILE\n", stderr);
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "users_writer: %s\n", sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    server::setUpConnection(db);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int writes = 0;
    int failures = 0;
    for (long i = 1;
         !std::filesystem::exists(argv[2]) && std::chrono::steady_clock::now() < deadline; ++i) {
        const std::string n = std::to_string(i);
        const bool ok =
            exec(db, "BEGIN IMMEDIATE") &&
            exec(db, "UPDATE KORVA_PCP__INVENTARIO_CONTAGEM SET USUARIO = USUARIO "
                     "WHERE ID_INVENTARIO_CONTAGEM IN (SELECT ID_INVENTARIO_CONTAGEM "
                     "FROM KORVA_PCP__INVENTARIO_CONTAGEM WHERE ID_INVENTARIO_CONTAGEM > 0 "
                     "ORDER BY ID_INVENTARIO_CONTAGEM LIMIT 200 OFFSET " +
                         std::to_string((i * 200) % 2000) + ")") &&
            exec(db,
                 "DELETE FROM KORVA_PCP__INVENTARIO_CONTAGEM WHERE ID_INVENTARIO_CONTAGEM < 0") &&
            exec(db, "INSERT INTO KORVA_PCP__INVENTARIO_CONTAGEM VALUES (-" + n +
                         ", -1, -1, 'S', NULL, 'USERS_WRITER')") &&
            exec(db, "COMMIT") &&
            exec(db, "INSERT INTO temp.KORVA__KORVA_SESSION (NAME, C_VALUE, N_VALUE) "
                     "VALUES ('USERS_WRITER', 'row', " +
                         n + ")");
        if (ok) {
            ++writes;
        } else {
            ++failures;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!exec(db, "DELETE FROM KORVA_PCP__INVENTARIO_CONTAGEM WHERE ID_INVENTARIO_CONTAGEM < 0"))
        ++failures;
    sqlite3_close_v2(db);
    std::printf("writes %d failures %d\n", writes, failures);
    return failures == 0 ? 0 : 1;
}
