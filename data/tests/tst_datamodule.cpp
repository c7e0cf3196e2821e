/*
 * Runs the data module and the free query functions against a test server that is built anew for
 * each test row. init() writes the settings, builds the module and gives it the host's handle; the
 * tests then add the rows they need, call the code and check its answer or the state left behind.
 * Some tests drop the adopted handle so that the database connects by itself and goes through
 * Database1AfterConnect. The _data functions supply the values that QFETCH reads by column name,
 * so names and types must agree on both sides.
 */
#include "data/connectionsettings.h"
#include "data/datamodule_library.h"
#include "data/u_korva.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "i18n/langdispatcher.h"
#include "tests/support/testserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The data module and the utility queries on a real server database, with the
// library's database adopting the host's connection as after a synchronisation.
class tst_DataModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sessionRowsBecomeParameterLines_data();
    void sessionRowsBecomeParameterLines();
    void synchroniseTakesOverRowsAndLanguage_data();
    void synchroniseTakesOverRowsAndLanguage();
    void companyName_data();
    void companyName();
    void lookupField_data();
    void lookupField();
    void serverDateAndCompany();
    void afterConnectSetsRoleAndCompany_data();
    void afterConnectSetsRoleAndCompany();
    void failingQueryLeavesNoQueryBehind();
    void defaultParameterListFromSettings();
    void settingsGiveDriverOptions_data();
    void settingsGiveDriverOptions();

private:
    void addSession(const QString &name, const QString &value, double order);

    // Declared before the module so that it is destroyed after it, in the order cleanup() uses:
    // the module holds a handle that belongs to the server.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TDataModule_Library> m_module;
};

// The settings have to be written before the module is built, because its constructor loads them.
// Adopting the handle afterwards makes the queries use the server's own connection instead of
// opening one.
void tst_DataModule::init()
{
    m_server = std::make_unique<TestServer>();
    m_server->writeSettings();
    m_module = std::make_unique<TDataModule_Library>();
    DataModule_Library = m_module.get();
    m_module->Database1->setHandle(m_server->hostHandle());
}

// The module goes first since it still holds the server's handle; its destructor also clears
// DataModule_Library. An empty path makes configPath() fall back to the environment variable, so
// no later test reads this one's file.
void tst_DataModule::cleanup()
{
    m_module.reset();
    m_server.reset();
    ConnectionSettings::setConfigPath(QString());
}

// A null value is stored as NULL. Quotes are doubled for the SQL literal, so D'Or is written as
// 'D''Or'.
void tst_DataModule::addSession(const QString &name, const QString &value, double order)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    m_server->run(QStringLiteral("INSERT INTO KORVA.KORVA_SESSION(NAME, C_VALUE, N_VALUE) "
                                 "VALUES ('%1', %2, %3)")
                      .arg(name, value.isNull() ? QStringLiteral("NULL")
                                                : QLatin1Char('\'') + v + QLatin1Char('\''))
                      .arg(order));
}

void tst_DataModule::sessionRowsBecomeParameterLines_data()
{
    QTest::addColumn<QStringList>("rows"); // name|value|order
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left"); // rows still on the server
    // The rows go in with orders 3, 1 and 2 and come out as 1, 2, 3. A count of 0 left shows that
    // reading removes them.
    QTest::newRow("ordered by n_value")
        << QStringList{QStringLiteral("*BDE*USER NAME|KORVA|3"),
                       QStringLiteral("*BDE*LANGUAGE|3|1"),
                       QStringLiteral("*BDE*DEFAULT COMPANY|2|2")}
        << QStringLiteral("LANGUAGE=3\r\nDEFAULT COMPANY=2\r\nUSER NAME=KORVA\r\n")
        << QStringLiteral("0");
    // The marker is taken out wherever it stands, not just at the front.
    QTest::newRow("marker twice in the name")
        << QStringList{QStringLiteral("*BDE*SCHEMA*BDE* CACHE|x|1")}
        << QStringLiteral("SCHEMA CACHE=x\r\n") << QStringLiteral("0");
    // The marker is matched by exact case: the *bde* row adds no line and is the one row left.
    QTest::newRow("lower-case marker neither read nor deleted")
        << QStringList{QStringLiteral("*bde*LANGUAGE|2|1"), QStringLiteral("*BDE*LANGUAGE|3|2")}
        << QStringLiteral("LANGUAGE=3\r\n") << QStringLiteral("1");
    QTest::newRow("null value gives empty text")
        << QStringList{QStringLiteral("*BDE*PASSWORD||1")} << QStringLiteral("PASSWORD=\r\n")
        << QStringLiteral("0");
    QTest::newRow("no rows") << QStringList{} << QString() << QStringLiteral("0");
}

