-- Schema korva_mat: warehouses, average cost history, material entries and
-- their value routines.

CREATE TABLE IF NOT EXISTS korva_mat.almoxarifado (
    codigo_almoxarifado numeric NOT NULL PRIMARY KEY,
    nome                varchar(60) NOT NULL,
    codigo_empresa      numeric NOT NULL REFERENCES korva_fis.empresa (codigo_empresa)
);

-- Weighted average cost of a material in a company from DATA on; read by
-- korva_mat.custo_medio.
CREATE TABLE IF NOT EXISTS korva_mat.custo_medio_historico (
    codigo_material     numeric NOT NULL,
    codigo_empresa      numeric NOT NULL,
    data                timestamp(0) NOT NULL,
    custo_medio         numeric NOT NULL,
    PRIMARY KEY (codigo_material, codigo_empresa, data)
);

-- Material entries into a warehouse; read by korva_mat.f_valor_ultima_entrada.
CREATE TABLE IF NOT EXISTS korva_mat.entrada_material (
    id_entrada          numeric NOT NULL PRIMARY KEY,
    codigo_empresa      numeric NOT NULL,
    codigo_almoxarifado numeric NOT NULL,
    codigo_material     numeric NOT NULL,
    data_entrada        timestamp(0) NOT NULL,
    quantidade          numeric NOT NULL,
    valor_unitario      numeric NOT NULL,
    documento           varchar(30)
);
CREATE INDEX IF NOT EXISTS entrada_material_ultima
    ON korva_mat.entrada_material
       (codigo_material, codigo_empresa, codigo_almoxarifado, data_entrada, id_entrada);

-- The unit value routines behind the report's valuation bases each return one
-- value of their records table: the latest record at or before the given
-- date-time for their keys. Any NULL argument, the date included, or no such
-- record gives NULL.

-- custo_medio(material, data, empresa): the material's weighted average cost in
-- the company, the record with the latest DATA at or before the date.
CREATE OR REPLACE FUNCTION korva_mat.custo_medio(material numeric, data timestamp,
                                                 empresa numeric) RETURNS numeric
LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$
    SELECT h.custo_medio FROM korva_mat.custo_medio_historico h
     WHERE h.codigo_material = $1 AND h.codigo_empresa = $3 AND h.data <= $2
     ORDER BY h.data DESC LIMIT 1
$$;

-- f_valor_ultima_entrada(material, data, empresa, almoxarifado): the unit value
-- of the material's last entry into the warehouse of the company: latest
-- DATA_ENTRADA at or before the date, the higher ID_ENTRADA among entries of
-- the same date-time.
CREATE OR REPLACE FUNCTION korva_mat.f_valor_ultima_entrada(material numeric, data timestamp,
                                                            empresa numeric,
                                                            almoxarifado numeric)
RETURNS numeric
LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$
    SELECT e.valor_unitario FROM korva_mat.entrada_material e
     WHERE e.codigo_material = $1 AND e.codigo_empresa = $3
       AND e.codigo_almoxarifado = $4 AND e.data_entrada <= $2
     ORDER BY e.data_entrada DESC, e.id_entrada DESC LIMIT 1
$$;
