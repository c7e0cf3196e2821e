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
//   menuhost busy PDF
//       a host that keeps using the connection it handed over: a timer of
//       its own runs a statement on it every millisecond while the modeless
//       form previews the boxed report to its last page and back, and while
//       the modal form prints it to the file PDF (the small demo's inventory
//       1 with 300 products more, each with three counted boxes; previewed
//       twice). Prints what it met ("window NAME" for a window it did not
//       expect, "answered TEXT", "host statement failed: TEXT", "handle busy
//       on the host's turn"), then "pages N", "host statements N answered N,
//       N in the previews, N in the modal form" and "after LibExit: TEXT"
//       (the host's own query on its connection once the library is done).
#include "data/connectionsettings.h"
#include "plugin/sumario_inventario.h"
#include "tests/support/testserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <dlfcn.h>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

namespace {

// The plug-in loaded as a host loads it, with its three exports.
struct Plugin
{
    void *library;
    DBSyncFunction dbSync;
    ExFRSumarioInventarioFisicoFunction open;
    LibExitFunction libExit;
};

Plugin loadPlugin()
{
    void *library = dlopen(SUMARIO_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(dlerror());
    const Plugin plugin{library, reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync")),
                        reinterpret_cast<ExFRSumarioInventarioFisicoFunction>(
                            dlsym(library, "Ex_F_RSumarioInventarioFisico")),
                        reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"))};
    if (!plugin.dbSync || !plugin.open || !plugin.libExit)
        throw std::runtime_error("an export is missing");
    return plugin;
}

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

    const Plugin plugin = loadPlugin();
    void *library = plugin.library;
    const auto dbSync = plugin.dbSync;
    const auto open = plugin.open;
    const auto libExit = plugin.libExit;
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

// The host's own use of its connection, straight through the native client
// library as a host written in any language makes it, on its UI thread.
class HostStatements
{
public:
    explicit HostStatements(TestServer &server)
        : m_sqlite(server.sqliteHandle()), m_postgres(server.postgresHandle())
    {
        if (m_sqlite)
            sqlite3_trace_v2(m_sqlite, SQLITE_TRACE_STMT, &HostStatements::traced, this);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { runOne(); });
        m_timer.setInterval(1);
    }
    ~HostStatements()
    {
        if (m_sqlite)
            sqlite3_trace_v2(m_sqlite, 0, nullptr, nullptr);
    }
    HostStatements(const HostStatements &) = delete;
    HostStatements &operator=(const HostStatements &) = delete;

    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    int sent() const { return m_sent; }
    int answered() const { return m_answered; }
    // Statements a thread other than the host's ran on its handle (SQLite,
    // which says who runs what).
    int foreign() const { return m_foreign; }

    // One statement's first value, as text; an error's text prefixed "error: ".
    QString value(const char *sql)
    {
        if (m_postgres) {
            PGresult *result = PQexec(m_postgres, sql);
            QString text;
            if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
                text = QString::fromUtf8(PQgetvalue(result, 0, 0));
            else
                text = QStringLiteral("error: ") +
                       QString::fromUtf8(PQerrorMessage(m_postgres)).trimmed();
            PQclear(result);
            return text;
        }
        sqlite3_stmt *stmt = nullptr;
        QString text;
        if (sqlite3_prepare_v2(m_sqlite, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        else
            text = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_sqlite));
        sqlite3_finalize(stmt);
        return text;
    }

private:
    bool stepping() const
    {
        for (sqlite3_stmt *stmt = sqlite3_next_stmt(m_sqlite, nullptr); stmt;
             stmt = sqlite3_next_stmt(m_sqlite, stmt)) {
            if (sqlite3_stmt_busy(stmt))
                return true;
        }
        return false;
    }

    static int traced(unsigned, void *context, void *, void *)
    {
        auto *self = static_cast<HostStatements *>(context);
        if (std::this_thread::get_id() != self->m_thread)
            ++self->m_foreign;
        return 0;
    }

    void runOne()
    {
        // On the host's turn the handle is idle: nothing of the library's
        // is under way on it (no result pending, no statement mid-step).
        if (m_postgres ? PQtransactionStatus(m_postgres) == PQTRANS_ACTIVE || PQisBusy(m_postgres)
                       : stepping()) {
            if (!m_saidBusy)
                say(QStringLiteral("handle busy on the host's turn"));
            m_saidBusy = true;
        }
        ++m_sent;
        const QString answer = value("SELECT 1");
        if (answer == QStringLiteral("1")) {
            ++m_answered;
        } else if (m_failures++ < 3) {
            say(QStringLiteral("host statement failed: ") + answer);
        }
    }

    sqlite3 *m_sqlite;
    PGconn *m_postgres;
    QTimer m_timer;
    const std::thread::id m_thread = std::this_thread::get_id();
    std::atomic<int> m_foreign{0};
    int m_sent = 0;
    int m_answered = 0;
    int m_failures = 0;
    bool m_saidBusy = false;
};

template <typename T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string(window->objectName().toStdString()) + " has no " +
                                 name);
    return found;
}

