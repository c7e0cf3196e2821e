#include "plugin/sumario_inventario.h"
#include "tests/support/testserver.h"
#include "tests/support/timezonescope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <dlfcn.h>
#include <functional>
#include <stdexcept>

// The plug-in as a host uses it: loaded with dlopen, handed the host's own
// native connection of the test run's back end (a sqlite3 * or a PGconn *),
// its three exports called, its windows driven as a user would.
class tst_Plugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void longLivedObjectsAtLoad();
    void regionalSettingsFromTheSettingsFile();
    void adoptionLeavesTheHostsSessionAlone();
    void languageFromSessionRows_data();
    void languageFromSessionRows();
    void modalClockCheck_data();
    void modalClockCheck();
    void twoModelessForms();
    void ordinaryErrorShowsTranslatedMessage();
    void accountingErrorShowsInconsistencies();
    void libExitTwice();

private:
    void addSession(const QString &name, const QString &value, int order);
    // Schema changes a test makes to break the server under the library: not
    // in the server dialect the library speaks, so written for each back end
    // and run on the host's connection as they stand.
    void alterSchema(const char *sqlite, const char *postgres);
    QList<QWidget *> reportForms() const;
    // Report forms in existence, hidden ones included.
    int allReportForms() const;
    QWidget *openModeless();
    // Runs `body`; while it runs, each modal window that opens is handed to
    // `onModal`, which must close it.
    void whileModal(const std::function<void()> &body,
                    const std::function<void(QWidget *)> &onModal);

    std::unique_ptr<TestServer> m_server;
    void *m_library = nullptr;
    DBSyncFunction m_dbSync = nullptr;
    ExFRSumarioInventarioFisicoFunction m_open = nullptr;
    LibExitFunction m_libExit = nullptr;
};

void tst_Plugin::initTestCase()
{
    m_server = std::make_unique<TestServer>(TestServer::SmallDemo);
    qputenv("SUMARIO_CONFIG", m_server->writeSettings().toUtf8());
    // The settings file names pt_BR; the environment names another locale,
    // which the file overrides.
    qputenv("SUMARIO_LOCALE", "en_US");
    // dlopen: the library's start-up runs now, with this program's
    // QApplication in place.
    m_library = dlopen(SUMARIO_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_library, dlerror());
    m_dbSync = reinterpret_cast<DBSyncFunction>(dlsym(m_library, "DBSync"));
    m_open = reinterpret_cast<ExFRSumarioInventarioFisicoFunction>(
        dlsym(m_library, "Ex_F_RSumarioInventarioFisico"));
    m_libExit = reinterpret_cast<LibExitFunction>(dlsym(m_library, "LibExit"));
    QVERIFY(m_dbSync && m_open && m_libExit);
}

void tst_Plugin::cleanupTestCase()
{
    // Unloading frees what the library still owns (the modeless forms).
    if (m_library)
        QCOMPARE(dlclose(m_library), 0);
    QVERIFY(reportForms().isEmpty());
    // The host's connection is still its own.
    QCOMPARE(m_server->value(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.EMPRESA")),
             QStringLiteral("2"));
}

void tst_Plugin::addSession(const QString &name, const QString &value, int order)
{
    m_server->run(QStringLiteral("INSERT INTO KORVA.KORVA_SESSION(NAME, C_VALUE, N_VALUE) "
                                 "VALUES ('*BDE*%1', '%2', %3)")
                      .arg(name, value)
                      .arg(order));
}

void tst_Plugin::alterSchema(const char *sqlite, const char *postgres)
{
    if (m_server->serverBackEnd() == TestServer::BackEnd::Postgres)
        m_server->execPostgres(QString::fromUtf8(postgres));
    else
        m_server->exec(QString::fromUtf8(sqlite));
}

QList<QWidget *> tst_Plugin::reportForms() const
{
    QList<QWidget *> forms;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("F_RSumarioInventarioFisico") && w->isVisible())
            forms << w;
    }
    return forms;
}

int tst_Plugin::allReportForms() const
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += w->objectName() == QStringLiteral("F_RSumarioInventarioFisico");
    return count;
}

QWidget *tst_Plugin::openModeless()
{
    const QList<QWidget *> before = reportForms();
    m_open(0, 0);
    for (QWidget *w : reportForms()) {
        if (!before.contains(w)) {
            QApplication::setActiveWindow(w);
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w))
                return nullptr;
            return w;
        }
    }
    return nullptr;
}

void tst_Plugin::whileModal(const std::function<void()> &body,
                            const std::function<void(QWidget *)> &onModal)
{
    QTimer timer;
    timer.setInterval(20);
    QWidget *handled = nullptr;
    connect(&timer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != handled && modal->isVisible()) {
            handled = modal;
            onModal(modal);
        }
    });
    timer.start();
    body();
    timer.stop();
}

