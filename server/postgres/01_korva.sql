-- Schema korva: error messages, role passwords, the session parameter table,
-- the session's language settings and company.

-- Messages for the user per error pattern (korva.pkg_erro__mensagem_erro).
-- PADRAO is a case-sensitive LIKE pattern over the whole error text; in
-- MENSAGEM "&1" stands for the text without its "ORA-NNNNN: " prefix, and an
-- empty MENSAGEM shows that text itself.
CREATE TABLE IF NOT EXISTS korva.erro_mensagem (
    sequencia           numeric NOT NULL PRIMARY KEY,
    padrao              varchar(400) NOT NULL,
    mensagem            varchar(4000)
);

-- Database roles and the salted SHA-256 hash of their password (hex): the hash
-- of the salt's text followed by the password, both in UTF-8.
CREATE TABLE IF NOT EXISTS korva.role_senha (
    role_name           varchar(30) NOT NULL PRIMARY KEY,
    salt                varchar(64) NOT NULL,
    hash                varchar(64) NOT NULL
);

-- The rows of the embedded server, then the same texts for PostgreSQL's own
-- messages (a caller without the SQLSTATE passes the message alone).
INSERT INTO korva.erro_mensagem (sequencia, padrao, mensagem) VALUES
  (10, '%ORA-20___:%', NULL),
  (20, '%ORA-00001:%',
   'Registro duplicado: já existe um registro com esta identificação.' || pg_catalog.chr(10) ||
   'Verifique os dados informados.'),
  (21, '%UNIQUE constraint failed%',
   'Registro duplicado: já existe um registro com esta identificação.' || pg_catalog.chr(10) ||
   'Verifique os dados informados.'),
  (22, '%duplicate key value violates unique constraint%',
   'Registro duplicado: já existe um registro com esta identificação.' || pg_catalog.chr(10) ||
   'Verifique os dados informados.'),
  (30, '%ORA-02292:%',
   'O registro não pode ser excluído: existem outros registros ligados a ele.'),
  (31, '%ORA-02291:%',
   'O registro faz referência a um registro que não existe.'),
  (32, '%FOREIGN KEY constraint failed%',
   'Operação não permitida: o registro está ligado a outros registros.'),
  (33, '%update or delete on table % violates foreign key constraint%',
   'O registro não pode ser excluído: existem outros registros ligados a ele.'),
  (34, '%insert or update on table % violates foreign key constraint%',
   'O registro faz referência a um registro que não existe.'),
  (40, '%ORA-01400:%', 'Campo obrigatório não informado.' || pg_catalog.chr(10) || '&1'),
  (41, '%NOT NULL constraint failed%', 'Campo obrigatório não informado.' || pg_catalog.chr(10) || '&1'),
  (42, '%violates not-null constraint%', 'Campo obrigatório não informado.' || pg_catalog.chr(10) || '&1'),
  (50, '%ORA-01979:%',
   'Senha inválida para o papel de acesso ao banco de dados.' || pg_catalog.chr(10) ||
   'Contate o administrador do sistema.'),
  (51, '%ORA-01017:%', 'Usuário ou senha do banco de dados inválidos.'),
  (52, '%password authentication failed%', 'Usuário ou senha do banco de dados inválidos.'),
  (60, '%ORA-00942:%',
   'Tabela ou visão não encontrada no banco de dados.' || pg_catalog.chr(10) || '&1'),
  (61, '%no such table%',
   'Tabela ou visão não encontrada no banco de dados.' || pg_catalog.chr(10) || '&1'),
  (62, '%ORA-00904:%',
   'Rotina ou coluna não encontrada no banco de dados.' || pg_catalog.chr(10) || '&1'),
  (63, '%no such function%',
   'Rotina ou coluna não encontrada no banco de dados.' || pg_catalog.chr(10) || '&1'),
  (64, '%relation "%" does not exist%',
   'Tabela ou visão não encontrada no banco de dados.' || pg_catalog.chr(10) || '&1'),
  (65, '%function % does not exist%',
   'Rotina ou coluna não encontrada no banco de dados.' || pg_catalog.chr(10) || '&1'),
  (66, '%column % does not exist%',
   'Rotina ou coluna não encontrada no banco de dados.' || pg_catalog.chr(10) || '&1'),
  (70, '%ORA-01722:%', 'Número inválido.'),
  (71, '%invalid input syntax for type numeric%', 'Número inválido.'),
  (80, '%ORA-00054:%',
   'O registro está em uso por outro usuário.' || pg_catalog.chr(10) || 'Tente novamente em instantes.'),
  (81, '%database is locked%',
   'O banco de dados está ocupado.' || pg_catalog.chr(10) || 'Tente novamente em instantes.'),
  (82, '%could not obtain lock on%',
   'O registro está em uso por outro usuário.' || pg_catalog.chr(10) || 'Tente novamente em instantes.'),
  (90, '%ORA-03113:%', 'A conexão com o banco de dados foi perdida.'),
  (91, '%ORA-03114:%', 'A conexão com o banco de dados foi perdida.'),
  (92, '%ORA-12154:%', 'Banco de dados não encontrado.' || pg_catalog.chr(10) || '&1'),
  (93, '%server closed the connection unexpectedly%',
   'A conexão com o banco de dados foi perdida.'),
  (94, '%no connection to the server%', 'A conexão com o banco de dados foi perdida.')
