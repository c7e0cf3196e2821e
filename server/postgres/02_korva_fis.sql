-- Schema korva_fis: companies, fiscal documents with posting inconsistencies,
-- and the demo posting with its inconsistency routines.

CREATE TABLE IF NOT EXISTS korva_fis.empresa (
    codigo_empresa      numeric NOT NULL PRIMARY KEY,
    razao_social        varchar(100) NOT NULL,
    nome_fantasia       varchar(60),
    cnpj                varchar(18)
);

-- What the accounting rules find wrong with a fiscal document: the posting
-- routine korva_fis.pkg_contabilizacao__contabiliza_documento fails with these.
CREATE TABLE IF NOT EXISTS korva_fis.documento_pendencia (
    codigo_empresa      numeric NOT NULL,
    documento           varchar(30) NOT NULL,
    sequencia           numeric NOT NULL,
    data                timestamp(0),
    chave               numeric,
    especie             varchar(30),
    descricao_erro      varchar(4000),
    PRIMARY KEY (codigo_empresa, documento, sequencia)
);

-- Inconsistencies of failed postings, written by
-- korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia.
CREATE TABLE IF NOT EXISTS korva_fis.inconsistencia_contabilizacao (
    codigo_empresa      numeric,
    data                timestamp(0),
    chave               numeric,
    especie             varchar(30),
    documento           varchar(30),
    descricao_erro      varchar(4000),
    usuario             varchar(30),
    data_registro       timestamp(0)
);

-- The pending inconsistencies of a connection must outlive the failing call,
-- whose transaction is rolled back with everything it wrote, settings
-- included. A session-level advisory lock is the one session state PostgreSQL
-- keeps across a rollback: a failed document is held as the shared lock
-- (20100, hash of company and document) until zera_inconsistencia releases it.
-- Shared locks never wait on one another, so sessions do not block each other.
CREATE OR REPLACE FUNCTION korva_fis.pendencia_chave(empresa numeric, documento text)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.hashtext(korva.numero_texto(empresa) || pg_catalog.chr(31) || documento) $$;

-- The key of a held lock as pendencia_chave gave it (pg_locks shows it unsigned).
CREATE OR REPLACE FUNCTION korva_fis.pendencia_chave_de(objid oid) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT
AS $$
    SELECT (objid::bigint - CASE WHEN objid::bigint >= 2147483648 THEN 4294967296 ELSE 0 END)::integer
$$;

-- Demo posting of a fiscal document: korva_fis.documento_pendencia lists, per
-- company and document, what the accounting rules find wrong with it. A
-- document without such rows posts (nothing else to do here). Otherwise the
-- document's rows become the connection's pending inconsistencies and the
-- posting fails with an ORA-20100 error carrying the CTB_ONLINE marker; a NULL
-- argument fails with ORA-20101.
CREATE OR REPLACE FUNCTION korva_fis.pkg_contabilizacao__contabiliza_documento(
    empresa numeric, documento text) RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_count integer;
BEGIN
    IF empresa IS NULL OR documento IS NULL OR documento = '' THEN
        RAISE EXCEPTION 'ORA-20101: Empresa e documento devem ser informados para a contabilização.';
    END IF;
    SELECT count(*) INTO v_count FROM korva_fis.documento_pendencia p
     WHERE p.codigo_empresa = empresa AND p.documento = pkg_contabilizacao__contabiliza_documento.documento;
    IF v_count = 0 THEN
        RETURN;
    END IF;
    PERFORM pg_catalog.pg_advisory_lock_shared(20100, korva_fis.pendencia_chave(empresa, documento));
    RAISE EXCEPTION 'ORA-20100: CTB_ONLINE - Contabilização não efetuada: documento % da empresa % com % inconsistência(s).',
        documento, korva.numero_texto(empresa), v_count;
END
$$;

-- Writes the connection's pending inconsistencies into
-- korva_fis.inconsistencia_contabilizacao, with the session user (in capitals)
-- and the current date-time. They stay pending until zera_inconsistencia.
CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia()
RETURNS void
LANGUAGE sql
AS $$
    INSERT INTO korva_fis.inconsistencia_contabilizacao
        (codigo_empresa, data, chave, especie, documento, descricao_erro, usuario, data_registro)
    SELECT p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro,
           pg_catalog.upper(session_user), korva.sysdate()
      FROM korva_fis.documento_pendencia p
     WHERE korva_fis.pendencia_chave(p.codigo_empresa, p.documento) IN (
               SELECT korva_fis.pendencia_chave_de(l.objid) FROM pg_locks l
                WHERE l.locktype = 'advisory' AND l.pid = pg_catalog.pg_backend_pid()
                  AND l.classid = 20100 AND l.objsubid = 2 AND l.granted)
     ORDER BY p.codigo_empresa, p.documento, p.sequencia
$$;

-- Forgets the connection's pending inconsistencies.
CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil__zera_inconsistencia()
RETURNS void
LANGUAGE plpgsql
-- A lock taken several times is released until none is left; the last attempt
-- finds none and would warn.
SET client_min_messages = error
AS $$
DECLARE
    v_chave integer;
BEGIN
    FOR v_chave IN SELECT korva_fis.pendencia_chave_de(l.objid) FROM pg_locks l
                    WHERE l.locktype = 'advisory' AND l.pid = pg_catalog.pg_backend_pid()
                      AND l.classid = 20100 AND l.objsubid = 2 AND l.granted LOOP
        WHILE pg_catalog.pg_advisory_unlock_shared(20100, v_chave) LOOP
        END LOOP;
    END LOOP;
END
$$;