void tst_Plugin::longLivedObjectsAtLoad()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        names << w->objectName();
    for (const char *name : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                             "F_PesquisaGlobal5Report", "F_Erro"})
        QVERIFY2(names.contains(QLatin1String(name)), name);
}

// The library's windows and pages show numbers in the settings file's locale;
// Qt is shared with the host, so its default locale tells.
void tst_Plugin::regionalSettingsFromTheSettingsFile()
{
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    QCOMPARE(QLocale().toString(2872.81, 'f', 2), QStringLiteral("2.872,81"));
}

// The library takes the host's connection as it is: its session's company
// stays the host's (the library's own set-up, which sets the company from
// "DEFAULT COMPANY", runs only on connections it makes itself), and the
// handle stays open and usable by the host.
void tst_Plugin::adoptionLeavesTheHostsSessionAlone()
{
    m_server->run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;"));
    addSession(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"), 1);
    m_dbSync(0, m_server->hostHandle(), 0);
    QCOMPARE(m_server->value(QStringLiteral("SELECT KORVA.PKG_KORVA.GET_EMPRESA FROM DUAL")),
             QStringLiteral("2"));
    m_server->run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
}

void tst_Plugin::languageFromSessionRows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("qtSaveAs"); // Qt's own dialogs follow the language
    QTest::newRow("english") << QStringLiteral("3") << QStringLiteral("&View")
                             << QStringLiteral("Save As");
    QTest::newRow("spanish") << QStringLiteral("2") << QStringLiteral("&Ver")
                             << QStringLiteral("Guardar como");
    QTest::newRow("not an integer")
        << QStringLiteral("x") << QStringLiteral("&Visualiza") << QStringLiteral("Salvar como");
    QTest::newRow("no row: the rows were taken")
        << QString() << QStringLiteral("&Visualiza") << QStringLiteral("Salvar como");
}

void tst_Plugin::languageFromSessionRows()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    if (!language.isNull())
        addSession(QStringLiteral("LANGUAGE"), language, 1);
    addSession(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"), 2);
    m_dbSync(0, m_server->hostHandle(), 0);
    QCOMPARE(m_server->value(QStringLiteral("SELECT COUNT(*) FROM KORVA.KORVA_SESSION")),
             QStringLiteral("0"));
    QWidget *form = openModeless();
    QVERIFY(form);
    auto *visualiza = form->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza"));
    QVERIFY(visualiza);
    QCOMPARE(visualiza->text(), caption);
    QFETCH(QString, qtSaveAs);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), qtSaveAs);
    form->close();
}

void tst_Plugin::modalClockCheck_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<bool>("formShown");
    const QByteArray saoPaulo("America/Sao_Paulo");
    QTest::newRow("2h59 ahead shows the form") << saoPaulo << 179 * 60 << true;
    QTest::newRow("3h01 ahead warns") << saoPaulo << 181 * 60 << false;
    QTest::newRow("3h01 behind warns") << saoPaulo << -181 * 60 << false;
    QTest::newRow("2h59 behind shows the form") << saoPaulo << -179 * 60 << true;
    // The server's clock has whole seconds; the computer's fraction of a
    // second does not count against it.
    QTest::newRow("exactly 3h ahead shows the form") << saoPaulo << 10800 << true;
    QTest::newRow("exactly 3h behind shows the form") << saoPaulo << -10800 << true;
    QTest::newRow("3h and 2 s ahead warns") << saoPaulo << 10802 << false;
    QTest::newRow("3h and 2 s behind warns") << saoPaulo << -10802 << false;
    // The clocks compare as they read: the zone's history (Buenos Aires kept
    // -3:53:48 in 1899, Recife -2:19:36) plays no part.
    QTest::newRow("Buenos Aires, 2h30 ahead shows the form")
        << QByteArray("America/Buenos_Aires") << 150 * 60 << true;
    QTest::newRow("Recife, 2h30 behind shows the form")
        << QByteArray("America/Recife") << -150 * 60 << true;
    QTest::newRow("Berlin, 3h01 ahead warns") << QByteArray("Europe/Berlin") << 181 * 60 << false;
}

void tst_Plugin::modalClockCheck()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, offsetSeconds);
    QFETCH(bool, formShown);
    const TimeZoneScope inZone(zone);
    // Half a second past the turn of a second, so that the check inside the
    // export reads the computer's clock within the same second as here, with
    // a fraction that would round up to the next one.
    for (int ms = QTime::currentTime().msec(); ms < 500 || ms > 530;
         ms = QTime::currentTime().msec())
        QThread::msleep(2);
    const QDateTime server = QDateTime::currentDateTime().addSecs(offsetSeconds);
    m_server->setServerNow(server);
    const int formsBefore = allReportForms();
    QStringList seen;
    whileModal([this] { m_open(0, 1); },
               [&](QWidget *modal) {
                   seen << modal->objectName();
                   if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                       seen << box->text();
                       box->button(QMessageBox::Ok)->click();
                   } else {
                       modal->close();
                   }
               });
    m_server->setServerNow({});
    if (formShown) {
        QCOMPARE(seen, QStringList{QStringLiteral("F_RSumarioInventarioFisico")});
    } else {
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last(),
                 QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    }
    // Either way the modal form is freed before the export returns: the host
    // may unload the library before its event loop turns again.
    QCOMPARE(allReportForms(), formsBefore);
    QVERIFY(reportForms().isEmpty());
}

