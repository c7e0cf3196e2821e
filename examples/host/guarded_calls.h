/*
** The three exports, each called inside a C++ handler: an error raised in an
** export leaves it as a C++ exception, which C code cannot catch. Each
** returns 0 when the export returned, or -1 with the error's text in
** `message` (cut to `size` bytes, always ended by a NUL).
*/
#ifndef GUARDED_CALLS_H
#define GUARDED_CALLS_H

#include <stddef.h>
#include <sumario_inventario.h>

#ifdef __cplusplus
extern "C" {
#endif

int guarded_dbsync(DBSyncFunction dbSync, void *handle, char *message, size_t size);
int guarded_open(ExFRSumarioInventarioFisicoFunction open, unsigned char modal, char *message,
                 size_t size);
int guarded_exit(LibExitFunction libExit, char *message, size_t size);

#ifdef __cplusplus
}
#endif

#endif
