#include "database.h"
#include "dberror.h"
#include "query.h"
#include "testserver.h"

#include <QTest>
#include <cmath>

// The server dialect end to end: texts as the library sends them, translated
// by the driver and run against the server objects of a real database.
class tst_Dialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void firstValue_data();
    void firstValue();
    void columnNames_data();
    void columnNames();
    void dateColumnsAreDateTimes();
    void rejectedConstructsNameThemselves_data();
    void rejectedConstructsNameThemselves();

private:
    QString run(const QString &sql);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_db;
};

void tst_Dialect::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    m_server->exec(QStringLiteral(
        "INSERT INTO KORVA_FIS__EMPRESA(CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico "
        "Sul');"
        "INSERT INTO KORVA_MAT__ALMOXARIFADO(CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) "
        "VALUES (10, 'Câmara Fria 1', 1);"
        // 2026-03-01 14:30 and the day before
        "INSERT INTO KORVA_PCP__INVENTARIO(ID_INVENTARIO, DATA, DATA_INICIO_CONTAGEM, "
        "DATA_FIM_CONTAGEM, DATA_BASE_ESTOQUE, SITUACAO, CODIGO_ALMOXARIFADO) "
        "VALUES (5, 46082, 46082.25, 46082.6041666667, 46081, 1, 10);"));
    m_db = std::make_unique<db::Database>();
    m_db->setDatabaseName(QStringLiteral("Data_Base"));
    m_db->setHandle(m_server->hostHandle());
}

void tst_Dialect::cleanupTestCase()
{
    m_db.reset();
    m_server.reset();
}

QString tst_Dialect::run(const QString &sql)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(sql);
    q.open();
    if (q.fieldCount() == 0)
        return QStringLiteral("<%1 rows>").arg(q.rowsAffected());
    if (q.isEmpty())
        return QStringLiteral("<no row>");
    const QVariant v = q.field(0).asVariant();
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 12);
    return v.toString();
}

void tst_Dialect::firstValue_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("schema table") << QStringLiteral("select razao_social from korva_fis.empresa")
                                  << QStringLiteral("Frigorífico Sul");
    QTest::newRow("white space around the dots")
        << QStringLiteral("select count(*) from korva_fis . empresa") << QStringLiteral("1");
    QTest::newRow("company set in a block")
        << QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;")
        << QStringLiteral("<0 rows>");
    QTest::newRow("routine called after being set")
        << QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")
        << QStringLiteral("3");
    QTest::newRow("table function with a space before the dot")
        << QStringLiteral("select count(*) from table(korva_pcp.pkg_inventario "
                          ".PPL_SALDO_ANTERIOR(5,0)) ppl")
        << QStringLiteral("0");
    QTest::newRow("user") << QStringLiteral("select user from dual") << QStringLiteral("KORVA");
    QTest::newRow("dual has one row")
        << QStringLiteral("select count(*) from dual") << QStringLiteral("1");
    QTest::newRow("empty string is null")
        << QStringLiteral("select nvl('', 'vazio') from dual") << QStringLiteral("vazio");
    QTest::newRow("concatenation skips null")
        << QStringLiteral("select 'a' || null || 'b' from dual") << QStringLiteral("ab");
    QTest::newRow("concatenation writes numbers as the server")
        << QStringLiteral("select a.codigo_almoxarifado || ' - ' || a.nome from "
                          "korva_mat.almoxarifado a")
        << QStringLiteral("10 - Câmara Fria 1");
    QTest::newRow("concatenation of nulls is null")
        << QStringLiteral("select null || '' from dual") << QStringLiteral("<null>");
    QTest::newRow("like is case-sensitive")
        << QStringLiteral("select count(*) from dual where 'Picanha' like 'p%'")
        << QStringLiteral("0");
    QTest::newRow("like with asterisks")
        << QStringLiteral("select count(*) from dual where '*BDE*LANGUAGE' like '*BDE*%'")
        << QStringLiteral("1");
    QTest::newRow("upper folds accents")
        << QStringLiteral("select upper('ação é') from dual") << QStringLiteral("AÇÃO É");
    QTest::newRow("lower folds accents")
        << QStringLiteral("select lower('CÂMARA') from dual") << QStringLiteral("câmara");
    QTest::newRow("decode matches null with null")
        << QStringLiteral("select decode(null, null, 'nulo', 'outro') from dual")
        << QStringLiteral("nulo");
    QTest::newRow("decode without match or default")
        << QStringLiteral("select decode(3, 0, 'Pendente', 1, 'Iniciado') from dual")
        << QStringLiteral("<null>");
    QTest::newRow("decode situation")
        << QStringLiteral("select decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') "
                          "from korva_pcp.inventario i")
        << QStringLiteral("Iniciado");
    QTest::newRow("round to six places")
        << QStringLiteral("select round(2.34567891, 6) from dual") << QStringLiteral("2.345679");
    QTest::newRow("round half away from zero")
        << QStringLiteral("select round(-2.5) from dual") << QStringLiteral("-3");
    QTest::newRow("trunc of a date is midnight")
        << QStringLiteral("select count(*) from korva_pcp.inventario i where "
                          "trunc(i.data_fim_contagem) = i.data")
        << QStringLiteral("1");
    QTest::newRow("date arithmetic in days")
        << QStringLiteral("select count(*) from korva_pcp.inventario i where "
                          "i.data_fim_contagem - 1 < i.data_base_estoque + 0.99998")
        << QStringLiteral("1");
    QTest::newRow("delete without from")
        << QStringLiteral("delete korva_fis.inconsistencia_contabilizacao where 1 = 0")
        << QStringLiteral("<0 rows>");
    QTest::newRow("parameters of any case take one value")
        << QStringLiteral("select count(*) from korva_pcp.inventario where id_inventario = "
                          "nvl(:ID, 5) and 5 = nvl(:id, 5)")
        << QStringLiteral("1");
}

