#include "server/server.h"
#include "serverdb.h"

#include <QTemporaryDir>
#include <QTest>

// Day numbers used below: 45292 = 2024-01-01, 45323 = 2024-02-01,
// 45351 = 2024-02-29, 45352 = 2024-03-01, 45356 = 2024-03-05,
// 45361 = 2024-03-10, 45362 = 2024-03-11, 45363 = 2024-03-12.
namespace {

const char kStock[] = R"sql(
INSERT INTO KORVA_FIS__EMPRESA VALUES (1, 'Empresa Um', NULL, NULL);
INSERT INTO KORVA_MAT__ALMOXARIFADO VALUES (1, 'Câmara 1', 1), (2, 'Câmara 2', 1);
INSERT INTO KORVA_VEN__PRODUTO VALUES
  (1, 101, 501, 'PRODUTO UM', 'KG', NULL),
  (2, 102, 502, 'PRODUTO DOIS', 'KG', NULL),
  (3, 103, 503, 'PRODUTO TRES', 'KG', NULL);
INSERT INTO KORVA_PCP__INVENTARIO
  (ID_INVENTARIO, DATA, DATA_INICIO_CONTAGEM, DATA_FIM_CONTAGEM, DATA_BASE_ESTOQUE,
   SITUACAO, CODIGO_ALMOXARIFADO) VALUES
  (10, 45362, 45362.25, 45362.75, 45361.75, 2, 1),
  (11, 45361, 45361.25, 45361.875, NULL, 1, 1),
  (12, 45362, NULL, NULL, NULL, 0, 1);
INSERT INTO KORVA_PCP__INVENTARIO_PRODUTO VALUES
  (1001, 10, 1), (1002, 10, 2), (1003, 10, 3), (1101, 11, 1), (1201, 12, 1);
INSERT INTO KORVA_PCP__LOTE_ENTRADA VALUES
  (1, 9001, 1, 1, 10.0, 45352, NULL, NULL),
  (2, 9002, 1, 1, 12.5, 45361 + 86398 / 86400.0, NULL, NULL),
  (3, 9003, 1, 1, 7.0, 45361 + 86399 / 86400.0, NULL, NULL),
  (4, 9004, 1, 1, 3.0, 45352, 45361 + 20 / 24.0, NULL),
  (5, 9005, 1, 1, 4.25, 45352, 45362 + 8 / 24.0, NULL),
  (6, 9006, 1, 2, 100.0, 45352, NULL, NULL),
  (7, 9007, 2, 1, 20.0, 45353, NULL, 'DOIS ETIQUETA'),
  (8, 9008, 2, 1, 30.0, 45353, NULL, NULL);
)sql";

const char kValues[] = R"sql(
INSERT INTO KORVA_PCP__CUSTO_PRODUTO VALUES
  (1, 1, 45352, 10.0), (1, 1, 45361, 11.0), (1, 1, 45362, 12.0), (1, 2, 45352, 99.0);
INSERT INTO KORVA_MAT__CUSTO_MEDIO_HISTORICO VALUES
  (501, 1, 45323, 5.5), (501, 1, 45356, 6.25), (501, 2, 45356, 8.0);
INSERT INTO KORVA_VEN__TABELA_PRECO_ITEM VALUES
  (11, 1, 45292, 45351, 20.0, NULL),
  (11, 1, 45352, NULL, 22.0, 10.0),
  (11, 1, 45362, NULL, 30.0, NULL),
  (11, 2, 45352, 45361, 15.0, NULL);
INSERT INTO KORVA_MAT__ENTRADA_MATERIAL VALUES
  (1, 1, 1, 501, 45352 + 8 / 24.0, 10, 9.0, 'NF1'),
  (2, 1, 1, 501, 45356 + 10 / 24.0, 10, 9.5, 'NF2'),
  (3, 1, 1, 501, 45356 + 10 / 24.0, 10, 9.75, 'NF3'),
  (4, 1, 1, 501, 45363, 10, 11.0, 'NF4'),
  (5, 1, 2, 501, 45352, 10, 50.0, 'NF5');
)sql";

const char kPendencias[] = R"sql(
INSERT INTO KORVA_FIS__DOCUMENTO_PENDENCIA VALUES
  (1, '000123', 1, 45362, 5501, 'NF-e', 'Conta não encontrada.'),
  (1, '000123', 2, 45361, 5502, 'ICMS', 'Período fechado.');
)sql";

using Rows = QList<QStringList>;

