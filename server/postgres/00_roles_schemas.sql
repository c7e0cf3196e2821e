-- The server objects of the KORVA schemas on PostgreSQL 15: roles, schemas and
-- the settings every connection shares. install.sql runs the scripts in order.
--
-- Names are created unquoted, so PostgreSQL keeps them in lower case. Tables
-- keep their schema and name (KORVA_PCP.INVENTARIO is korva_pcp.inventario).
-- PostgreSQL has no packages: a package routine S.PKG.ROUTINE is the function
-- s.pkg__routine; a routine outside a package S.ROUTINE is s.routine.
-- Procedures are functions returning void (called with SELECT or PERFORM).
-- Numbers are numeric, dates timestamp(0) without time zone (a wall-clock
-- value in whole seconds), VARCHAR2(n) varchar(n).
--
-- The routines (PostgreSQL name and signature):
--   korva.set_role(role text, password text) returns void
--       SET ROLE role IDENTIFIED BY password
--   korva.set_role_password(role text, password text) returns void
--       stores a fresh salt and the salted hash (administrators only); the
--       password is 29 capital letters and digits
--   korva.set_nls_parameters() returns void
--   korva.sysdate() returns timestamp(0)
--       SYSDATE: whole seconds of the session's clock, or the setting korva.agora
--   korva.pkg_korva__set_empresa(codigo numeric) returns void
--   korva.pkg_korva__get_empresa() returns numeric
--   korva.pkg_erro__mensagem_erro(texto text) returns text
--   korva.pkg_erro__mensagem_erro(texto text, sqlstate text) returns text
--   korva_fis.pkg_contabilizacao__contabiliza_documento(empresa numeric, documento text) returns void
--   korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia() returns void
--   korva_fis.pkg_inconsistencia_contabil__zera_inconsistencia() returns void
--   korva_mat.custo_medio(material numeric, data timestamp, empresa numeric) returns numeric
--   korva_mat.f_valor_ultima_entrada(material numeric, data timestamp, empresa numeric,
--                                    almoxarifado numeric) returns numeric
--   korva_ven.pkg_ajuste_preco_item__preco_calculado_data(tabela numeric, produto numeric,
--                                                        data timestamp) returns numeric
--   korva_pcp.pkg_custo_produto__custo_produto(produto numeric, data timestamp,
--                                              almoxarifado numeric) returns numeric
--   korva_pcp.pkg_inventario__ppl_saldo_anterior(p_id_inventario numeric, p_modo numeric)
--       returns table (id_inventario, id_inventario_produto, codigo_produto,
--                      codigo_material, sequencial_produto numeric,
--                      descricao_produto varchar, peso_estoque, quantidade_estoque numeric)
-- and the session parameter table korva.korva_session (name, c_value, n_value).
-- Internal: korva.sessao_id(), korva.confere_senha(text, text),
-- korva.revoga_papel(), korva.numero_texto(numeric), korva_fis.pendencia_chave*,
-- korva_pcp.pkg_inventario__modo_valido(numeric), korva_pcp.pkg_inventario__saldo_em(numeric).
--
-- Text compares and sorts in the binary order of its characters, as on the
-- server, only in a database created with that collation and a character
-- type that knows accented letters (upper('ação') is 'AÇÃO'):
--   CREATE DATABASE korva TEMPLATE template0 ENCODING 'UTF8'
--          LC_COLLATE 'C' LC_CTYPE 'C.UTF-8';
-- The routines' own ordering asks for that order whatever the database's.
--
-- The routines take numbers as numeric and date-times as timestamp: a caller
-- binds numbers untyped (as text) or as numeric, never as float8, and
-- date-times untyped or as timestamp, never as timestamptz (PostgreSQL
-- converts those only on assignment, so such an argument finds no routine).
-- The orafce type oracle.date converts implicitly and may be passed.
--
-- Access: the report's data belong to the role korva_user, which logs in to
-- nothing and of which no login role is a member (06_access.sql):
--   CREATE ROLE app LOGIN PASSWORD '...';
--   SELECT korva.set_role_password('KORVA_USER', '<role password>');
-- Only korva.set_role('KORVA_USER', '<role password>') sets the role; until
-- then the session holds no right on the data.

-- The Oracle compatibility objects (schema oracle: dual, nvl, decode, ...) for
-- the text the library sends; the server objects below use none of them.
CREATE EXTENSION IF NOT EXISTS orafce;

DO $$
BEGIN
    -- Roles belong to the cluster: an install into another database at the
    -- same moment may create it first.
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korva_user') THEN
        BEGIN
            CREATE ROLE korva_user NOLOGIN NOINHERIT;
        EXCEPTION WHEN duplicate_object OR unique_violation THEN
            NULL;
        END;
    END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS korva;
CREATE SCHEMA IF NOT EXISTS korva_fis;
CREATE SCHEMA IF NOT EXISTS korva_mat;
CREATE SCHEMA IF NOT EXISTS korva_pcp;
CREATE SCHEMA IF NOT EXISTS korva_ven;

-- Nobody but the owner creates objects in them.
REVOKE CREATE ON SCHEMA korva, korva_fis, korva_mat, korva_pcp, korva_ven FROM PUBLIC;
-- Names resolve for everyone; the rights on the objects decide the rest.
GRANT USAGE ON SCHEMA korva, korva_fis, korva_mat, korva_pcp, korva_ven TO PUBLIC;

-- Memory for a query's sorts and hashes in this database. The report sums
-- every counted box of an inventory: with PostgreSQL's 4 MB the boxes are
-- sorted on disk and hashed in batches; with 32 MB (64 MB for a hash) they are
-- hashed once and grouped in memory, a quarter fewer instructions on a plant
-- of 500,000 boxes. A setting of the database, so a session may still change it.
DO $$
BEGIN
    EXECUTE pg_catalog.format('ALTER DATABASE %I SET work_mem = %L', pg_catalog.current_database(), '32MB');
END
$$;
