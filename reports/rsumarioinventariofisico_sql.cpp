/*
 * Supplies the three SELECT statements behind the physical inventory summary: the report's rows,
 * the inventory's own data, and the counted boxes of one product. Each function builds a fresh
 * list with one element per line of SQL; adjacent literals inside one QStringLiteral join into a
 * single line, and empty elements keep the blank lines. The statements are linked by their data:
 * the first yields ID_INVENTARIO_PRODUTO, which the third takes as its parameter, and both apply
 * the same rule on which readings count. The layouts bind to the report's column aliases by name,
 * so renaming one there means changing the layout as well.
 */
#include "reports/rsumarioinventariofisico_sql.h"

// The report's statements, line by line as the form stores them and sends them
// to the server unchanged. Do not reformat: callers and support scripts rely on
// the exact text (including the column spelled VALOR_TOTAL_OONTAGEM).

QStringList sqlRelatorio()
{
    // Read it from the inside out. The UNION ALL puts previous balances and counted lots in
    // separate rows, with zeros in the other half's columns, and the outer SUMs merge them, so a
    // product found in just one half still appears. Divergence is count minus balance: 100 kg
    // before and 98.5 counted give -1.5. The next level picks the unit value by :p_custo (0 to 3;
    // another value or a null result gives 0) and rounds it to six decimals before the top level
    // multiplies: at 2.00 per kg the totals are 200, 197 and -3.
    return {
        QStringLiteral("select z.*"),
        QStringLiteral("      ,z.saldo_anterior_kg * z.valor_unitario valor_total_anterior"),
        QStringLiteral("      ,z.contagem_kg * z.valor_unitario valor_total_oontagem"),
        QStringLiteral("      ,z.divergencia_kg * z.valor_unitario valor_total_divergencia"),
        QStringLiteral("  from ("),
        QStringLiteral("select t.*"),
        QStringLiteral("      ,round(nvl((CASE"),
        QStringLiteral("         WHEN (:p_custo = 0) THEN"),
        QStringLiteral("          korva_pcp.pkg_custo_produto.custo_produto(t.sequencial_produto, "
                       "nvl(data_base_estoque,data_fim_contagem), t.codigo_almoxarifado)"),
        QStringLiteral("         WHEN (:p_custo = 1) THEN"),
        QStringLiteral("          korva_mat.custo_medio(t.codigo_material, "
                       "nvl(data_base_estoque,data_fim_contagem), t.codigo_empresa)"),
        QStringLiteral("         WHEN (:p_custo = 2) THEN"),
        QStringLiteral("          "
                       "korva_ven.pkg_ajuste_preco_item.preco_calculado_data(:p_tabela_preco_"
                       "estoque, t.sequencial_produto, nvl(data_base_estoque,data_fim_contagem))"),
        QStringLiteral("         WHEN (:p_custo = 3) THEN"),
        QStringLiteral(
            "          korva_mat.f_valor_ultima_entrada(t.codigo_material, "
            "nvl(data_base_estoque,data_fim_contagem), t.codigo_empresa, t.codigo_almoxarifado)"),
        QStringLiteral("          else 0"),
        QStringLiteral("       END), 0), 6) valor_unitario"),
        QStringLiteral("  from ("),
        QStringLiteral("SELECT USER USUARIO,"),
        QStringLiteral("       Z.ID_INVENTARIO,"),
        QStringLiteral("       I.DATA,"),
        QStringLiteral("       I.DATA_INICIO_CONTAGEM,"),
        QStringLiteral("       I.DATA_FIM_CONTAGEM,"),
        QStringLiteral("       i.codigo_almoxarifado,"),
        QStringLiteral("       a.codigo_empresa,"),
        QStringLiteral("       DECODE(I.SITUACAO, 0, 'Pendente', 1, 'Iniciado', 2, 'Finalizado') "
                       "DESCRICAO_SITUACAO,"),
        QStringLiteral("       I.CODIGO_ALMOXARIFADO || ' - ' || A.NOME ALMOXARIFADO,"),
        QStringLiteral("       Z.ID_INVENTARIO_PRODUTO,"),
        QStringLiteral("       Z.CODIGO_PRODUTO,"),
        QStringLiteral("       z.codigo_Material,"),
        QStringLiteral("       z.sequencial_produto,"),
        QStringLiteral("       Z.DESCRICAO,"),
        QStringLiteral("       SUM(Z.QUANTIDADE_ANTERIOR) SALDO_ANTERIOR_KG,"),
        QStringLiteral("       SUM(Z.QUANTIDADE2_ANTERIOR) SALDO_ANTERIOR_UN,"),
        QStringLiteral("       SUM(Z.QUANTIDADE_CONTAGEM) CONTAGEM_KG,"),
        QStringLiteral("       SUM(Z.QUANTIDADE2_CONTAGEM) CONTAGEM_UN,"),
        QStringLiteral(""),
        QStringLiteral(
            "       SUM(Z.QUANTIDADE_CONTAGEM)  - SUM(Z.QUANTIDADE_ANTERIOR) DIVERGENCIA_KG,"),
        QStringLiteral(
            "       SUM(Z.QUANTIDADE2_CONTAGEM) - SUM(Z.QUANTIDADE2_ANTERIOR) DIVERGENCIA_UN,"),
        QStringLiteral("       "
                       "DECODE(I.DATA_BASE_ESTOQUE,NULL,DECODE(I.DATA_FIM_CONTAGEM,NULL,SYSDATE,I."
                       "DATA_FIM_CONTAGEM), DECODE(I.DATA_BASE_ESTOQUE,NULL,I.DATA_FIM_CONTAGEM - "
                       "1,trunc(i.data_base_estoque)+ 0.99998)) DATA_SALDO_ANTERIOR,"),
        QStringLiteral("       I.DATA_BASE_ESTOQUE"),
        QStringLiteral("  FROM (SELECT T.ID_INVENTARIO,"),
        QStringLiteral("               T.ID_INVENTARIO_PRODUTO,"),
        QStringLiteral("               T.CODIGO_PRODUTO,"),
        QStringLiteral("               t.codigo_material,"),
        QStringLiteral("               t.sequencial_produto,"),
        QStringLiteral("               T.DESCRICAO,"),
        QStringLiteral("               SUM(T.QUANTIDADE) QUANTIDADE_ANTERIOR,"),
        QStringLiteral("               SUM(T.QUANTIDADE2) QUANTIDADE2_ANTERIOR,"),
        QStringLiteral("               0 QUANTIDADE_CONTAGEM,"),
        QStringLiteral("               0 QUANTIDADE2_CONTAGEM"),
        QStringLiteral("          FROM (select ppl.id_inventario"),
        QStringLiteral("                      ,ppl.id_inventario_produto"),
        QStringLiteral("                      ,ppl.codigo_produto"),
        QStringLiteral("                      ,ppl.codigo_material"),
        QStringLiteral("                      ,ppl.sequencial_produto"),
        QStringLiteral("                      ,ppl.descricao_produto descricao"),
        QStringLiteral("                      ,ppl.peso_estoque quantidade"),
        QStringLiteral("                      ,ppl.quantidade_estoque quantidade2"),
        QStringLiteral("                  from table(korva_pcp.pkg_inventario "
                       ".PPL_SALDO_ANTERIOR(:id_inventario,0)) ppl"),
        QStringLiteral("          ) T"),
        QStringLiteral("         GROUP BY T.ID_INVENTARIO,"),
        QStringLiteral("                  T.ID_INVENTARIO_PRODUTO,"),
        QStringLiteral("                  T.CODIGO_PRODUTO,"),
        QStringLiteral("                  t.codigo_material,"),
        QStringLiteral("                  t.sequencial_produto,"),
        QStringLiteral("                  T.DESCRICAO"),
        QStringLiteral("        UNION ALL"),
        QStringLiteral(""),
        QStringLiteral("         select ip.id_inventario"),
        QStringLiteral("               ,ip.id_inventario_produto"),
        QStringLiteral("               ,p.codigo_produto"),
        QStringLiteral("               ,p.codigo_material"),
        QStringLiteral("               ,p.sequencial_produto"),
        QStringLiteral("               ,p.descricao"),
        QStringLiteral("               ,0 QUANTIDADE_ANTERIOR"),
        QStringLiteral("               ,0 QUANTIDADE2_ANTERIOR"),
        QStringLiteral("               ,sum(l.peso) QUANTIDADE_CONTAGEM"),
        QStringLiteral("               ,count(*) QUANTIDADE2_CONTAGEM"),
        QStringLiteral("          from korva_pcp.lote_entrada l"),
        QStringLiteral("              ,korva_pcp.inventario_contagem ic"),
        QStringLiteral("              ,korva_pcp.inventario_produto ip"),
        QStringLiteral("              ,korva_pcp.inventario i"),
        QStringLiteral("              ,korva_ven.produto p"),
        QStringLiteral("         where l.id_lote_entrada = ic.id_lote_entrada"),
        QStringLiteral("           and ic.id_inventario_produto = ip.id_inventario_produto"),
        QStringLiteral("           and i.id_inventario = ip.id_inventario"),
        QStringLiteral("           and p.sequencial_produto = l.sequencial_produto"),
        QStringLiteral("           and ip.id_inventario = :id_inventario"),
        QStringLiteral(
            "           and (((ic.leitura = 'M')and (l.data_etiqueta <= "
            "nvl(trunc(i.data_base_estoque)+ 0.99998,(trunc(i.data_fim_contagem) + 0.99999)-1) )) "
            "or ((ic.leitura = 'A') and (l.data_movimentacao_saida > i.data_base_estoque)))"),
        QStringLiteral("         group by ip.id_inventario"),
        QStringLiteral("               ,ip.id_inventario_produto"),
        QStringLiteral("               ,p.codigo_produto"),
        QStringLiteral("               ,p.codigo_material"),
        QStringLiteral("               ,p.sequencial_produto"),
        QStringLiteral("               ,p.descricao    ) Z,"),
        QStringLiteral("       KORVA_PCP.INVENTARIO I,"),
        QStringLiteral("       KORVA_MAT.ALMOXARIFADO A"),
        QStringLiteral(" WHERE Z.ID_INVENTARIO = I.ID_INVENTARIO"),
        QStringLiteral("   AND I.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral(" GROUP BY Z.ID_INVENTARIO,"),
        QStringLiteral("          Z.ID_INVENTARIO_PRODUTO,"),
        QStringLiteral("          Z.CODIGO_PRODUTO,"),
        QStringLiteral("          z.codigo_material,"),
        QStringLiteral("          z.sequencial_produto,"),
        QStringLiteral("          Z.DESCRICAO,"),
        QStringLiteral("          I.DATA,"),
        QStringLiteral("          I.DATA_INICIO_CONTAGEM,"),
        QStringLiteral("          I.DATA_FIM_CONTAGEM,"),
        QStringLiteral("          I.SITUACAO,"),
        QStringLiteral("          I.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("          a.codigo_empresa,"),
        QStringLiteral("          A.NOME,"),
        QStringLiteral("          I.DATA_BASE_ESTOQUE"),
        QStringLiteral(" )t )z order by descricao"),
    };
}

// Looks up one inventory by its id and joins its almoxarifado row for the display name and the
// company code. It is an inner join, so an inventory with no matching almoxarifado yields no row
// at all, not a row with blanks. Because of i.* the result also follows the server's table: a
// column added there shows up here without a change to this text.
QStringList sqlInventario()
{
    // The comment in the first line is part of the text and goes to the server with it. DECODE
    // names the states 0, 1 and 2 and gives null for another value, so a new state has no
    // description until it is added both here and in sqlRelatorio, which repeats the mapping. The
    // display name is composed the same way in both: code 5 with name Central gives "5 - Central".
    return {
        QStringLiteral("select /*PRG #8266*/"),
        QStringLiteral("       i.*,"),
        QStringLiteral("       (a.codigo_almoxarifado ||' - '||a.nome) almoxarifado,"),
        QStringLiteral("       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') "
                       "descricao_situacao,"),
        QStringLiteral("       a.codigo_empresa"),
        QStringLiteral("  from korva_pcp.inventario i,"),
        QStringLiteral("       korva_mat.almoxarifado a"),
        QStringLiteral(" where i.codigo_almoxarifado = a.codigo_almoxarifado"),
        QStringLiteral("   and i.id_inventario       = :id_inventario"),
    };
}

// Gives one row per counted lot of a single inventory product, the detail behind CONTAGEM_UN and
// CONTAGEM_KG in sqlRelatorio: boxes of 10.5, 9.5 and 10 kg are three rows here, and a count of 3
// with 30 kg there. The inventory table is joined for its dates, which the rule on readings needs.
// There is no ORDER BY, so the order of the boxes is up to the server.
QStringList sqlCaixas()
{
    // Keep the condition on leitura the same as in sqlRelatorio, or the boxes listed no longer add
    // up to the printed count. An 'M' reading counts when the label date is no later than 23:59:58
    // on the stock base date (0.99998 of a day); without a base date the limit is 23:59:59 on the
    // day before the count ended, so an end on 10 March gives 9 March. An 'A' reading counts when
    // the lot left after the base date, time of day included. A comparison with null is not true,
    // so without a base date 'A' readings drop out.
    return {
        QStringLiteral("SELECT /*PRG #8266*/"),
        QStringLiteral("       L.NUMERO_CAIXA,"),
        QStringLiteral("       L.PESO"),
        QStringLiteral("  FROM KORVA_PCP.LOTE_ENTRADA L,"),
        QStringLiteral("       KORVA_PCP.INVENTARIO_CONTAGEM IC,"),
        QStringLiteral("       KORVA_PCP.INVENTARIO_PRODUTO IP,"),
        QStringLiteral("       KORVA_PCP.INVENTARIO I"),
        QStringLiteral(" WHERE L.ID_LOTE_ENTRADA        = IC.ID_LOTE_ENTRADA"),
        QStringLiteral("   AND IC.ID_INVENTARIO_PRODUTO = IP.ID_INVENTARIO_PRODUTO"),
        QStringLiteral("   AND IP.ID_INVENTARIO         = I.ID_INVENTARIO"),
        QStringLiteral(
            "   and (((ic.leitura = 'M')and (l.data_etiqueta <= nvl(trunc(i.data_base_estoque)+ "
            "0.99998,(trunc(i.data_fim_contagem) + 0.99999)-1) )) or ((ic.leitura = 'A') and "
            "(l.data_movimentacao_saida > i.data_base_estoque)))"),
        QStringLiteral("   AND IC.ID_INVENTARIO_PRODUTO = :ID_INVENTARIO_PRODUTO"),
    };
}