ON CONFLICT (sequencia) DO NOTHING;

-- A number as the server writes it in text: no trailing zeros, no zero before
-- the point (0.5 is ".5", -0.25 is "-.25").
CREATE OR REPLACE FUNCTION korva.numero_texto(n numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT pg_catalog.regexp_replace(pg_catalog.trim_scale(n)::text, E'^(-?)0\\.', E'\\1.') $$;

-- The server's clock (SYSDATE): the wall-clock date-time of the session's time
-- zone, in whole seconds (cut, never rounded up into the next second). A
-- session or database may pin it with the setting korva.agora
-- ('YYYY-MM-DD HH24:MI:SS'), as tests do. Parallel safe: the helper processes
-- of a parallel query share the session's settings and its statement's start.
CREATE OR REPLACE FUNCTION korva.sysdate() RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT coalesce(nullif(pg_catalog.current_setting('korva.agora', true), '')::timestamp(0),
                    pg_catalog.date_trunc('second', localtimestamp))
$$;

-- The identity of this connection: its backend's process id and start time,
-- so that a process id the system reuses never finds an earlier session's rows.
-- Runs with its owner's rights: the statistics views show the start time only
-- to the role that started the backend.
CREATE OR REPLACE FUNCTION korva.sessao_id() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT pg_catalog.pg_backend_pid()::text || '@' || pg_catalog.to_char(backend_start, 'YYYYMMDDHH24MISSUS')
      FROM pg_stat_activity WHERE pid = pg_catalog.pg_backend_pid()
$$;

-- The session parameter rows of every connection; each connection reads and
-- writes its own through the view korva.korva_session.
CREATE TABLE IF NOT EXISTS korva.korva_session_linha (
    sessao              text NOT NULL DEFAULT korva.sessao_id(),
    name                varchar(200),
    c_value             varchar(4000),
    n_value             numeric
);
CREATE INDEX IF NOT EXISTS korva_session_linha_sessao ON korva.korva_session_linha (sessao);

CREATE OR REPLACE VIEW korva.korva_session WITH (security_barrier) AS
    SELECT name, c_value, n_value
      FROM korva.korva_session_linha
     WHERE sessao = korva.sessao_id()
    WITH CHECK OPTION;

-- Stores a fresh salt and the salted hash of `password` for `role` (kept in
-- capitals, as the server keeps unquoted names). A role password is 29
-- capital letters and digits, and a role has a name: anything else is refused
-- with a message that names the role and never the password.
CREATE OR REPLACE FUNCTION korva.set_role_password(role text, password text) RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_salt text := pg_catalog.replace(pg_catalog.gen_random_uuid()::text, '-', '');
BEGIN
    IF coalesce(trim(role), '') = '' THEN
        RAISE EXCEPTION 'a role password needs the name of its role'
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    -- The characters spelled out: a range in a pattern would follow the
    -- database's collation.
    IF password IS NULL OR length(password) <> 29
       OR translate(password, '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '') <> '' THEN
        RAISE EXCEPTION 'the password of the role % must be 29 capital letters and digits',
            upper(trim(role)) USING ERRCODE = 'invalid_parameter_value';
    END IF;
    INSERT INTO korva.role_senha (role_name, salt, hash)
    VALUES (pg_catalog.upper(trim(role)), v_salt,
            pg_catalog.encode(pg_catalog.sha256(pg_catalog.convert_to(v_salt, 'UTF8') || pg_catalog.convert_to(password, 'UTF8')), 'hex'))
    ON CONFLICT (role_name) DO UPDATE SET salt = excluded.salt, hash = excluded.hash;
END
$$;

-- Memberships of korva_user granted by korva.confere_senha, each revoked
-- when its transaction commits (korva.revoga_papel): a login role holds the
-- role only for the SET ROLE that follows the password check.
CREATE TABLE IF NOT EXISTS korva.papel_concedido (
    membro              name NOT NULL,
    papel               name NOT NULL
);

CREATE OR REPLACE FUNCTION korva.revoga_papel() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    EXECUTE pg_catalog.format('REVOKE %I FROM %I', NEW.papel, NEW.membro);
    DELETE FROM korva.papel_concedido WHERE membro = NEW.membro AND papel = NEW.papel;
    RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS papel_concedido_revoga ON korva.papel_concedido;
CREATE CONSTRAINT TRIGGER papel_concedido_revoga AFTER INSERT ON korva.papel_concedido
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION korva.revoga_papel();

-- Checks the password of `role` against the stored hash and makes the session
-- user a member of the role until the transaction ends; returns the role's
-- name as PostgreSQL keeps it. An unknown role, a wrong or NULL password fail
-- alike with ORA-01979, naming the role and never the password. Runs with its
-- owner's rights: nobody else reads the hashes, grants the role (never a
-- superuser one, whatever passwords are stored) or drops the
-- session rows of connections that have ended, which it does on the way.
CREATE OR REPLACE FUNCTION korva.confere_senha(role text, password text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_role text := pg_catalog.upper(trim(role));
    v_ok boolean := false;
    v_senha korva.role_senha%ROWTYPE;
BEGIN
    IF v_role IS NOT NULL AND password IS NOT NULL THEN
        SELECT * INTO v_senha FROM korva.role_senha WHERE role_name = v_role;
        IF FOUND THEN
            v_ok := v_senha.hash <> '' AND pg_catalog.lower(v_senha.hash) = pg_catalog.encode(
                pg_catalog.sha256(pg_catalog.convert_to(v_senha.salt, 'UTF8') || pg_catalog.convert_to(password, 'UTF8')), 'hex')
                AND EXISTS (SELECT 1 FROM pg_roles
                             WHERE rolname = pg_catalog.lower(v_role) AND NOT rolsuper);
        END IF;
    END IF;
    IF NOT v_ok THEN
        RAISE EXCEPTION USING ERRCODE = '28P01',
            MESSAGE = pg_catalog.format('ORA-01979: missing or invalid password for role ''%s''',
                             coalesce(v_role, ''));
    END IF;
    -- Session rows of connections that have ended go on the way.
    DELETE FROM korva.korva_session_linha l
     WHERE NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE l.sessao LIKE a.pid::text || '@%');
    IF NOT pg_catalog.pg_has_role(session_user, pg_catalog.lower(v_role), 'MEMBER') THEN
        EXECUTE pg_catalog.format('GRANT %I TO %I', pg_catalog.lower(v_role), session_user);
        INSERT INTO korva.papel_concedido (membro, papel) VALUES (session_user, pg_catalog.lower(v_role));
    END IF;
    RETURN pg_catalog.lower(v_role);
END
$$;

-- SET ROLE role IDENTIFIED BY password: the password checked by the server,
-- then the role set for the session. The role stays set after the membership
-- that allowed it is revoked; RESET ROLE gives it up until the next call.
CREATE OR REPLACE FUNCTION korva.set_role(role text, password text) RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM pg_catalog.set_config('role', korva.confere_senha(role, password), false);
END
$$;

-- The session's language settings: dates travel as date-times and numbers as
-- numbers, so nothing changes there; the call is recorded in the session, and
-- the date format of TO_CHAR(date) (the setting korva.nls_date_format, which
-- the connections' set-up gives) is the plants' 'DD/MM/YYYY' unless the
-- session has one.
CREATE OR REPLACE FUNCTION korva.set_nls_parameters() RETURNS void
LANGUAGE sql
AS $$
    SELECT pg_catalog.set_config('korva.nls', '1', false),
           pg_catalog.set_config('korva.nls_date_format',
                      coalesce(nullif(pg_catalog.current_setting('korva.nls_date_format', true), ''),
                               'DD/MM/YYYY'), false);
    SELECT
$$;

-- The session's company; NULL unsets it.
CREATE OR REPLACE FUNCTION korva.pkg_korva__set_empresa(codigo numeric) RETURNS void
LANGUAGE sql
AS $$ SELECT pg_catalog.set_config('korva.empresa', coalesce(pg_catalog.trim_scale(codigo)::text, ''), false); SELECT $$;

-- The company SET_EMPRESA left; NULL until set.
CREATE OR REPLACE FUNCTION korva.pkg_korva__get_empresa() RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT nullif(pg_catalog.current_setting('korva.empresa', true), '')::numeric $$;

-- Turns an error text into the message the user reads. The rows of
-- korva.erro_mensagem are tried in the order of SEQUENCIA: PADRAO is a
-- case-sensitive LIKE pattern over the whole text; the first that matches gives
-- MENSAGEM, in which "&1" stands for the text without its technical prefix
-- ("ORA-00001: ", "PLS-00201: ") and surrounding blank space; an empty MENSAGEM
-- gives that text itself. With no match the text without its prefix is the
-- message; an empty message is NULL. Never fails on its own.
-- A text that starts with a SQLSTATE ("P0001: ORA-20100: ...", "23505:
-- duplicate key ...", as the client's database layer writes PostgreSQL's
-- errors) is read with it, as the two-argument form below reads it.
CREATE OR REPLACE FUNCTION korva.pkg_erro__mensagem_erro(texto text) RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_estado text := substring(texto from '^([0-9A-Z]{5}): ');
    v_detalhe text := pg_catalog.btrim(pg_catalog.regexp_replace(texto, E'^\\s*[A-Z]{2,3}-\\d{5}:\\s*', ''),
                            E' \t\n\r\f\x0B');
    v_mensagem text := v_detalhe;
    v_linha record;
BEGIN
    IF texto IS NULL THEN
        RETURN NULL;
    END IF;
    -- A SQLSTATE has a digit; a word such as "ERROR: " is no SQLSTATE.
    IF v_estado ~ '[0-9]' THEN
        RETURN korva.pkg_erro__mensagem_erro(pg_catalog.substr(texto, 8), v_estado);
    END IF;
    BEGIN
        FOR v_linha IN SELECT padrao, mensagem FROM korva.erro_mensagem ORDER BY sequencia LOOP
            CONTINUE WHEN NOT (texto LIKE v_linha.padrao ESCAPE '');
            IF coalesce(v_linha.mensagem, '') <> '' THEN
                v_mensagem := pg_catalog.replace(v_linha.mensagem, '&1', v_detalhe);
            END IF;
            EXIT;
        END LOOP;
    EXCEPTION WHEN OTHERS THEN
        v_mensagem := v_detalhe;
    END;
    RETURN nullif(v_mensagem, '');
END
$$;

-- The same for an error PostgreSQL raised: its SQLSTATE gives the server's
-- code, with which the text is read as the server would have written it. A text
-- that already carries a code, or a SQLSTATE without one, is read as it is.
CREATE OR REPLACE FUNCTION korva.pkg_erro__mensagem_erro(texto text, sqlstate text) RETURNS text
LANGUAGE sql STABLE
AS $$
    SELECT korva.pkg_erro__mensagem_erro(
        CASE WHEN texto ~ E'^\\s*[A-Z]{2,3}-\\d{5}:' THEN texto
             ELSE coalesce(CASE sqlstate
                 WHEN '23505' THEN 'ORA-00001: '
                 WHEN '23503' THEN CASE WHEN texto LIKE 'update or delete on table%'
                                        THEN 'ORA-02292: ' ELSE 'ORA-02291: ' END
                 WHEN '23502' THEN 'ORA-01400: '
                 WHEN '28P01' THEN 'ORA-01017: '
                 WHEN '28000' THEN 'ORA-01017: '
                 WHEN '42P01' THEN 'ORA-00942: '
                 WHEN '42883' THEN 'ORA-00904: '
                 WHEN '42703' THEN 'ORA-00904: '
                 WHEN '22P02' THEN 'ORA-01722: '
                 WHEN '55P03' THEN 'ORA-00054: '
                 WHEN '57P01' THEN 'ORA-03113: '
                 WHEN '08006' THEN 'ORA-03113: '
                 WHEN '08003' THEN 'ORA-03114: '
                 WHEN '3D000' THEN 'ORA-12154: '
                 WHEN '08001' THEN 'ORA-12154: '
                 END, '') || texto
        END)
$$;
