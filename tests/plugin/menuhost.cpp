// A host with an event loop of its own, as the ERP runs: one handler of its
// loop loads the plug-in, calls DBSync, opens the report, calls LibExit and
// unloads the library, all before the loop turns again; then the loop goes
// on for a while and the program ends. Any window, deferred deletion or
// queued call the library left behind would run after its code is gone.
//
//   menuhost modal|modeless|clock   exit status 0 when all went well
#include "plugin/sumario_inventario.h"
#include "tests/support/testserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <dlfcn.h>
#include <stdexcept>

namespace {

int openedAndUnloaded(TestServer &server, bool modal)
{
    // The user, while the report is modal: Alt+S on the form, Enter on a
    // message box.
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        if (qobject_cast<QMessageBox *>(window))
            QTest::keyClick(window, Qt::Key_Return);
        else
            QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
    });
    user.start();

    void *library = dlopen(SUMARIO_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(dlerror());
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    auto open = reinterpret_cast<ExFRSumarioInventarioFisicoFunction>(
        dlsym(library, "Ex_F_RSumarioInventarioFisico"));
    auto libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    if (!dbSync || !open || !libExit)
        throw std::runtime_error("an export is missing");
    dbSync(0, server.hostHandle(), 0);
    open(0, modal ? 1 : 0);
    libExit();
    if (dlclose(library) != 0)
        throw std::runtime_error(dlerror());

    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName().startsWith(QStringLiteral("F_")))
            throw std::runtime_error("a window of the library outlived it: " +
                                     w->objectName().toStdString());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    if (mode != QStringLiteral("modal") && mode != QStringLiteral("modeless") &&
        mode != QStringLiteral("clock")) {
        QTextStream(stderr) << "usage: menuhost modal|modeless|clock\n";
        return 2;
    }
    TestServer server(TestServer::SmallDemo);
    qputenv("SUMARIO_CONFIG", server.writeSettings().toUtf8());
    if (mode == QStringLiteral("clock"))
        server.setServerNow(QDateTime::currentDateTime().addSecs(4 * 3600));

    // The host's own main window stays open throughout, as the ERP's does.
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("HostMainWindow"));
    mainWindow.resize(300, 200);
    mainWindow.show();

    int status = 0;
    QTimer::singleShot(0, &mainWindow, [&] {
        try {
            status = openedAndUnloaded(server, mode != QStringLiteral("modeless"));
        } catch (const std::exception &e) {
            QTextStream(stderr) << "menuhost: " << e.what() << '\n';
            status = 1;
        }
        // The loop goes on: repaints, timers and whatever was posted.
        QTimer::singleShot(500, &app, [&app] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app.quit();
        });
    });
    const int loop = app.exec();
    return loop != 0 ? loop : status;
}