// The user on the report form (modeless or modal): inventory 1, its boxes.
void fillForm(QWidget *form)
{
    auto *edit = child<QLineEdit>(form, "edtInventario");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Return);
    child<QCheckBox>(form, "cbCaixas")->setChecked(true);
}

// Drives the library's modal windows as a user: pages the preview to its
// last page and back, prints the modal form to the PDF file, answers every
// message box (said, as none is expected).
class User
{
public:
    User(const QString &pdf, const HostStatements &host) : m_pdf(pdf), m_host(host)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.setInterval(10);
        m_timer.start();
    }
    int pages() const { return m_pages; }
    // The host's statements sent while a preview was open, and while the
    // modal form was.
    int inPreview() const { return m_inPreview; }
    int inModalForm() const { return m_inModalForm; }

private:
    void later(std::function<void()> action)
    {
        // Out of the timer's own call: the action may open a nested loop.
        QTimer::singleShot(0, &m_timer, std::move(action));
    }

    void step()
    {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            if (box != m_lastBox)
                say(QStringLiteral("answered ") + box->text());
            m_lastBox = box;
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        const QString name = window->objectName();
        if (name == QStringLiteral("F_Preview"))
            return page(window);
        if (name == QStringLiteral("F_RSumarioInventarioFisico")) {
            if (window == m_modalForm)
                return;
            m_modalForm = window;
            const int before = m_host.sent();
            fillForm(window);
            auto *print = child<QAbstractButton>(window, "B_Imprime");
            later([this, window, print, before] {
                // The form stays open a moment before and after the print,
                // its loop running the host's timer.
                QTest::qWait(30);
                print->click();
                QTest::qWait(30);
                // Printed: the form is closed with its close box.
                m_inModalForm += m_host.sent() - before;
                window->close();
            });
            return;
        }
        if (window->inherits("QPrintDialog")) {
            auto *printers = window->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *file = window->findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!printers || !file)
                throw std::runtime_error("the print dialog has no file printer");
            printers->setCurrentIndex(printers->count() - 1); // the PDF file
            file->setText(m_pdf);
            later([window] { static_cast<QDialog *>(window)->accept(); });
            return;
        }
        if (window != m_lastOther)
            say(QStringLiteral("window ") + name);
        m_lastOther = window;
        window->close();
    }

    // A few pages on, then the last page and the first a few times over, a
    // move a turn of the loop (the pages not yet asked for are made between
    // them); then the preview is closed.
    void page(QWidget *preview)
    {
        if (m_previewOpened < 0)
            m_previewOpened = m_host.sent();
        if (m_pending)
            return;
        m_pending = true;
        later([this, preview] {
            m_pending = false;
            const int move = m_moves++ % kMoves;
            if (move == kMoves - 1) {
                m_inPreview += m_host.sent() - m_previewOpened;
                m_previewOpened = -1;
                child<QAbstractButton>(preview, "B_Sair")->click();
                return;
            }
            const char *button = move < kNext              ? "SpeedButton5"
                                 : (move - kNext) % 2 == 0 ? "SpeedButton6"
                                                           : "SpeedButton3";
            child<QAbstractButton>(preview, button)->click();
            if (qstrcmp(button, "SpeedButton6") == 0)
                m_pages = child<QLineEdit>(preview, "NumEdit1")->text().toInt();
        });
    }

    static constexpr int kNext = 8;
    static constexpr int kMoves = kNext + 13;
    QString m_pdf;
    QTimer m_timer;
    QWidget *m_lastBox = nullptr;
    QWidget *m_lastOther = nullptr;
    QWidget *m_modalForm = nullptr;
    const HostStatements &m_host;
    int m_previewOpened = -1;
    int m_inPreview = 0;
    int m_inModalForm = 0;
    int m_moves = 0;
    bool m_pending = false;
    int m_pages = 0;
};