QStringList row(std::initializer_list<const char *> values)
{
    QStringList out;
    for (const char *v : values)
        out << QString::fromUtf8(v);
    return out;
}

} // namespace

class TestKorvaRoutines : public QObject
{
    Q_OBJECT

private slots:
    void balance_data();
    void balance();
    void balanceHiddenArguments();
    void balanceErrors();
    void valueRoutines_data();
    void valueRoutines();
    void routinesComputeInDecimal();
    void postingKeepsInconsistenciesUntilCleared();
    void postingWithoutInconsistencies();
    void pendingInconsistenciesArePerConnection();
    void connectionClosesAfterTheRoutines();
};

void TestKorvaRoutines::balance_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<Rows>("expected");

    const QStringList um =
        row({"i:10", "i:1001", "i:101", "i:501", "i:1", "t:PRODUTO UM", "r:26.75", "i:3"});
    const QStringList doisEtiqueta =
        row({"i:10", "i:1002", "i:102", "i:502", "i:2", "t:DOIS ETIQUETA", "r:20", "i:1"});
    const QStringList dois =
        row({"i:10", "i:1002", "i:102", "i:502", "i:2", "t:PRODUTO DOIS", "r:30", "i:1"});
    const QStringList tres =
        row({"i:10", "i:1003", "i:103", "i:503", "i:3", "t:PRODUTO TRES", "r:0", "i:0"});

    // Base date 2024-03-10 18:00: stock at 23:59:58 of that day, in warehouse 1.
    QTest::newRow("base date, products with stock") << "10, 0" << Rows{um, doisEtiqueta, dois};
    QTest::newRow("base date, every product") << "10, 1" << Rows{um, doisEtiqueta, dois, tres};
    // No base date: stock at the end of the count, 2024-03-10 21:00.
    QTest::newRow("end of count") << "11, 0"
                                  << Rows{row({"i:11", "i:1101", "i:101", "i:501", "i:1",
                                               "t:PRODUTO UM", "r:14.25", "i:2"})};
    // Neither date: stock now, pinned at 2024-03-11 09:00.
    QTest::newRow("neither date") << "12, 0"
                                  << Rows{row({"i:12", "i:1201", "i:101", "i:501", "i:1",
                                               "t:PRODUTO UM", "r:29.5", "i:3"})};
    QTest::newRow("unknown inventory") << "99, 0" << Rows{};
    QTest::newRow("null inventory") << "NULL, 0" << Rows{};
}

void TestKorvaRoutines::balance()
{
    QFETCH(QString, arguments);
    QFETCH(Rows, expected);
    ServerDb db;
    db.exec(QString::fromUtf8(kStock));
    qputenv("SUMARIO_SERVER_NOW", "2024-03-11 09:00:00");
    const Rows actual =
        db.rows(QStringLiteral("SELECT ID_INVENTARIO, ID_INVENTARIO_PRODUTO, CODIGO_PRODUTO,"
                               " CODIGO_MATERIAL, SEQUENCIAL_PRODUTO, DESCRICAO_PRODUTO,"
                               " PESO_ESTOQUE, QUANTIDADE_ESTOQUE"
                               " FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(%1) ppl")
                    .arg(arguments));
    qunsetenv("SUMARIO_SERVER_NOW");
    QCOMPARE(actual, expected);
}

void TestKorvaRoutines::balanceHiddenArguments()
{
    ServerDb db;
    db.exec(QString::fromUtf8(kStock));
    QCOMPARE(db.rows(QStringLiteral("SELECT P_ID_INVENTARIO, P_MODO, SUM(QUANTIDADE_ESTOQUE)"
                                    " FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(?1, 0)"),
                     {10.0}),
             Rows{row({"r:10", "i:0", "i:5"})});
}

void TestKorvaRoutines::balanceErrors()
{
    ServerDb db;
    db.exec(QString::fromUtf8(kStock));
    QVERIFY(db.value(QStringLiteral("SELECT * FROM "
                                    "KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(10, 2)"))
                .startsWith(QStringLiteral("error:ORA-20001")));
    QVERIFY(db.value(QStringLiteral("SELECT * FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR"))
                .startsWith(QStringLiteral("error:")));
}

