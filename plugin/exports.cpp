#include "plugin/sumario_inventario.h"

#include "app/libraryapplication.h"
#include "data/datamodule_library.h"
#include "db/database.h"
#include "errors/tf_erro.h"
#include "i18n/langdispatcher.h"
#include "pluginlibrary_p.h"
#include "reports/tf_rsumarioinventariofisico.h"

#include <QApplication>
#include <cstdio>

#define SUMARIO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool finished = false;

// Load: with a host QApplication in place, the long-lived objects are made
// now; otherwise at the first export.
__attribute__((constructor)) void onLoad()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        plugin::startUp();
}

// Unload: every window still open goes before the library's code does. A
// host that never called LibExit is told so.
__attribute__((destructor)) void onUnload()
{
    if (!plugin::isStarted())
        return;
    if (!finished)
        std::fputs("sumario-inventario: Need call LibExit before free library!\n", stderr);
    if (QCoreApplication::instance()) {
        plugin::finish();
        app::LibraryApplication::instance().destroyWindows();
    }
    app::LibraryApplication::instance().clearExceptionHandler();
}

} // namespace

SUMARIO_EXPORT void DBSync(intptr_t, void *databaseHandle, intptr_t)
{
    plugin::startUp();
    app::LibraryApplication &app = app::LibraryApplication::instance();
    app.applicationWindow();
    app.setExceptionHandler(
        [](QObject *sender, const std::exception &error) { F_Erro->Translate(sender, error); });
    plugin::registerBackEnd(DataModule_Library->Database1->driverName());
    const int language = DataModule_Library->SincronizaSessao(databaseHandle);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

SUMARIO_EXPORT void Ex_F_RSumarioInventarioFisico(intptr_t, unsigned char modal)
{
    plugin::startUp();
    auto *form = new TF_RSumarioInventarioFisico(nullptr);
    app::LibraryApplication::instance().own(form);
    // A modeless form closed by the user is only hidden; it lives until unload.
    plugin::ExibeSumarioInventarioFisico(form, modal != 0);
}

SUMARIO_EXPORT void LibExit()
{
    plugin::finish();
    finished = true;
}
