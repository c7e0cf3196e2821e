/*
** example-host: the smallest host of the plug-in on the embedded database.
**
**   SUMARIO_CONFIG=settings.ini example-host [--modeless] DATABASE ROLE PASSWORD
**
** Opens DATABASE as the host's own sqlite3 *, loads the server's module into
** it, sets the session user, enables ROLE with PASSWORD, writes the session
** parameter rows, loads the plug-in, hands it the connection (DBSync), opens
** the report (modal: until the user closes it; --modeless: shown, and freed
** when the plug-in is unloaded, as a host without an event loop of its own
** sees it), calls LibExit and unloads the plug-in. The library reads its
** settings (driver SQLITE, regional locale) from SUMARIO_CONFIG.
**
** Exit status: 0 when all went well, 1 when a step failed (said on standard
** error), 2 for a wrong command line.
*/
#include "guarded_calls.h"

#include <dlfcn.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

static int failed(const char *what, const char *why)
{
    fprintf(stderr, "example-host: %s: %s\n", what, why);
    return 1;
}

/* Runs one statement with up to two text parameters. */
static int run(sqlite3 *db, const char *sql, const char *first, const char *second)
{
    sqlite3_stmt *stmt = NULL;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, NULL);
    if (rc == SQLITE_OK && first)
        rc = sqlite3_bind_text(stmt, 1, first, -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK && second)
        rc = sqlite3_bind_text(stmt, 2, second, -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        do
            rc = sqlite3_step(stmt);
        while (rc == SQLITE_ROW);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? 0 : failed(sql, sqlite3_errmsg(db));
}

/* How many session rows are left on the connection. */
static int sessionRowsLeft(sqlite3 *db)
{
    sqlite3_stmt *stmt = NULL;
    int left = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM temp.KORVA__KORVA_SESSION", -1, &stmt, NULL) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        left = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return left;
}

/* The host's connection, readied as the library expects to find it. */
static int ready(sqlite3 *db, const char *role, const char *password)
{
    char *error = NULL;
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_enable_load_extension(db, 1) != SQLITE_OK ||
        sqlite3_load_extension(db, EXAMPLE_KORVA_EXT, NULL, &error) != SQLITE_OK) {
        failed(EXAMPLE_KORVA_EXT, error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        return 1;
    }
    sqlite3_enable_load_extension(db, 0);
    /* The session rows: the names carry the *BDE* mark, N_VALUE their order. */
    static const char *const rows[][2] = {{"*BDE*LANGUAGE", "1"},
                                          {"*BDE*DEFAULT COMPANY", "1"},
                                          {"*BDE*SERVER NAME", "KORVA"},
                                          {"*BDE*USER NAME", "KORVA"}};
    if (run(db, "SELECT ORA_SET_USER(?1)", "KORVA", NULL) ||
        run(db, "SELECT ORA_SET_ROLE(?1, ?2)", role, password))
        return 1;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        if (run(db,
                "INSERT INTO temp.KORVA__KORVA_SESSION (NAME, C_VALUE, N_VALUE)"
                " VALUES (?1, ?2, (SELECT count(*) + 1 FROM temp.KORVA__KORVA_SESSION))",
                rows[i][0], rows[i][1]))
            return 1;
    }
    return 0;
}

/* Loads the plug-in, calls its three exports in order and unloads it. */
static int report(sqlite3 *db, unsigned char modal)
{
    char message[512];
    void *library = dlopen(EXAMPLE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return failed("loading the plug-in", dlerror());
    DBSyncFunction dbSync;
    ExFRSumarioInventarioFisicoFunction open;
    LibExitFunction libExit;
    /* dlsym returns data pointers; POSIX has them convertible to functions. */
    *(void **)&dbSync = dlsym(library, "DBSync");
    *(void **)&open = dlsym(library, "Ex_F_RSumarioInventarioFisico");
    *(void **)&libExit = dlsym(library, "LibExit");
    int status = 0;
    if (!dbSync || !open || !libExit)
        status = failed("loading the plug-in", "it lacks one of its three exports");
    else if (guarded_dbsync(dbSync, db, message, sizeof message) != 0)
        status = failed("DBSync", message);
    else if (sessionRowsLeft(db) != 0)
        status = failed("DBSync", "the session rows were not taken from the host's connection");
    else if (guarded_open(open, modal, message, sizeof message) != 0)
        status = failed("the report", message);
    else
        printf("example-host: the report was opened %s\n", modal ? "modal" : "modeless");
    /* LibExit even after a failure, before the library is unloaded. */
    if (libExit && guarded_exit(libExit, message, sizeof message) != 0)
        status = failed("LibExit", message);
    dlclose(library);
    return status;
}

int main(int argc, char **argv)
{
    unsigned char modal = 1;
    int first = 1;
    if (argc > 1 && strcmp(argv[1], "--modeless") == 0) {
        modal = 0;
        first = 2;
    }
    if (argc - first != 3) {
        fprintf(stderr, "usage: example-host [--modeless] DATABASE ROLE PASSWORD\n");
        return 2;
    }
    sqlite3 *db = NULL;
    if (sqlite3_open_v2(argv[first], &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) {
        failed(argv[first], db ? sqlite3_errmsg(db) : "cannot be opened");
        sqlite3_close(db);
        return 1;
    }
    int status = ready(db, argv[first + 1], argv[first + 2]);
    if (status == 0)
        status = report(db, modal);
    /* The connection is the host's: the library never closes it, and leaves
       no statement of its own open on it once unloaded. */
    if (sqlite3_close(db) != SQLITE_OK)
        status = failed(argv[first], sqlite3_errmsg(db));
    return status;
}