void TestKorvaRoutines::valueRoutines_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    const auto call = [](const char *routine, const char *arguments) {
        return QString::fromLatin1(routine) + QLatin1Char('(') + QLatin1String(arguments) +
               QLatin1Char(')');
    };

    const char *custo = "KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO";
    QTest::newRow("cost: record of the same day") << call(custo, "1, 45361.75, 1") << "r:11";
    QTest::newRow("cost: earlier record") << call(custo, "1, 45360.9, 1") << "r:10";
    QTest::newRow("cost: exactly at a record") << call(custo, "1, 45362, 1") << "r:12";
    QTest::newRow("cost: other warehouse") << call(custo, "1, 45361.75, 2") << "r:99";
    QTest::newRow("cost: before any record") << call(custo, "1, 45323, 1") << "NULL";
    QTest::newRow("cost: null date") << call(custo, "1, NULL, 1") << "NULL";
    QTest::newRow("cost: product without records") << call(custo, "2, 45361.75, 1") << "NULL";

    const char *medio = "KORVA_MAT__CUSTO_MEDIO";
    QTest::newRow("average: latest before the date") << call(medio, "501, 45361.75, 1") << "r:6.25";
    QTest::newRow("average: earlier date") << call(medio, "501, 45352, 1") << "r:5.5";
    QTest::newRow("average: other company") << call(medio, "501, 45361.75, 2") << "r:8";
    QTest::newRow("average: before any record") << call(medio, "501, 45292, 1") << "NULL";
    QTest::newRow("average: null date") << call(medio, "501, NULL, 1") << "NULL";

    const char *preco = "KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA";
    QTest::newRow("price: in force with its adjustment")
        << call(preco, "11, 1, 45361.75") << "r:24.2";
    QTest::newRow("price: an ended item in its time") << call(preco, "11, 1, 45337") << "r:20";
    QTest::newRow("price: the later item once it starts")
        << call(preco, "11, 1, 45362.25") << "r:30";
    QTest::newRow("price: the end day counts whole") << call(preco, "11, 2, 45361.99998") << "r:15";
    QTest::newRow("price: after the end day") << call(preco, "11, 2, 45362") << "NULL";
    QTest::newRow("price: other table") << call(preco, "12, 1, 45361.75") << "NULL";
    QTest::newRow("price: null date") << call(preco, "11, 1, NULL") << "NULL";

    const char *entrada = "KORVA_MAT__F_VALOR_ULTIMA_ENTRADA";
    QTest::newRow("entry: same date-time, the later entry")
        << call(entrada, "501, 45361.75, 1, 1") << "r:9.75";
    QTest::newRow("entry: earlier date") << call(entrada, "501, 45354, 1, 1") << "r:9";
    QTest::newRow("entry: other warehouse") << call(entrada, "501, 45361.75, 1, 2") << "r:50";
    QTest::newRow("entry: other company") << call(entrada, "501, 45361.75, 2, 1") << "NULL";
    QTest::newRow("entry: before any entry") << call(entrada, "501, 45323, 1, 1") << "NULL";
    QTest::newRow("entry: null material") << call(entrada, "NULL, 45361.75, 1, 1") << "NULL";
}

void TestKorvaRoutines::valueRoutines()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    ServerDb db;
    db.exec(QString::fromUtf8(kValues));
    // Stored values come back as integers where they are whole; compare as reals.
    QCOMPARE(db.value(QStringLiteral("SELECT ") + call + QStringLiteral(" + 0.0")), expected);
}

// Weights and prices as the server adds and multiplies them: six box weights
// that sum to exactly 108.325 (binary floating point gives 108.32499999999999)
// and a price of 22 adjusted by 10% (24.200000000000003 in binary).
void TestKorvaRoutines::routinesComputeInDecimal()
{
    ServerDb db;
    db.exec(QString::fromUtf8(kStock));
    db.exec(QString::fromUtf8(kValues));
    db.exec(QStringLiteral(
        "INSERT INTO KORVA_PCP__INVENTARIO (ID_INVENTARIO, DATA, DATA_BASE_ESTOQUE, SITUACAO,"
        " CODIGO_ALMOXARIFADO) VALUES (20, 45362, 45361, 2, 2);"
        "INSERT INTO KORVA_PCP__INVENTARIO_PRODUTO VALUES (2003, 20, 3);"
        "INSERT INTO KORVA_PCP__LOTE_ENTRADA VALUES"
        " (31, 9031, 3, 2, 18.292, 45352, NULL, NULL), (32, 9032, 3, 2, 18.095, 45352, NULL, NULL),"
        " (33, 9033, 3, 2, 17.753, 45352, NULL, NULL), (34, 9034, 3, 2, 17.758, 45352, NULL, NULL),"
        " (35, 9035, 3, 2, 18.187, 45352, NULL, NULL), (36, 9036, 3, 2, 18.240, 45352, NULL, "
        "NULL);"));
    QCOMPARE(db.value(QStringLiteral("SELECT PESO_ESTOQUE = 108.325 FROM "
                                     "KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(20, 0)")),
             QStringLiteral("i:1"));
    QCOMPARE(db.value(QStringLiteral(
                 "SELECT KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(11, 1, 45361.75)"
                 " = 24.2")),
             QStringLiteral("i:1"));
}

