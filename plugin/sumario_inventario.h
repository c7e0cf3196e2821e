/*
** sumario_inventario.h: the physical inventory summary plug-in, for hosts.
**
** A host loads libsumario_inventario.so on its user-interface thread and
** calls, in this order:
**
**   DBSync(0, handle, 0);                      once it has written the
**                                              session parameter rows
**   Ex_F_RSumarioInventarioFisico(0, modal);   as often as needed
**   LibExit();                                 once, before unloading
**
** `handle` is the host's open native connection of the driver the settings
** name (SUMARIO_CONFIG, key driver): for SQLITE, the host's `sqlite3 *` with
** the server extension loaded; for POSTGRES, the host's `PGconn *` to a
** database holding the server objects, readied as the server's connections
** are. The library adopts it as it is: it runs no set-up on it and never
** closes it. A driver the library does not have fails DBSync.
**
** The report may also be opened before any DBSync: the library then
** connects by itself with the settings' own parameters (and sets up its
** session with the settings' role), and a failure to connect leaves the
** export (modal) or is shown by the library (a modeless form's first query).
**
** The arguments marked unused are never read; pass anything.
**
** A modal call returns with its form already freed, so a host may call
** LibExit and unload the library straight after it, before its own event
** loop turns again. Modeless forms still open are freed at unload.
**
** Errors: an error raised inside an export (not inside an event of one of
** the library's windows) leaves the export as a C++ exception derived from
** std::exception (database errors as a std::runtime_error subclass); a C++
** host catches std::exception around each call. Errors inside window events
** are shown by the library itself.
**
** Version: SUMARIO_INVENTARIO_VERSION (sumario_inventario_version.h) is the
** version this header belongs to; sumario_inventario_loaded_version() the
** loaded library's. The library's SONAME carries the major number: a host
** built against one major version loads no other.
**
** Windows need a QApplication. When the host has none at load, the library's
** long-lived windows are made at the first export instead, in the same
** order, on a QApplication the library creates and owns.
*/
#ifndef SUMARIO_INVENTARIO_H
#define SUMARIO_INVENTARIO_H

#include <stdint.h>
#include <sumario_inventario_version.h>

#ifdef __cplusplus
extern "C" {
#endif

void DBSync(intptr_t unused1, void *databaseHandle, intptr_t unused3);
void Ex_F_RSumarioInventarioFisico(intptr_t unused, unsigned char modal);
void LibExit(void);

typedef void (*DBSyncFunction)(intptr_t, void *, intptr_t);
typedef void (*ExFRSumarioInventarioFisicoFunction)(intptr_t, unsigned char);
typedef void (*LibExitFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
