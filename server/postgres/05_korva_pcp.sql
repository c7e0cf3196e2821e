-- Schema korva_pcp: inventories, their products and counted boxes, labelled
-- boxes, product costs, and the routines of the inventory and of the cost.

CREATE TABLE IF NOT EXISTS korva_pcp.inventario (
    id_inventario       numeric NOT NULL PRIMARY KEY,
    data                timestamp(0) NOT NULL,
    data_inicio_contagem timestamp(0),
    data_fim_contagem   timestamp(0),
    data_base_estoque   timestamp(0),
    situacao            numeric DEFAULT 0 NOT NULL,
    codigo_almoxarifado numeric NOT NULL,
    descricao           varchar(100),
    usuario             varchar(30)
);
CREATE INDEX IF NOT EXISTS inventario_data ON korva_pcp.inventario (data);

CREATE TABLE IF NOT EXISTS korva_pcp.inventario_produto (
    id_inventario_produto numeric NOT NULL PRIMARY KEY,
    id_inventario       numeric NOT NULL,
    sequencial_produto  numeric NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS inventario_produto_inv
    ON korva_pcp.inventario_produto (id_inventario, sequencial_produto);

-- Labelled boxes. A box is in stock in CODIGO_ALMOXARIFADO from DATA_ETIQUETA
-- until DATA_MOVIMENTACAO_SAIDA (empty while it stays). DESCRICAO_ETIQUETA is
-- the product name printed on the label where it differs from the product's.
CREATE TABLE IF NOT EXISTS korva_pcp.lote_entrada (
    id_lote_entrada     numeric NOT NULL PRIMARY KEY,
    numero_caixa        numeric NOT NULL,
    sequencial_produto  numeric NOT NULL,
    codigo_almoxarifado numeric NOT NULL,
    peso                numeric NOT NULL,
    data_etiqueta       timestamp(0) NOT NULL,
    data_movimentacao_saida timestamp(0),
    descricao_etiqueta  varchar(120)
);
CREATE INDEX IF NOT EXISTS lote_entrada_estoque
    ON korva_pcp.lote_entrada (codigo_almoxarifado, sequencial_produto, data_etiqueta);
CREATE INDEX IF NOT EXISTS lote_entrada_caixa ON korva_pcp.lote_entrada (numero_caixa);

-- One box read during a count. LEITURA: 'M' read in the warehouse, 'A' a box
-- that had already left and was added to the count.
CREATE TABLE IF NOT EXISTS korva_pcp.inventario_contagem (
    id_inventario_contagem numeric NOT NULL PRIMARY KEY,
    id_inventario_produto numeric NOT NULL,
    id_lote_entrada     numeric NOT NULL,
    leitura             varchar(1) NOT NULL,
    data_leitura        timestamp(0),
    usuario             varchar(30)
);
CREATE INDEX IF NOT EXISTS inventario_contagem_produto
    ON korva_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, leitura);
CREATE INDEX IF NOT EXISTS inventario_contagem_lote
    ON korva_pcp.inventario_contagem (id_lote_entrada);

-- Unit cost of a product in a warehouse from DATA on; read by
-- korva_pcp.pkg_custo_produto__custo_produto.
CREATE TABLE IF NOT EXISTS korva_pcp.custo_produto (
    sequencial_produto  numeric NOT NULL,
    codigo_almoxarifado numeric NOT NULL,
    data                timestamp(0) NOT NULL,
    custo_unitario      numeric NOT NULL,
    PRIMARY KEY (sequencial_produto, codigo_almoxarifado, data)
);

-- custo_produto(produto, data, almoxarifado): the product's unit cost in the
-- warehouse, the record with the latest DATA at or before the date. Any NULL
-- argument or no such record gives NULL.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_custo_produto__custo_produto(
    produto numeric, data timestamp, almoxarifado numeric) RETURNS numeric
LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$
    SELECT c.custo_unitario FROM korva_pcp.custo_produto c
     WHERE c.sequencial_produto = $1 AND c.codigo_almoxarifado = $3 AND c.data <= $2
     ORDER BY c.data DESC LIMIT 1
$$;

-- The labelled boxes, few among many: the stock balance reads them apart.
CREATE INDEX IF NOT EXISTS lote_entrada_etiqueta ON korva_pcp.lote_entrada (sequencial_produto)
    WHERE descricao_etiqueta IS NOT NULL;