void tst_DataModule::sessionRowsBecomeParameterLines()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QFETCH(QString, left);
    for (const QString &row : rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        // split() gives an empty text for a missing value; it is turned into a null one so that
        // addSession() writes NULL.
        addSession(parts[0], parts[1].isEmpty() ? QString() : parts[1], parts[2].toDouble());
    }
    QCOMPARE(ParametrosSessaoBDE(), text);
    QCOMPARE(m_server->value(QStringLiteral("SELECT COUNT(*) FROM KORVA.KORVA_SESSION")), left);
}

void tst_DataModule::synchroniseTakesOverRowsAndLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("expected");
    QTest::newRow("english") << QStringLiteral("3") << 3;
    QTest::newRow("missing") << QString() << 1;
    QTest::newRow("not an integer") << QStringLiteral("2.5") << 1;
    QTest::newRow("out of range passed on") << QStringLiteral("7") << 7;
}

void tst_DataModule::synchroniseTakesOverRowsAndLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, expected);
    if (!language.isNull())
        addSession(QStringLiteral("*BDE*LANGUAGE"), language, 1);
    addSession(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2"), 2);
    db::Database *db = m_module->Database1;
    QCOMPARE(m_module->SincronizaSessao(m_server->hostHandle()), expected);
    QCOMPARE(db->handle(), static_cast<void *>(m_server->hostHandle()));
    QCOMPARE(db->paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("2"));
    // The module started with a SERVER NAME from the settings; its absence shows that the list is
    // replaced and not merged.
    QVERIFY(db->paramValue(QStringLiteral("SERVER NAME")).isNull());

    // A second synchronisation finds no rows: empty list, language 1.
    QCOMPARE(m_module->SincronizaSessao(m_server->hostHandle()), 1);
    QVERIFY(db->params().isEmpty());
    QCOMPARE(db->handle(), static_cast<void *>(m_server->hostHandle()));
}

void tst_DataModule::companyName_data()
{
    QTest::addColumn<double>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("zero is all") << 0.0 << QStringLiteral("<Todas>");
    QTest::newRow("negative is all") << -5.0 << QStringLiteral("<Todas>");
    QTest::newRow("missing company") << 99.0 << QString();
    // Only the unaccented letters are turned to capitals: "Frigorífico" becomes "FRIGORíFICO".
    QTest::newRow("accented letters kept") << 7.0 << QStringLiteral("FRIGORíFICO SãO TOMé LTDA");
}

void tst_DataModule::companyName()
{
    QFETCH(double, code);
    QFETCH(QString, name);
    m_server->run(QStringLiteral("INSERT INTO KORVA_FIS.EMPRESA(CODIGO_EMPRESA, RAZAO_SOCIAL) "
                                 "VALUES (7, 'Frigorífico São Tomé Ltda')"));
    if (code <= 0)
        m_module->Database1->setHandle(nullptr); // no query may run
    QCOMPARE(NomeEmpresa(code), name);
}