void TestKorvaRoutines::postingKeepsInconsistenciesUntilCleared()
{
    ServerDb db;
    db.exec(QString::fromUtf8(kPendencias));
    server::setSessionUser(db.handle(), QStringLiteral("ana"));

    // The caller runs the posting inside a savepoint that the failure rolls back.
    db.exec(QStringLiteral("SAVEPOINT posting"));
    const QString failure = db.value(
        QStringLiteral("SELECT KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(1, '000123')"));
    db.exec(QStringLiteral("ROLLBACK TO posting; RELEASE posting"));
    QVERIFY2(failure.startsWith(QStringLiteral("error:ORA-20100: CTB_ONLINE")),
             qPrintable(failure));

    const QString table = QStringLiteral(
        "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO, USUARIO"
        " FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO ORDER BY DATA");
    QCOMPARE(db.rows(table), Rows{});

    QCOMPARE(db.value(QStringLiteral(
                 "SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()")),
             QStringLiteral("NULL"));
    const Rows recorded{
        row({"i:1", "i:45361", "i:5502", "t:ICMS", "t:000123", "t:Período fechado.", "t:ANA"}),
        row({"i:1", "i:45362", "i:5501", "t:NF-e", "t:000123", "t:Conta não encontrada.",
             "t:ANA"})};
    QCOMPARE(db.rows(table), recorded);

    db.exec(
        QStringLiteral("SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA();"
                       "DELETE FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO;"
                       "SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"));
    QCOMPARE(db.rows(table), Rows{});
}

void TestKorvaRoutines::postingWithoutInconsistencies()
{
    ServerDb db;
    db.exec(QString::fromUtf8(kPendencias));
    QCOMPARE(db.value(QStringLiteral(
                 "SELECT KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(1, '000999')")),
             QStringLiteral("NULL"));
    const QString missing = db.value(
        QStringLiteral("SELECT KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(1, NULL)"));
    QVERIFY(missing.startsWith(QStringLiteral("error:ORA-20101")));
    QVERIFY(!missing.contains(QStringLiteral("CTB_ONLINE")));
    db.exec(
        QStringLiteral("SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM "
                                     "KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO")),
             QStringLiteral("i:0"));
}

void TestKorvaRoutines::pendingInconsistenciesArePerConnection()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("server.db"));
    ServerDb first(file);
    first.exec(QString::fromUtf8(kPendencias));
    ServerDb second(file);

    QVERIFY(first
                .value(QStringLiteral(
                    "SELECT KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(1, '000123')"))
                .contains(QStringLiteral("CTB_ONLINE")));
    second.exec(
        QStringLiteral("SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"));
    QCOMPARE(second.value(QStringLiteral("SELECT COUNT(*) FROM "
                                         "KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO")),
             QStringLiteral("i:0"));
    first.exec(
        QStringLiteral("SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"));
    QCOMPARE(second.value(QStringLiteral("SELECT COUNT(*) FROM "
                                         "KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO")),
             QStringLiteral("i:2"));
}

// The routines prepare statements of their own; none may outlive the call, or
// sqlite3_close() refuses to close the connection.
void TestKorvaRoutines::connectionClosesAfterTheRoutines()
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    server::registerServer(db);
    server::createSchema(db);
    const char *sql = R"sql(
        SELECT * FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0);
        SELECT KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(1, 45361, 1),
               KORVA_MAT__CUSTO_MEDIO(1, 45361, 1),
               KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(1, 1, 45361),
               KORVA_MAT__F_VALOR_ULTIMA_ENTRADA(1, 45361, 1, 1),
               KORVA__PKG_ERRO__MENSAGEM_ERRO('ORA-00001: x'),
               KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(1, '1'),
               KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA();
    )sql";
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec(db, "SELECT ORA_SET_ROLE('KORVA_USER', 'x')", nullptr, nullptr, nullptr);
    QCOMPARE(sqlite3_close(db), SQLITE_OK);
}

QTEST_GUILESS_MAIN(TestKorvaRoutines)
#include "tst_korvaroutines.moc"
