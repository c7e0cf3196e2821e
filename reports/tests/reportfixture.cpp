/*
 * Fills a test server with a small plant whose figures can be checked by hand. The constructor
 * writes it in three batches, each through run: first the company, warehouses, products and price
 * tables, then the inventories, then the inventory products, boxes, counts, costs and prices that
 * refer to them. Dates are bound by name, and many sit one second to either side of a limit the
 * report has to respect. The tests quote these ids, weights and box numbers, so a change here
 * reaches them.
 */
#include "reportfixture.h"

#include "db/database.h"
#include "db/daynumber.h"
#include "db/query.h"

#include <stdexcept>

QDateTime ReportFixture::at(int y, int m, int d, int h, int mi, int s)
{
    return db::wallClock(QDate(y, m, d), QTime(h, mi, s));
}

void ReportFixture::run(const QString &serverSql, const QVariantMap &values)
{
    try {
        // A Database and Query of the db layer are set up for this one call on the host's handle,
        // which gives named, typed parameters to the SQL. The query is declared after the database
        // and is therefore destroyed before it.
        db::Database database;
        database.setDatabaseName(QStringLiteral("ReportFixture"));
        database.setDriverName(serverBackEnd() == BackEnd::Sqlite ? QStringLiteral("SQLITE")
                                                                  : QStringLiteral("POSTGRES"));
        database.setHandle(hostHandle());
        db::Query query(database.databaseName());
        query.setSqlText(serverSql);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            db::Param &param = query.paramByName(it.key());
            const QVariant &value = it.value();
            if (!value.isValid())
                param.setNull(db::FieldType::Float);
            else if (value.typeId() == QMetaType::QDateTime)
                param.setAsDateTime(value.toDateTime());
            else if (value.typeId() == QMetaType::QString)
                param.setAsString(value.toString());
            else
                param.setAsFloat(value.toDouble());
        }
        query.execSql();
    } catch (const std::exception &e) {
        // Adds the statement to the message, since a block of many inserts is hard to place from
        // the server's text alone. Callers see a runtime_error whatever the first exception was.
        throw std::runtime_error(std::string(e.what()) + " in: " + serverSql.toStdString());
    }
}

