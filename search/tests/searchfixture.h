#pragma once

#include "app/libraryapplication.h"
#include "db/database.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testserver.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

// A throw-away server with the table ITENS, the library's database attached
// to it, the application-wide handler recording what reaches it, and the
// library's message boxes answered (and recorded) by `dialogs`.
//
// ITENS (CODIGO, NOME, ATIVO):
//   1 'Carne bovina' 1, 2 'Carne suína' 1, 3 'Pão d''água' 0,
//   4 'Lista -- /* nota */' 1, 5 '100% puro' 1, 6 'A_B' 0, 7 'AxB' 1,
//   8 NULL 1, 9 'carne moída' 0
struct SearchFixture
{
    SearchFixture() : server(TestServer::SchemaOnly)
    {
        server.createTable(QStringLiteral("ITENS"),
                           QStringLiteral("CODIGO NUMBER, NOME VARCHAR2(40), ATIVO NUMBER"));
        for (const char *row :
             {"1, 'Carne bovina', 1", "2, 'Carne suína', 1", "3, 'Pão d''água', 0",
              "4, 'Lista -- /* nota */', 1", "5, '100% puro', 1", "6, 'A_B', 0", "7, 'AxB', 1",
              "8, NULL, 1", "9, 'carne moída', 0"})
            server.run(QStringLiteral("INSERT INTO ITENS VALUES (%1)").arg(QString::fromUtf8(row)));
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setDriverName(TestServer::driverName());
        database.setHandle(server.hostHandle());
        app::LibraryApplication::instance().setExceptionHandler(
            [this](QObject *, const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    }
    ~SearchFixture()
    {
        app::LibraryApplication::instance().clearExceptionHandler();
        database.setHandle(nullptr);
    }

    ScriptedDialogs dialogs;
    TestServer server;
    db::Database database;
    QStringList errors;
};

inline QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Runs `script` once `dialog` shows; a dialog the script leaves open is then
// cancelled, so a failing check never hangs the test.
inline void whenShown(QDialog *dialog, const std::function<void()> &script)
{
    QTimer::singleShot(0, dialog, [dialog, script] {
        script();
        if (dialog->isVisible())
            dialog->reject();
    });
}
