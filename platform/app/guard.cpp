#include "app/guard.h"

#include "app/abort.h"
#include "app/libraryapplication.h"
#include "base/error.h"

#include <cstdio>

namespace app {

namespace {

void report(QObject *sender, const std::exception &error)
{
    LibraryApplication &app = LibraryApplication::instance();
    try {
        app.handleException(sender, error);
    } catch (const Abort &) {
    } catch (const std::exception &second) {
        // The handler itself failed while reporting: show both messages with
        // the plain box, the original one included, so nothing is lost.
        const base::Error both(base::Error::textOf(second) + QStringLiteral("\n\n") +
                               base::Error::textOf(error));
        try {
            app.showDefault(both);
        } catch (...) {
            std::fprintf(stderr, "%s\n", both.what());
        }
    } catch (...) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

} // namespace

bool guard(QObject *sender, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Abort &) {
    } catch (const std::exception &error) {
        report(sender, error);
    } catch (...) {
        report(sender, base::Error(QStringLiteral("Unknown error")));
    }
    return false;
}

} // namespace app
