#pragma once

#include "data/connectionsettings.h"
#include "data/datamodule_library.h"
#include "db/database.h"
#include "db/query.h"
#include "tests/support/testserver.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// A server database with the demo data, adopted by the library's data module
// as after a synchronisation with the host.
struct ErrorFixture
{
    ErrorFixture() : server(std::make_unique<TestServer>(TestServer::SmallDemo))
    {
        server->writeSettings();
        module = std::make_unique<TDataModule_Library>();
        DataModule_Library = module.get();
        module->Database1->setHandle(server->hostHandle());
    }

    ~ErrorFixture()
    {
        module.reset();
        server.reset();
        ConnectionSettings::setConfigPath(QString());
    }

    // Runs a statement on "Data_Base" as the library does.
    static void run(const QString &statement)
    {
        db::Query query(QStringLiteral("Data_Base"));
        query.setSql({statement});
        query.execSql();
    }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TDataModule_Library> module;
};

// Each time a modal window is found while this lives, `act` is given it; act
// must close it before returning. The windows met are recorded by object name.
class ModalWatcher
{
public:
    explicit ModalWatcher(std::function<void(QWidget *)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen.append(modal->objectName());
            m_act(modal);
        });
        m_timer.start();
    }

    QStringList seen;

private:
    std::function<void(QWidget *)> m_act;
    QTimer m_timer;
};