void tst_DataModule::lookupField_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("one line") << QStringLiteral("DESCRICAO") << QString() << QVariant(12)
                              << QVariant(QStringLiteral("Tabela Cancelada"));
    // Table 12 is stored with CANCELADO = 1, so this condition leaves no row and the answer is
    // null.
    QTest::newRow("condition filters")
        << QStringLiteral("DESCRICAO") << QStringLiteral("CANCELADO = 0") << QVariant(12)
        << QVariant();
    // The text key "10" must match the stored number 10 and reach the row whose
    // SEQUENCIAL_TABELA_PRECO is 100.
    QTest::newRow("key as text") << QStringLiteral("SEQUENCIAL_TABELA_PRECO")
                                 << QStringLiteral("CANCELADO = 0")
                                 << QVariant(QStringLiteral("10")) << QVariant(100.0);
    QTest::newRow("null key") << QStringLiteral("DESCRICAO") << QString() << QVariant()
                              << QVariant();
}

void tst_DataModule::lookupField()
{
    QFETCH(QString, column);
    QFETCH(QString, condition);
    QFETCH(QVariant, key);
    QFETCH(QVariant, expected);
    const QString insert = QStringLiteral(
        "INSERT INTO KORVA_VEN.TABELA_PRECO(SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO, "
        "CANCELADO) VALUES (%1)");
    m_server->run(insert.arg(QStringLiteral("100, 10, 'Tabela Estoque', 0")));
    m_server->run(insert.arg(QStringLiteral("120, 12, 'Tabela Cancelada', 1")));
    const QVariant value = BuscaCampo(QStringLiteral("KORVA_VEN.TABELA_PRECO"), column,
                                      QStringLiteral("NUMERO_TABELA"), condition, key);
    // Nulls are compared by isNull() alone, since a null variant that carries a type need not
    // equal QVariant().
    QCOMPARE(value.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(value, expected);
}

void tst_DataModule::serverDateAndCompany()
{
    const QDateTime now = db::wallClock(QDate(2026, 3, 1), QTime(8, 30));
    m_server->setServerNow(now);
    QCOMPARE(DataServidor(), now);
    m_server->setServerNow({});
    m_module->SetEmpresa(4);
    QCOMPARE(EmpresaAtual(), QVariant(4));
}

void tst_DataModule::afterConnectSetsRoleAndCompany_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<int>("company");
    QTest::newRow("default company from list")
        << QStringList{QStringLiteral("DEFAULT COMPANY=3")} << true << 3;
    QTest::newRow("default company missing") << QStringList{} << true << 1;
    // The text fails to parse as a number, so the after-connect step uses 1, as for a missing
    // entry.
    QTest::newRow("default company not a number")
        << QStringList{QStringLiteral("DEFAULT COMPANY=abc")} << true << 1;
    // The 0 is never compared, because the test returns before it checks the company.
    QTest::newRow("wrong role password") << QStringList{} << false << 0;
}

void tst_DataModule::afterConnectSetsRoleAndCompany()
{
    QFETCH(QStringList, params);
    QFETCH(bool, rightPassword);
    QFETCH(int, company);
    if (!rightPassword) {
        // Made of letters and digits only, so it passes the module's own check and the refusal has
        // to come from the server's SET ROLE.
        m_server->writeSettings(QStringLiteral("WRONGROLEPASSWORD000000000000"));
        m_module.reset();
        m_module = std::make_unique<TDataModule_Library>();
        DataModule_Library = m_module.get();
    }
    db::Database *db = m_module->Database1;
    // The database connects by itself with what the settings file says.
    db->setHandle(nullptr);
    QCOMPARE(db->driverOptions(), m_server->connectOptions());
    // Replaces the whole list from the settings, including its DEFAULT COMPANY=1, so the test row
    // alone decides what the after-connect step finds.
    db->setParams(params);
    if (!rightPassword) {
        try {
            EmpresaAtual();
            QFAIL("a wrong role password must stop the connection");
        } catch (const db::DbError &e) {
            QVERIFY(e.message().contains(QStringLiteral("ORA-01979")));
            // The password is part of the failing statement's text, so this checks that it does
            // not reach the message.
            QVERIFY(!QString::fromUtf8(e.what()).contains(QStringLiteral("WRONGROLEPASSWORD")));
        }
        QVERIFY(!db->isConnected());
        return;
    }
    QCOMPARE(EmpresaAtual(), QVariant(company));
    QVERIFY(db->ownsConnection());
}