// Inventory 1 made long enough to page through for a while: 300 more
// products, each with three boxes counted in its warehouse before the base
// date.
void lengthenInventory(TestServer &server)
{
    constexpr int kProducts = 300;
    constexpr int kBoxes = 3;
    constexpr int kPerBlock = 50;
    for (int first = 1; first <= kProducts; first += kPerBlock) {
        QString block = QStringLiteral("BEGIN ");
        for (int k = first; k < first + kPerBlock; ++k) {
            const int produto = 900000 + k;
            const int inventarioProduto = 100000 + k;
            block += QStringLiteral("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, "
                                    "CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO, UNIDADE) VALUES "
                                    "(%1, %2, %3, 'PRODUTO EXTRA %4', 'KG'); ")
                         .arg(produto)
                         .arg(990000 + k)
                         .arg(880000 + k)
                         .arg(k, 4, 10, QLatin1Char('0'));
            block +=
                QStringLiteral("INSERT INTO KORVA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO_PRODUTO, "
                               "ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (%1, 1, %2); ")
                    .arg(inventarioProduto)
                    .arg(produto);
            for (int b = 0; b < kBoxes; ++b) {
                const int caixa = 9000000 + k * kBoxes + b;
                block +=
                    QStringLiteral("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, "
                                   "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, "
                                   "PESO, DATA_ETIQUETA) VALUES (%1, %1, %2, 1, %3, :ETIQUETA); ")
                        .arg(caixa)
                        .arg(produto)
                        .arg(20 + b);
                block += QStringLiteral("INSERT INTO KORVA_PCP.INVENTARIO_CONTAGEM "
                                        "(ID_INVENTARIO_CONTAGEM, ID_INVENTARIO_PRODUTO, "
                                        "ID_LOTE_ENTRADA, LEITURA) VALUES (%1, %2, %1, 'M'); ")
                             .arg(caixa)
                             .arg(inventarioProduto);
            }
        }
        block += QStringLiteral("END;");
        server.run(block,
                   {{QStringLiteral("ETIQUETA"), QDateTime(QDate(2024, 3, 10), QTime(12, 0))}});
    }
}

int busyHost(TestServer &server, const QString &pdf)
{
    lengthenInventory(server);
    HostStatements host(server);
    const Plugin plugin = loadPlugin();
    void *library = plugin.library;
    const auto dbSync = plugin.dbSync;
    const auto open = plugin.open;
    const auto libExit = plugin.libExit;
    dbSync(0, server.hostHandle(), 0);
    host.start();
    User user(pdf, host);

    open(0, 0);
    QWidget *form = reportForm();
    if (!form)
        throw std::runtime_error("the modeless form is not shown");
    QApplication::setActiveWindow(form);
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        throw std::runtime_error("the report form never became active");
    fillForm(form);
    for (int run = 0; run < 2; ++run) {
        QTest::qWait(50);
        child<QAbstractButton>(form, "B_Visualiza")->click(); // until the preview closes
    }
    QTest::qWait(50);
    form->close();

    open(0, 1); // until the modal form closes
    QTest::qWait(50);
    libExit();
    host.stop();
    say(QStringLiteral("pages %1").arg(user.pages()));
    say(QStringLiteral("host statements %1 answered %2, %3 in the previews, %4 in the modal form")
            .arg(host.sent())
            .arg(host.answered())
            .arg(user.inPreview())
            .arg(user.inModalForm()));
    if (host.foreign() > 0)
        say(QStringLiteral("statements run on another thread: %1").arg(host.foreign()));
    say(QStringLiteral("after LibExit: ") +
        host.value(server.postgresHandle() ? "SELECT COUNT(*) FROM korva_fis.empresa"
                                           : "SELECT COUNT(*) FROM KORVA_FIS__EMPRESA"));
    if (dlclose(library) != 0)
        throw std::runtime_error(dlerror());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    const QStringList modes{QStringLiteral("modal"),
                            QStringLiteral("modeless"),
                            QStringLiteral("clock"),
                            QStringLiteral("unsynced-modal"),
                            QStringLiteral("unsynced-modeless"),
                            QStringLiteral("busy")};
    if (!modes.contains(mode)) {
        QTextStream(stderr) << "usage: menuhost modal|modeless|clock|unsynced-modal|"
                               "unsynced-modeless [unreachable] | busy PDF\n";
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
            status = mode == QStringLiteral("busy") ? busyHost(server, app.arguments().value(2))
                                                    : openedAndUnloaded(server, modal, synced);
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