ReportFixture::ReportFixture()
{
    // Price table 7 (number 70) is in use and table 8 (number 80) is cancelled, so a lookup of
    // tables in use can find the first but not the second.
    run(QStringLiteral(
        "BEGIN"
        " INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL)"
        "   VALUES (1, 'Frigorífico Teste');"
        " INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA)"
        "   VALUES (10, 'Câmara 10', 1);"
        " INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA)"
        "   VALUES (20, 'Câmara 20', 1);"
        " INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL,"
        "   DESCRICAO) VALUES (1, 101, 501, 'ALCATRA');"
        " INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL,"
        "   DESCRICAO) VALUES (2, 102, 502, 'BISTECA');"
        " INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL,"
        "   DESCRICAO) VALUES (3, 103, 503, 'COXA');"
        " INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL,"
        "   DESCRICAO) VALUES (4, 104, 504, 'DIANTEIRO');"
        " INSERT INTO KORVA_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO,"
        "   CANCELADO) VALUES (7, 70, 'Estoque', 0);"
        " INSERT INTO KORVA_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO,"
        "   CANCELADO) VALUES (8, 80, 'Antiga', 1);"
        " END;"));
    // The marker takes the whole value list, in the order of the columns above: id, date, start of
    // count, end of count, base date, situation, warehouse.
    const QString inventario = QStringLiteral(
        " INSERT INTO KORVA_PCP.INVENTARIO (ID_INVENTARIO, DATA, DATA_INICIO_CONTAGEM,"
        "   DATA_FIM_CONTAGEM, DATA_BASE_ESTOQUE, SITUACAO, CODIGO_ALMOXARIFADO)"
        "   VALUES (%1);");
    // Inventory 101 lacks the start of the count and the base date, and 102 has its date alone.
    // Both use :D101, which is bound once.
    run(QStringLiteral("BEGIN") +
            inventario.arg(QStringLiteral("100, :D100, :I100, :F100, :B100, 2, 10")) +
            inventario.arg(QStringLiteral("101, :D101, NULL, :F101, NULL, 1, 20")) +
            inventario.arg(QStringLiteral("102, :D101, NULL, NULL, NULL, 0, 20")) +
            QStringLiteral(" END;"),
        {{QStringLiteral("D100"), at(2026, 3, 2)},
         {QStringLiteral("I100"), at(2026, 3, 2, 6)},
         {QStringLiteral("F100"), at(2026, 3, 2, 17)},
         {QStringLiteral("B100"), at(2026, 3, 1, 10)},
         {QStringLiteral("D101"), at(2026, 3, 10)},
         {QStringLiteral("F101"), at(2026, 3, 10, 15)}});

    QString sql = QStringLiteral("BEGIN");
    // Inventory product, inventory, product. ALCATRA (product 1) has one in each inventory, so its
    // boxes can be tried against all three sets of dates.
    const int produtos[][3] = {{1001, 100, 1}, {1002, 100, 2}, {1003, 100, 3},
                               {1004, 100, 4}, {2001, 101, 1}, {3001, 102, 1}};
    for (const auto &p : produtos)
        sql += QStringLiteral(" INSERT INTO KORVA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO_PRODUTO,"
                              " ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (%1, %2, %3);")
                   .arg(p[0])
                   .arg(p[1])
                   .arg(p[2]);
    // Boxes: id and number, product, warehouse, weight, labelled, left, label text.
    const QString caixa = QStringLiteral(
        " INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,"
        "   CODIGO_ALMOXARIFADO, PESO, DATA_ETIQUETA, DATA_MOVIMENTACAO_SAIDA, DESCRICAO_ETIQUETA)"
        "   VALUES (%1, %2, %3);");
    // A box's place in this list is its id, and its number is 9000 plus that: the third entry is
    // box 3, number 9003. A new box goes at the end, or the ids in contagens and the numbers
    // expected by the tests shift.
    const char *caixas[] = {"1, 10, 10.0, :MAR01_235958, NULL, NULL",
                            "1, 10, 12.5, :MAR01_235959, NULL, NULL",
                            "1, 10, 7.25, :FEV28, :MAR01_100001, NULL",
                            "1, 10, 5.0, :FEV28, :MAR01_1000, NULL",
                            "1, 20, 1.0, :FEV28, NULL, NULL",
                            "2, 10, 20.0, :FEV20, NULL, NULL",
                            "2, 10, 30.0, :FEV20, NULL, 'BISTECA (ETIQUETA ANTIGA)'",
                            "3, 20, 3.5, :MAR01_0800, NULL, NULL",
                            "4, 10, 8.0, :FEV01, NULL, NULL",
                            "1, 20, 4.0, :MAR09_235959, NULL, NULL",
                            "1, 20, 6.0, :MAR10, NULL, NULL",
                            "1, 20, 2.0, :FEV28, :MAR10_0900, NULL",
                            "1, 20, 9.0, :FEV28, NULL, NULL"};
    int id = 0;
    for (const char *c : caixas) {
        ++id;
        sql += caixa.arg(id).arg(9000 + id).arg(QString::fromUtf8(c));
    }
    const QString contagem =
        QStringLiteral(" INSERT INTO KORVA_PCP.INVENTARIO_CONTAGEM (ID_INVENTARIO_CONTAGEM,"
                       "   ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA, LEITURA) VALUES (%1, %2);");
    // Inventory product, box, kind of reading. For 1001 only boxes 1 and 3 count, 10.0 + 7.25 =
    // 17.25 kg. Boxes 7 and 9 appear in no entry, which leaves them as balance without a count:
    // divergences of -30 and -8.
    const char *contagens[] = {"1001, 1, 'M'",  "1001, 2, 'M'",  "1001, 3, 'A'", "1001, 4, 'A'",
                               "1001, 5, 'X'",  "1002, 6, 'M'",  "1003, 8, 'M'", "2001, 10, 'M'",
                               "2001, 11, 'M'", "2001, 12, 'A'", "3001, 13, 'M'"};
    // Counts have their own ids, 1 to 11, apart from those of the boxes.
    id = 0;
    for (const char *c : contagens)
        sql += contagem.arg(++id).arg(QString::fromUtf8(c));
    // Only ALCATRA gets a cost and a price, so its counted 17.25 kg are worth 345.00 at cost 20
    // and 517.50 at price 30. The cost of 99 starts at 12:00 on the base date, two hours after the
    // base time.
    sql += QStringLiteral(
        " INSERT INTO KORVA_PCP.CUSTO_PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA,"
        "   CUSTO_UNITARIO) VALUES (1, 10, :FEV01, 20);"
        " INSERT INTO KORVA_PCP.CUSTO_PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA,"
        "   CUSTO_UNITARIO) VALUES (1, 10, :MAR01_1200, 99);"
        " INSERT INTO KORVA_VEN.TABELA_PRECO_ITEM (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO,"
        "   DATA_INICIO_VIGENCIA, DATA_FIM_VIGENCIA, PRECO) VALUES (7, 1, :JAN01, NULL, 30);"
        " END;");
    // A name without a time part is midnight, so MAR10 is one second after MAR09_235959, and
    // MAR01_100001 is 10:00:01, one second after MAR01_1000.
    run(sql, {{QStringLiteral("JAN01"), at(2026, 1, 1)},
              {QStringLiteral("FEV01"), at(2026, 2, 1)},
              {QStringLiteral("FEV20"), at(2026, 2, 20)},
              {QStringLiteral("FEV28"), at(2026, 2, 28)},
              {QStringLiteral("MAR01_0800"), at(2026, 3, 1, 8)},
              {QStringLiteral("MAR01_1000"), at(2026, 3, 1, 10)},
              {QStringLiteral("MAR01_100001"), at(2026, 3, 1, 10, 0, 1)},
              {QStringLiteral("MAR01_1200"), at(2026, 3, 1, 12)},
              {QStringLiteral("MAR01_235958"), at(2026, 3, 1, 23, 59, 58)},
              {QStringLiteral("MAR01_235959"), at(2026, 3, 1, 23, 59, 59)},
              {QStringLiteral("MAR09_235959"), at(2026, 3, 9, 23, 59, 59)},
              {QStringLiteral("MAR10"), at(2026, 3, 10)},
              {QStringLiteral("MAR10_0900"), at(2026, 3, 10, 9)}});
}