// The query throws because the table does not exist. Afterwards Database1 must count no data set
// and own no query object, so nothing may outlive the exception.
void tst_DataModule::failingQueryLeavesNoQueryBehind()
{
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             BuscaCampo(QStringLiteral("KORVA_VEN.NAO_EXISTE"), QStringLiteral("X"),
                                        QStringLiteral("Y"), QString(), 1));
    QCOMPARE(m_module->Database1->dataSetCount(), 0);
    QCOMPARE(m_module->Database1->findChildren<db::Query *>().size(), 0);
}

void tst_DataModule::defaultParameterListFromSettings()
{
    // A second module beside the one from init(). DataModule_Library keeps pointing at the first,
    // so this one's destructor leaves the pointer alone.
    TDataModule_Library module;
    const QStringList params = module.Database1->params();
    QCOMPARE(params.size(), 21);
    QCOMPARE(params.first(), QStringLiteral("SERVER NAME=KORVA"));
    QCOMPARE(params.last(), QStringLiteral("DEFAULT COMPANY=1"));
    QCOMPARE(module.siLangDispatcher_Main->activeLanguage(), 1);
    QCOMPARE(module.siLangDispatcher_Main->numOfLanguages(), 3);
}

void tst_DataModule::settingsGiveDriverOptions_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QVariantMap>("options"); // "DIR/" stands for the file's folder
    // The host key belongs to POSTGRES, so SQLITE leaves it out; the relative file is joined to
    // the settings file's folder.
    QTest::newRow("sqlite file beside the settings")
        << QStringLiteral("driver=SQLITE\nfile=data/korva.db\nhost=ignored")
        << QVariantMap{{QStringLiteral("file"), QStringLiteral("DIR/data/korva.db")}};
    // A host with a slash is a socket folder and is resolved like a file. The password and role
    // password must not appear among the options.
    QTest::newRow("postgres socket folder beside the settings")
        << QStringLiteral("driver=POSTGRES\nhost=pg/socket\nport=5433\ndatabase=korva\n"
                          "user=app\npassword=secret\nrole_password=X")
        << QVariantMap{{QStringLiteral("host"), QStringLiteral("DIR/pg/socket")},
                       {QStringLiteral("port"), QStringLiteral("5433")},
                       {QStringLiteral("database"), QStringLiteral("korva")},
                       {QStringLiteral("user"), QStringLiteral("app")}};
    // Without a slash the host stays as written. The empty port is left out, and lower-case
    // "postgres" is accepted because the driver name is compared without case.
    QTest::newRow("postgres host name kept, empty keys left to the driver")
        << QStringLiteral("driver=postgres\nhost=db.planta.local\nport=\nserver_name=KORVA")
        << QVariantMap{{QStringLiteral("host"), QStringLiteral("db.planta.local")}};
}

void tst_DataModule::settingsGiveDriverOptions()
{
    QFETCH(QString, lines);
    QFETCH(QVariantMap, options);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[database]\n%1\n").arg(lines).toUtf8());
    file.close();
    for (QVariant &value : options)
        value = value.toString().replace(QStringLiteral("DIR/"), dir.path() + QLatin1Char('/'));

    const ConnectionSettings loaded = ConnectionSettings::load(path);
    QCOMPARE(loaded.driverOptions(), options);
    // What is saved reads back the same.
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    // The paths were made absolute by the first load, so reading the copy does not join them to a
    // folder again.
    loaded.save(copy);
    QCOMPARE(ConnectionSettings::load(copy).driverOptions(), options);
    // Masks the group and other read bits, which must both be off because the file holds
    // passwords.
    QCOMPARE(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());

    ConnectionSettings::setConfigPath(path);
    TDataModule_Library module;
    QCOMPARE(module.Database1->driverOptions(), options);
}

// Runs with a QCoreApplication but no windows, so hostDirectory() uses the application's folder
// here.
QTEST_GUILESS_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