-- ppl_saldo_anterior(inventario, modo): the stock held before the count, per
-- inventory product, from the boxes of korva_pcp.lote_entrada:
--   - the balance date-time is the day of the inventory's stock base date plus
--     0.99998 of a day, in whole seconds as the server's dates are kept
--     (23:59:58); without a base date, DATA_FIM_CONTAGEM;
--     with neither, the current date-time;
--   - a box is in stock at that date-time when it belongs to the inventory's
--     warehouse, was labelled at or before it and had not left stock by then
--     (DATA_MOVIMENTACAO_SAIDA empty or later);
--   - for each product of the inventory its boxes in stock are summed per
--     description: PESO_ESTOQUE the sum of their weights, QUANTIDADE_ESTOQUE
--     their number. The description is the box's label text where it has one,
--     else the product's DESCRICAO.
-- modo 0: only rows with stock; modo 1: besides, one row with weight 0 and
-- quantity 0, under the product's description, for every inventory product
-- with no box in stock. Another modo (NULL included) fails with ORA-20001. An
-- unknown or NULL inventory gives no rows. Rows come in the order of the
-- inventory product and the description (in the binary order of its
-- characters, whatever the database's collation).

-- The modo's check: true, or ORA-20001. Immutable, so that a written modo is
-- checked once when the statement is planned.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_inventario__modo_valido(p_modo numeric)
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
BEGIN
    IF p_modo IS NULL OR p_modo NOT IN (0, 1) THEN
        RAISE EXCEPTION 'ORA-20001: PPL_SALDO_ANTERIOR: modo % inválido (use 0 ou 1).',
            coalesce(korva.numero_texto(p_modo), '');
    END IF;
    RETURN true;
END
$$;

-- The balance date-time of an inventory (above); NULL for an unknown one.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_inventario__saldo_em(p_id_inventario numeric)
RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT CASE WHEN i.data_base_estoque IS NOT NULL
                THEN pg_catalog.date_trunc('day', i.data_base_estoque) + interval '86398 seconds'
                ELSE coalesce(i.data_fim_contagem, korva.sysdate()) END
      FROM korva_pcp.inventario i WHERE i.id_inventario = p_id_inventario
$$;

-- One SQL statement the planner inlines into the query that reads the
-- function, so that it plans the balance with the rest of the report (in
-- parallel where it pays) rather than running it apart per call. The
-- warehouse and the balance date-time are worked out once (the sub-selects)
-- and not per box. The boxes are summed per product before they meet the
-- products' descriptions; the labelled ones, few, apart (through their own
-- index), so that the many unlabelled ones group on the product alone.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_inventario__ppl_saldo_anterior(
    p_id_inventario numeric, p_modo numeric)
RETURNS TABLE (id_inventario numeric, id_inventario_produto numeric, codigo_produto numeric,
               codigo_material numeric, sequencial_produto numeric,
               descricao_produto varchar, peso_estoque numeric, quantidade_estoque numeric)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT ip.id_inventario, ip.id_inventario_produto, p.codigo_produto,
           p.codigo_material, ip.sequencial_produto,
           coalesce(e.descricao, p.descricao)::varchar,
           coalesce(e.peso, 0), coalesce(e.quantidade, 0)
      FROM korva_pcp.inventario_produto ip
      LEFT JOIN korva_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
      LEFT JOIN (SELECT s.sequencial_produto, coalesce(s.etiqueta, lp.descricao) AS descricao,
                        sum(s.peso) AS peso, sum(s.quantidade) AS quantidade
                   FROM (SELECT l.sequencial_produto, NULL::varchar AS etiqueta,
                                sum(l.peso) AS peso, count(*)::numeric AS quantidade
                           FROM korva_pcp.lote_entrada l
                          WHERE (l.descricao_etiqueta IS NULL OR l.descricao_etiqueta = '')
                            AND l.codigo_almoxarifado = (
                                    SELECT i.codigo_almoxarifado FROM korva_pcp.inventario i
                                     WHERE i.id_inventario = p_id_inventario)
                            AND l.sequencial_produto IN (
                                    SELECT i.sequencial_produto
                                      FROM korva_pcp.inventario_produto i
                                     WHERE i.id_inventario = p_id_inventario)
                            AND l.data_etiqueta <=
                                (SELECT korva_pcp.pkg_inventario__saldo_em(p_id_inventario))
                            AND (l.data_movimentacao_saida IS NULL
                                 OR l.data_movimentacao_saida >
                                    (SELECT korva_pcp.pkg_inventario__saldo_em(p_id_inventario)))
                          GROUP BY l.sequencial_produto
                         UNION ALL
                         SELECT l.sequencial_produto, l.descricao_etiqueta,
                                sum(l.peso), count(*)::numeric
                           FROM korva_pcp.lote_entrada l
                          WHERE l.descricao_etiqueta <> ''
                            AND l.codigo_almoxarifado = (
                                    SELECT i.codigo_almoxarifado FROM korva_pcp.inventario i
                                     WHERE i.id_inventario = p_id_inventario)
                            AND l.sequencial_produto IN (
                                    SELECT i.sequencial_produto
                                      FROM korva_pcp.inventario_produto i
                                     WHERE i.id_inventario = p_id_inventario)
                            AND l.data_etiqueta <=
                                (SELECT korva_pcp.pkg_inventario__saldo_em(p_id_inventario))
                            AND (l.data_movimentacao_saida IS NULL
                                 OR l.data_movimentacao_saida >
                                    (SELECT korva_pcp.pkg_inventario__saldo_em(p_id_inventario)))
                          GROUP BY l.sequencial_produto, l.descricao_etiqueta) s
                   LEFT JOIN korva_ven.produto lp ON lp.sequencial_produto = s.sequencial_produto
                  GROUP BY s.sequencial_produto, coalesce(s.etiqueta, lp.descricao)) e
             ON e.sequencial_produto = ip.sequencial_produto
     WHERE ip.id_inventario = p_id_inventario
       AND (p_modo = 1 OR e.quantidade IS NOT NULL)
       AND korva_pcp.pkg_inventario__modo_valido(p_modo)
     ORDER BY ip.id_inventario_produto, coalesce(e.descricao, p.descricao) COLLATE "C"
$$;
