/*
 * Wraps each export in a lambda with its fixed arguments, so that one template can turn whatever
 * it throws into a return code and a text.
 */
#include "guarded_calls.h"

#include <cstdio>
#include <exception>

namespace {

// On success `message` is left untouched, so its content means something only after -1.
template <typename Call> int guarded(Call call, char *message, size_t size)
{
    try {
        call();
        return 0;
    } catch (const std::exception &error) {
        // Copied here because `error` ends with the handler.
        std::snprintf(message, size, "%s", error.what());
    } catch (...) {
        std::snprintf(message, size, "an error of an unknown kind");
    }
    return -1;
}

} // namespace

extern "C" int guarded_dbsync(DBSyncFunction dbSync, void *handle, char *message, size_t size)
{
    return guarded([=] { dbSync(0, handle, 0); }, message, size);
}

extern "C" int guarded_open(ExFRSumarioInventarioFisicoFunction open, unsigned char modal,
                            char *message, size_t size)
{
    return guarded([=] { open(0, modal); }, message, size);
}

extern "C" int guarded_exit(LibExitFunction libExit, char *message, size_t size)
{
    return guarded([=] { libExit(); }, message, size);
}