void tst_Dialect::firstValue()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    db::Query probe(QStringLiteral("Data_Base"));
    probe.setSqlText(sql);
    if (probe.paramCount() > 0) {
        probe.param(0).setNull();
        probe.open();
        const QVariant v = probe.field(0).asVariant();
        QCOMPARE(QString::number(v.toDouble()), expected);
        return;
    }
    QCOMPARE(run(sql), expected);
}

void tst_Dialect::columnNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("name");
    QTest::newRow("unquoted alias folds up")
        << QStringLiteral("select 1 valor_total_oontagem from dual")
        << QStringLiteral("VALOR_TOTAL_OONTAGEM");
    QTest::newRow("quoted alias stays")
        << QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL") << QStringLiteral("Data");
    QTest::newRow("table column") << QStringLiteral("select i.situacao from korva_pcp.inventario i")
                                  << QStringLiteral("SITUACAO");
    QTest::newRow("star of a sub-query")
        << QStringLiteral("select z.* from (select 1 usuario from dual) z")
        << QStringLiteral("USUARIO");
}

void tst_Dialect::columnNames()
{
    QFETCH(QString, sql);
    QFETCH(QString, name);
    db::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(sql);
    q.open();
    QCOMPARE(q.field(0).fieldName(), name);
}

void tst_Dialect::dateColumnsAreDateTimes()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select i.*, i.data_fim_contagem fim from korva_pcp.inventario i"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("DATA")).dataType(), db::FieldType::DateTime);
    QCOMPARE(q.fieldByName(QStringLiteral("FIM")).asDateTime(),
             db::wallClock(QDate(2026, 3, 1), QTime(14, 30)));
    QCOMPARE(q.fieldByName(QStringLiteral("SITUACAO")).dataType(), db::FieldType::Float);
}

void tst_Dialect::rejectedConstructsNameThemselves_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("construct");
    QTest::newRow("outer join marker")
        << QStringLiteral("select * from korva_pcp.inventario i, korva_mat.almoxarifado a "
                          "where i.codigo_almoxarifado = a.codigo_almoxarifado(+)")
        << QStringLiteral("(+)");
    QTest::newRow("hierarchical query") << QStringLiteral("select 1 from dual connect by level < 3")
                                        << QStringLiteral("CONNECT BY");
    QTest::newRow("rownum") << QStringLiteral("select 1 from dual where rownum = 1")
                            << QStringLiteral("ROWNUM");
}

void tst_Dialect::rejectedConstructsNameThemselves()
{
    QFETCH(QString, sql);
    QFETCH(QString, construct);
    try {
        run(sql);
        QFAIL("the construct must be rejected");
    } catch (const db::DbError &e) {
        QVERIFY2(e.message().contains(construct, Qt::CaseInsensitive), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(tst_Dialect)
#include "tst_dialect.moc"
