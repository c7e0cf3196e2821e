#pragma once

// Entry point of the SQLite extension with the server objects of the KORVA
// schemas. See korva_ext.cpp for what it registers and how to load it; C++
// programs linking si_server use the helpers of server.h instead.

#include <sqlite3.h>

#if defined(_WIN32)
#define KORVA_EXT_EXPORT __declspec(dllexport)
#else
#define KORVA_EXT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Registers the functions, the balance table function and the per-connection
// session table on `db`.
KORVA_EXT_EXPORT int sqlite3_korvaext_init(sqlite3 *db, char **pzErrMsg,
                                           const sqlite3_api_routines *pApi);

#ifdef __cplusplus
}
#endif
