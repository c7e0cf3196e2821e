#include "pluginlibrary_p.h"

#include "app/dialogs.h"
#include "app/libraryapplication.h"
#include "data/datamodule_library.h"
#include "data/regionalsetup.h"
#include "data/u_korva.h"
#include "db/database.h"
#include "db/daynumber.h"
#include "db/dberror.h"
#include "errors/tf_erro.h"
#include "reports/tf_rsumarioinventariofisico.h"
#include "search/tf_pesquisaglobal.h"
#include "search/tf_pesquisaglobal2.h"
#include "search/tf_pesquisaglobal5.h"
#include "search/tf_pesquisaglobal5report.h"
#include "server/connectionsetup.h"
#include "server/postgressetup.h"

#include <QApplication>
#include <QPointer>
#include <memory>

namespace plugin {

namespace {

// finish() leaves this set, so onUnload() still destroys the windows after LibExit has run.
bool started = false;
// The data module is no window; the library holds it here in place of the
// application object.
std::unique_ptr<TDataModule_Library> dataModule;

template <class Dialog> void create(Dialog *&reference)
{
    reference = new Dialog(nullptr);
    app::LibraryApplication::instance().own(reference);
}

template <class Object> void free(Object *&reference)
{
    Object *object = reference;
    if (!object)
        return;
    // Cleared before the delete, so code run by the destructor finds null. The null check above
    // lets finish() run twice, at LibExit and again at unload.
    reference = nullptr;
    delete object;
}

} // namespace

bool isStarted()
{
    return started;
}

void startUp()
{
    if (started)
        return;
    app::LibraryApplication::instance().ensureGuiApplication();
    create(F_PesquisaGlobal);
    create(F_PesquisaGlobal2);
    create(F_PesquisaGlobal5);
    create(F_PesquisaGlobal5Report);
    create(F_Erro);
    dataModule = std::make_unique<TDataModule_Library>();
    DataModule_Library = dataModule.get();

    applyRegionalSettings();
    started = true;

    // The database may have to connect by itself before any DBSync (a report
    // opened first): the back end the settings name is ready for it. A driver
    // the library does not have is said when the database first connects, or
    // by DBSync.
    try {
        registerBackEnd(DataModule_Library->Database1->driverName());
    } catch (const db::DbError &) {
    }
}

void registerBackEnd(const QString &driverName)
{
    // The host's handle, adopted at DBSync, is a connection to the server on
    // this back end; only the one named is registered.
    if (driverName.compare(QStringLiteral("SQLITE"), Qt::CaseInsensitive) == 0)
        server::registerSqliteBackEnd();
    else if (driverName.compare(QStringLiteral("POSTGRES"), Qt::CaseInsensitive) == 0)
        server::registerPostgresBackEnd();
    else
        throw db::DbError::make(
            QStringLiteral("The settings name the database driver \"%1\", which this library "
                           "does not have (SQLITE or POSTGRES)")
                .arg(driverName));
}

namespace {

// A wall-clock reading as whole seconds since a fixed day: its calendar date
// and time of day, whatever its QDateTime spec, the fraction of a second
// dropped as the server's clock drops it.
qint64 wallSeconds(const QDateTime &t)
{
    return t.date().toJulianDay() * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

} // namespace

bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    constexpr qint64 threeHours = 3 * 3600;
    return qAbs(wallSeconds(server) - wallSeconds(local)) <= threeHours;
}

void ExibeSumarioInventarioFisico(TF_RSumarioInventarioFisico *form, bool modal)
{
    if (!modal) {
        form->show();
        return;
    }
    // The guard turns null if the form is deleted meanwhile. Free releases the form on each way
    // out, the early return and exceptions included.
    QPointer<TF_RSumarioInventarioFisico> guard(form);
    struct Free
    {
        QPointer<TF_RSumarioInventarioFisico> &form;
        ~Free()
        {
            if (form)
                app::LibraryApplication::instance().release(form);
        }
    } free{guard};
    if (!clocksAgree(DataServidor(), db::wallClock(QDateTime::currentDateTime()))) {
        app::showWarning(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    form->exec();
}

void finish()
{
    free(F_PesquisaGlobal);
    free(F_PesquisaGlobal2);
    free(F_PesquisaGlobal5);
    free(F_PesquisaGlobal5Report);
    free(F_Erro);
    if (dataModule) {
        DataModule_Library = nullptr;
        dataModule.reset();
    }
}

} // namespace plugin
