#include "reportfixture.h"

#include "db/field.h"

namespace {

QString day(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QString::number(db::toDayNumber(QDate(y, m, d), QTime(h, mi, s)), 'f', 10);
}

} // namespace

ReportFixture::ReportFixture()
{
    exec(QStringLiteral(
        "INSERT INTO KORVA_FIS__EMPRESA(CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico "
        "Teste');"
        "INSERT INTO KORVA_MAT__ALMOXARIFADO VALUES (10, 'Câmara 10', 1), (20, 'Câmara 20', 1);"
        "INSERT INTO KORVA_VEN__PRODUTO(SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, "
        "DESCRICAO) VALUES (1, 101, 501, 'ALCATRA'), (2, 102, 502, 'BISTECA'), "
        "(3, 103, 503, 'COXA'), (4, 104, 504, 'DIANTEIRO');"
        "INSERT INTO KORVA_VEN__TABELA_PRECO(SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO, "
        "CANCELADO) VALUES (7, 70, 'Estoque', 0), (8, 80, 'Antiga', 1);"));
    exec(QStringLiteral(
             "INSERT INTO KORVA_PCP__INVENTARIO(ID_INVENTARIO, DATA, DATA_INICIO_CONTAGEM, "
             "DATA_FIM_CONTAGEM, DATA_BASE_ESTOQUE, SITUACAO, CODIGO_ALMOXARIFADO) VALUES "
             "(100, %1, %2, %3, %4, 2, 10), (101, %5, NULL, %6, NULL, 1, 20), "
             "(102, %5, NULL, NULL, NULL, 0, 20);")
             .arg(day(2026, 3, 2), day(2026, 3, 2, 6), day(2026, 3, 2, 17), day(2026, 3, 1, 10),
                  day(2026, 3, 10), day(2026, 3, 10, 15)));
    exec(QStringLiteral(
        "INSERT INTO KORVA_PCP__INVENTARIO_PRODUTO VALUES (1001, 100, 1), (1002, 100, 2), "
        "(1003, 100, 3), (1004, 100, 4), (2001, 101, 1), (3001, 102, 1);"));
    // Boxes: id, number, product, warehouse, weight, labelled, left, label text.
    exec(QStringLiteral("INSERT INTO KORVA_PCP__LOTE_ENTRADA(ID_LOTE_ENTRADA, NUMERO_CAIXA, "
                        "SEQUENCIAL_PRODUTO, "
                        "CODIGO_ALMOXARIFADO, PESO, DATA_ETIQUETA, DATA_MOVIMENTACAO_SAIDA, "
                        "DESCRICAO_ETIQUETA) VALUES "
                        "(1, 9001, 1, 10, 10.0, %1, NULL, NULL),"
                        "(2, 9002, 1, 10, 12.5, %2, NULL, NULL),"
                        "(3, 9003, 1, 10, 7.25, %3, %4, NULL),"
                        "(4, 9004, 1, 10, 5.0, %3, %5, NULL),"
                        "(5, 9005, 1, 20, 1.0, %3, NULL, NULL),"
                        "(6, 9006, 2, 10, 20.0, %6, NULL, NULL),"
                        "(7, 9007, 2, 10, 30.0, %6, NULL, 'BISTECA (ETIQUETA ANTIGA)'),"
                        "(8, 9008, 3, 20, 3.5, %7, NULL, NULL),"
                        "(9, 9009, 4, 10, 8.0, %8, NULL, NULL),"
                        "(10, 9010, 1, 20, 4.0, %9, NULL, NULL),"
                        "(11, 9011, 1, 20, 6.0, %10, NULL, NULL),"
                        "(12, 9012, 1, 20, 2.0, %3, %11, NULL),"
                        "(13, 9013, 1, 20, 9.0, %3, NULL, NULL);")
             .arg(day(2026, 3, 1, 23, 59, 58), day(2026, 3, 1, 23, 59, 59), day(2026, 2, 28),
                  day(2026, 3, 1, 10, 0, 1), day(2026, 3, 1, 10), day(2026, 2, 20),
                  day(2026, 3, 1, 8), day(2026, 2, 1), day(2026, 3, 9, 23, 59, 59))
             .arg(day(2026, 3, 10), day(2026, 3, 10, 9)));
    exec(QStringLiteral(
        "INSERT INTO KORVA_PCP__INVENTARIO_CONTAGEM(ID_INVENTARIO_CONTAGEM, ID_INVENTARIO_PRODUTO, "
        "ID_LOTE_ENTRADA, LEITURA) VALUES "
        "(1, 1001, 1, 'M'), (2, 1001, 2, 'M'), (3, 1001, 3, 'A'), (4, 1001, 4, 'A'), "
        "(5, 1001, 5, 'X'), (6, 1002, 6, 'M'), (7, 1003, 8, 'M'), "
        "(8, 2001, 10, 'M'), (9, 2001, 11, 'M'), (10, 2001, 12, 'A'), (11, 3001, 13, 'M');"));
    exec(
        QStringLiteral(
            "INSERT INTO KORVA_PCP__CUSTO_PRODUTO(SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA, "
            "CUSTO_UNITARIO) VALUES (1, 10, %1, 20), (1, 10, %2, 99);"
            "INSERT INTO KORVA_VEN__TABELA_PRECO_ITEM(SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, "
            "DATA_INICIO_VIGENCIA, DATA_FIM_VIGENCIA, PRECO) VALUES (7, 1, %3, NULL, 30);")
            .arg(day(2026, 2, 1), day(2026, 3, 1, 12), day(2026, 1, 1)));
}
