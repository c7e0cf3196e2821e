// A host with an event loop of its own, as the ERP runs: one handler of its
// loop loads the plug-in, calls DBSync, opens the report, calls LibExit and
// unloads the library, all before the loop turns again; then the loop goes
// on for a while and the program ends. Any window, deferred deletion or
// queued call the library left behind would run after its code is gone.
//
//   menuhost modal|modeless|clock   exit status 0 when all went well
//   menuhost unsynced-modal|unsynced-modeless [unreachable]
//       the report opened before any DBSync, so that the library connects by
//       itself from its settings (pointed at no server with "unreachable");
//       the modeless form is given inventory 1 and its field left. Prints, a
//       line each, the modal windows met ("window NAME", "answered TEXT"), the
//       warehouse the form shows ("warehouse TEXT") and an error that left
//       the export ("export failed: TEXT").
#include "data/connectionsettings.h"
#include "plugin/sumario_inventario.h"
#include "tests/support/testserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <dlfcn.h>
#include <stdexcept>

namespace {

void say(const QString &line)
{
    QTextStream(stdout) << "menuhost: " << line << '\n';
}

QWidget *reportForm()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("F_RSumarioInventarioFisico") && w->isVisible())
            return w;
    return nullptr;
}

// The user, on the report's modeless form: types inventory 1 and leaves the
// field, as the report's first query needs the database.
void giveInventory(QWidget *form)
{
    QApplication::setActiveWindow(form);
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        throw std::runtime_error("the report form never became active");
    auto *edit = form->findChild<QLineEdit *>(QStringLiteral("edtInventario"));
    if (!edit)
        throw std::runtime_error("the report form has no inventory field");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Return);
    if (auto *label = form->findChild<QLabel *>(QStringLiteral("lblAlmoxarifado")))
        say(QStringLiteral("warehouse ") + label->text());
}

int openedAndUnloaded(TestServer &server, bool modal, bool synced)
{
    // The user, while a window is modal: Alt+S on the form, Enter on a
    // message box; each window met is said once.
    QTimer user;
    user.setInterval(50);
    QWidget *lastSeen = nullptr;
    QObject::connect(&user, &QTimer::timeout, [&lastSeen, synced] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        auto *box = qobject_cast<QMessageBox *>(window);
        if (!synced && window != lastSeen)
            say(box ? QStringLiteral("answered ") + box->text()
                    : QStringLiteral("window ") + window->objectName());
        lastSeen = window;
        if (box)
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
    if (synced) {
        dbSync(0, server.hostHandle(), 0);
        open(0, modal ? 1 : 0);
    } else {
        try {
            open(0, modal ? 1 : 0);
            if (!modal) {
                QWidget *form = reportForm();
                if (!form)
                    throw std::runtime_error("the modeless form is not shown");
                giveInventory(form);
            }
        } catch (const std::exception &e) {
            say(QStringLiteral("export failed: ") + QString::fromUtf8(e.what()));
        }
    }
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
    const QStringList modes{QStringLiteral("modal"), QStringLiteral("modeless"),
                            QStringLiteral("clock"), QStringLiteral("unsynced-modal"),
                            QStringLiteral("unsynced-modeless")};
    if (!modes.contains(mode)) {
        QTextStream(stderr) << "usage: menuhost modal|modeless|clock|unsynced-modal|"
                               "unsynced-modeless [unreachable]\n";
        return 2;
    }
    const bool synced = !mode.startsWith(QStringLiteral("unsynced-"));
    const bool modal =
        mode != QStringLiteral("modeless") && mode != QStringLiteral("unsynced-modeless");
    TestServer server(TestServer::SmallDemo);
    const QString settingsFile = server.writeSettings();
    qputenv("SUMARIO_CONFIG", settingsFile.toUtf8());
    QTemporaryDir nowhere;
    if (app.arguments().value(2) == QStringLiteral("unreachable")) {
        ConnectionSettings settings = ConnectionSettings::load(settingsFile);
        settings.file = nowhere.filePath(QStringLiteral("missing.db"));
        settings.host = nowhere.path(); // a socket folder where no server listens
        settings.save(settingsFile);
    }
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
            status = openedAndUnloaded(server, modal, synced);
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
