-- Schema korva_ven: products, price tables and the price routine.

CREATE TABLE IF NOT EXISTS korva_ven.produto (
    sequencial_produto  numeric NOT NULL PRIMARY KEY,
    codigo_produto      numeric NOT NULL,
    codigo_material     numeric NOT NULL,
    descricao           varchar(120) NOT NULL,
    unidade             varchar(6),
    especie             varchar(20)
);
CREATE INDEX IF NOT EXISTS produto_codigo ON korva_ven.produto (codigo_produto);

CREATE TABLE IF NOT EXISTS korva_ven.tabela_preco (
    sequencial_tabela_preco numeric NOT NULL PRIMARY KEY,
    numero_tabela       numeric NOT NULL,
    descricao           varchar(60) NOT NULL,
    cancelado           numeric DEFAULT 0 NOT NULL,
    codigo_empresa      numeric
);
CREATE INDEX IF NOT EXISTS tabela_preco_numero ON korva_ven.tabela_preco (numero_tabela);

-- Items of a price table with their validity; read by
-- korva_ven.pkg_ajuste_preco_item__preco_calculado_data.
CREATE TABLE IF NOT EXISTS korva_ven.tabela_preco_item (
    sequencial_tabela_preco numeric NOT NULL,
    sequencial_produto  numeric NOT NULL,
    data_inicio_vigencia timestamp(0) NOT NULL,
    data_fim_vigencia   timestamp(0),
    preco               numeric NOT NULL,
    percentual_ajuste   numeric,
    PRIMARY KEY (sequencial_tabela_preco, sequencial_produto, data_inicio_vigencia)
);

CREATE TABLE IF NOT EXISTS korva_ven.parametros (
    codigo_empresa      numeric NOT NULL PRIMARY KEY,
    tabela_preco_estoque numeric
);

-- preco_calculado_data(tabela, produto, data): the product's price in the price
-- table (by SEQUENCIAL_TABELA_PRECO) at the date. Of the items in force at the
-- date (DATA_INICIO_VIGENCIA at or before it, and DATA_FIM_VIGENCIA empty or on
-- the same day or later: the end day counts whole) the one with the latest
-- start gives PRECO adjusted by its PERCENTUAL_AJUSTE
-- (PRECO * (1 + PERCENTUAL_AJUSTE / 100); none: PRECO), exact in decimal. A
-- cancelled table still answers; the report form keeps it from being chosen.
-- Any NULL argument or no such item gives NULL.
CREATE OR REPLACE FUNCTION korva_ven.pkg_ajuste_preco_item__preco_calculado_data(
    tabela numeric, produto numeric, data timestamp) RETURNS numeric
LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$
    SELECT pg_catalog.trim_scale(i.preco * (1 + coalesce(i.percentual_ajuste, 0) * 0.01))
      FROM korva_ven.tabela_preco_item i
     WHERE i.sequencial_tabela_preco = $1 AND i.sequencial_produto = $2
       AND i.data_inicio_vigencia <= $3
       AND (i.data_fim_vigencia IS NULL OR i.data_fim_vigencia >= pg_catalog.date_trunc('day', $3))
     ORDER BY i.data_inicio_vigencia DESC LIMIT 1
$$;