void tst_Plugin::twoModelessForms()
{
    QWidget *first = openModeless();
    QWidget *second = openModeless();
    QVERIFY(first && second && first != second);
    QCOMPARE(reportForms().size(), 2);
    first->close();
    second->close();
}

void tst_Plugin::ordinaryErrorShowsTranslatedMessage()
{
    QWidget *form = openModeless();
    QVERIFY(form);
    alterSchema("ALTER TABLE KORVA_PCP__INVENTARIO RENAME TO INVENTARIO_GUARDADO",
                "ALTER TABLE korva_pcp.inventario RENAME TO inventario_guardado");
    auto *edit = form->findChild<QLineEdit *>(QStringLiteral("edtInventario"));
    QString shown;
    whileModal(
        [&] {
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("1"));
            QTest::keyClick(edit, Qt::Key_Return); // leaves the field: its exit fails
        },
        [&](QWidget *modal) {
            shown = modal->objectName();
            if (auto *memo = modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
                shown += QLatin1Char('|') + memo->toPlainText();
            modal->close();
        });
    alterSchema("ALTER TABLE INVENTARIO_GUARDADO RENAME TO KORVA_PCP__INVENTARIO",
                "ALTER TABLE korva_pcp.inventario_guardado RENAME TO inventario");
    QVERIFY2(shown.startsWith(QStringLiteral("F_Erro|")), qPrintable(shown));
    QVERIFY(shown.size() > 7);
    form->close();
}

void tst_Plugin::accountingErrorShowsInconsistencies()
{
    // A warehouse view that runs a failing posting: reading an inventory's
    // header raises the accounting error from inside the form's handler.
    alterSchema(
        "ALTER TABLE KORVA_MAT__ALMOXARIFADO RENAME TO ALMOXARIFADO_GUARDADO;"
        "CREATE VIEW KORVA_MAT__ALMOXARIFADO AS SELECT * FROM ALMOXARIFADO_GUARDADO "
        "WHERE KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(1, '000123') IS NULL;",
        "ALTER TABLE korva_mat.almoxarifado RENAME TO almoxarifado_guardado;"
        "CREATE VIEW korva_mat.almoxarifado AS SELECT * FROM korva_mat.almoxarifado_guardado "
        "WHERE korva_fis.pkg_contabilizacao__contabiliza_documento(1, '000123') IS NULL;"
        "GRANT SELECT ON korva_mat.almoxarifado TO korva_user;");
    QWidget *form = openModeless();
    QVERIFY(form);
    auto *edit = form->findChild<QLineEdit *>(QStringLiteral("edtInventario"));
    QString shown;
    int rows = -1;
    whileModal(
        [&] {
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("1"));
            QTest::keyClick(edit, Qt::Key_Tab);
        },
        [&](QWidget *modal) {
            shown = modal->objectName();
            if (auto *grid = modal->findChild<QTableView *>())
                rows = grid->model()->rowCount();
            modal->close();
        });
    alterSchema("DROP VIEW KORVA_MAT__ALMOXARIFADO;"
                "ALTER TABLE ALMOXARIFADO_GUARDADO RENAME TO KORVA_MAT__ALMOXARIFADO;",
                "DROP VIEW korva_mat.almoxarifado;"
                "ALTER TABLE korva_mat.almoxarifado_guardado RENAME TO almoxarifado;");
    QCOMPARE(shown, QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    QCOMPARE(rows, 5);
    // Shown once, then cleared on the server.
    QCOMPARE(m_server->value(
                 QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
             QStringLiteral("0"));
    form->close();
}

void tst_Plugin::libExitTwice()
{
    QWidget *modeless = openModeless(); // lives on until unload
    QVERIFY(modeless);
    m_dbSync(0, m_server->hostHandle(), 0);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Salvar como"));
    m_libExit();
    // Qt's own texts are back to what the host had.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Save As"));
    m_libExit();
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        names << w->objectName();
    QVERIFY(!names.contains(QStringLiteral("F_Erro")));
    QVERIFY(!names.contains(QStringLiteral("F_PesquisaGlobal5")));
    QCOMPARE(reportForms().size(), 1);
}

QTEST_MAIN(tst_Plugin)
#include "tst_plugin.moc"
