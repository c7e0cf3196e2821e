#include "headless.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <unistd.h>

void prepareHeadlessRun()
{
    // Widgets and fonts are needed to lay out reports and to answer --help;
    // without a display the program runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toUtf8() + "/sumario-inventario-runtime-" +
                                   QByteArray::number(qulonglong(getuid()));
        QDir().mkpath(QString::fromUtf8(runtime));
        QFile::setPermissions(QString::fromUtf8(runtime), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
}
