#include "plugin/sumario_inventario.h"
#include "tests/support/testserver.h"

#include <QApplication>
#include <QTest>
#include <dlfcn.h>

// A host that unloads the plug-in without calling LibExit first: the
// library says so on the standard error stream, frees what it still owns,
// and nothing crashes.
class tst_PluginUnload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unloadWithoutLibExit();
};

void tst_PluginUnload::unloadWithoutLibExit()
{
    TestServer server(TestServer::SmallDemo);
    qputenv("SUMARIO_CONFIG", server.writeSettings().toUtf8());
    void *library = dlopen(SUMARIO_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    auto open = reinterpret_cast<ExFRSumarioInventarioFisicoFunction>(
        dlsym(library, "Ex_F_RSumarioInventarioFisico"));
    dbSync(0, server.hostHandle(), 0);
    open(0, 0);
    open(0, 0);
    QCOMPARE(dlclose(library), 0);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(w->objectName() != QStringLiteral("F_RSumarioInventarioFisico"),
                 "a form outlived the library");
    QCOMPARE(server.value(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.EMPRESA")),
             QStringLiteral("2"));
}

QTEST_MAIN(tst_PluginUnload)
#include "tst_pluginunload.moc"
