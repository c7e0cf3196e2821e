-- Schema korva_sql: the server's built-ins and operators with the server's
-- meaning, for the SQL the library's PostgreSQL dialect writes
-- (platform/db/postgresdialect.h holds every contract). The dialect calls them
-- qualified, so nothing depends on the search path:
--
--   SELECT korva_sql.ora_add(data_base, 0.99998), korva_sql.decode(situacao, 1, 'A', 'B')
--     FROM korva_pcp.inventario;
--
-- NUMBER is numeric and DATE timestamp(0) without time zone (wall clock, whole
-- seconds). The helpers the report query calls per row are SQL functions with
-- one expression and no STRICT mark, so that the planner inlines them; those
-- that raise the server's errors call the small PL/pgSQL routines below, which
-- never run unless the error is due.
--
-- Of the Oracle-compatibility extension (schema oracle) only INSTR is used:
-- its DECODE takes no integer literal against a numeric column, its DUAL needs
-- the search path, its date keeps fractions of a second and it leaves ''
-- a string, so the rest is written here.
--
-- The empty string is NULL: the dialect writes the literal '' as NULL, the
-- back end binds an empty string as NULL, and the triggers at the end of this
-- script store an empty text as NULL in every table of the server's schemas.

CREATE SCHEMA IF NOT EXISTS korva_sql;
REVOKE CREATE ON SCHEMA korva_sql FROM PUBLIC;
GRANT USAGE ON SCHEMA korva_sql TO PUBLIC;

-- A date written as text ('01/03/2026' compared with a DATE column) reads in
-- the plants' order, day first, as in the server's session date format; the
-- default month-first order would read another day without a word.
DO $$
BEGIN
    EXECUTE pg_catalog.format('ALTER DATABASE %I SET datestyle = %L', pg_catalog.current_database(), 'ISO, DMY');
END
$$;

-- The server's errors ---------------------------------------------------------

-- Raises "ORA-01476: divisor is equal to zero" (SQLSTATE 22012). Declared
-- immutable so that the arithmetic over it stays inlinable; it takes the
-- divisor so that the planner folds it ahead only for a written zero.
CREATE OR REPLACE FUNCTION korva_sql.erro_divisor_zero(divisor numeric) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '22012', MESSAGE = 'ORA-01476: divisor is equal to zero';
END
$$;

-- Raises "ORA-01821: date format not recognized" naming the format.
CREATE OR REPLACE FUNCTION korva_sql.erro_formato_data(formato text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '22007',
        MESSAGE = pg_catalog.format('ORA-01821: date format not recognized: %s', formato);
END
$$;

-- Raises "ORA-01722: invalid number" (SQLSTATE 22P02) for a text that is no
-- number.
CREATE OR REPLACE FUNCTION korva_sql.erro_numero(texto text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '22P02', MESSAGE = 'ORA-01722: invalid number',
        DETAIL = pg_catalog.format('The text %s is no number.', pg_catalog.quote_literal(texto));
END
$$;

-- RAISE_APPLICATION_ERROR(n, text): fails with "ORA-20nnn: text" for n in
-- -20999..-20000, with ORA-21000 for any other n. SQLSTATE P0001, as RAISE.
CREATE OR REPLACE FUNCTION korva_sql.raise_application_error(codigo numeric, texto text)
RETURNS void
LANGUAGE plpgsql VOLATILE PARALLEL SAFE
AS $$
BEGIN
    IF codigo IS NULL OR codigo <> pg_catalog.trunc(codigo) OR codigo < -20999 OR codigo > -20000 THEN
        RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = pg_catalog.format(
            'ORA-21000: error number argument to raise_application_error of %s is out of range',
            coalesce(pg_catalog.trim_scale(codigo)::text, 'NULL'));
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'P0001',
        MESSAGE = pg_catalog.format('ORA%s: %s', pg_catalog.trim_scale(codigo)::text, coalesce(texto, ''));
END
$$;

-- Text ------------------------------------------------------------------------

-- TO_CHAR(x): text as it is; a number as the server writes it, without
-- trailing zeros or a zero before the point (.5, -.25, 12).
CREATE OR REPLACE FUNCTION korva_sql.to_char(x text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT x $$;

CREATE OR REPLACE FUNCTION korva_sql.to_char(x numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.regexp_replace(pg_catalog.trim_scale(x)::text, E'^(-?)0\\.', E'\\1.') $$;

-- TO_CHAR(date, mask): the masks YYYY, MM, DD, HH24, MI and SS (in either
-- case); other characters than letters are copied. Any other letter in the
-- mask fails with ORA-01821 rather than reading otherwise than on the server.
CREATE OR REPLACE FUNCTION korva_sql.to_char(x timestamp, mascara text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE
        WHEN pg_catalog.regexp_replace(pg_catalog.upper(mascara), 'YYYY|HH24|MM|DD|MI|SS', '', 'g') ~ '[[:alpha:]]'
        THEN korva_sql.erro_formato_data(mascara)
        ELSE pg_catalog.to_char(x, pg_catalog.upper(mascara))
        END
$$;

-- TO_CHAR(date): in the session's date format, the setting korva.nls_date_format
-- (by default DD/MM/YYYY, the format korva.set_nls_parameters stands for).
CREATE OR REPLACE FUNCTION korva_sql.to_char(x timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT korva_sql.to_char(x, coalesce(nullif(pg_catalog.current_setting('korva.nls_date_format', true),
                                                ''), 'DD/MM/YYYY'))
$$;

-- a || b || ...: NULLs skipped; an empty result is NULL. Stable only because
-- array_to_string is (an immutable function over it would not be inlined).
CREATE OR REPLACE FUNCTION korva_sql.ora_concat(VARIADIC partes text[]) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT nullif(pg_catalog.array_to_string(partes, ''), '') $$;

-- UPPER, LOWER: Unicode case mapping whatever the database's character type
-- ('ação' is 'AÇÃO'); a number or a date folds its TO_CHAR.
CREATE OR REPLACE FUNCTION korva_sql.upper(x text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.upper(x COLLATE "und-x-icu") $$;

CREATE OR REPLACE FUNCTION korva_sql.lower(x text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.lower(x COLLATE "und-x-icu") $$;

CREATE OR REPLACE FUNCTION korva_sql.upper(x numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT korva_sql.to_char(x) $$;

CREATE OR REPLACE FUNCTION korva_sql.lower(x numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT korva_sql.to_char(x) $$;

CREATE OR REPLACE FUNCTION korva_sql.upper(x timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT korva_sql.upper(korva_sql.to_char(x)) $$;

CREATE OR REPLACE FUNCTION korva_sql.lower(x timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT korva_sql.lower(korva_sql.to_char(x)) $$;

-- LENGTH: characters; a number counts as the server writes it (LENGTH(0.5)
-- is 2); nothing is NULL.
CREATE OR REPLACE FUNCTION korva_sql.length(x text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT nullif(pg_catalog.char_length(x), 0)::numeric $$;

CREATE OR REPLACE FUNCTION korva_sql.length(x numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.char_length(korva_sql.to_char(x))::numeric $$;

-- SUBSTR(s, p [, n]): p and n cut to whole numbers; p 0 counts as 1, a
-- negative p from the end; NULL when nothing is left or n is below 1.
CREATE OR REPLACE FUNCTION korva_sql.substr(x text, posicao numeric, quantos numeric)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE
        WHEN pg_catalog.trunc(quantos) < 1 THEN NULL
        WHEN pg_catalog.trunc(posicao) >= 0
        THEN nullif(pg_catalog.substr(x, greatest(pg_catalog.trunc(posicao), 1)::integer,
                                      least(pg_catalog.trunc(quantos), 2147483647)::integer), '')
        WHEN -pg_catalog.trunc(posicao) > pg_catalog.char_length(x) THEN NULL
        ELSE nullif(pg_catalog.substr(x, (pg_catalog.char_length(x) + 1 + pg_catalog.trunc(posicao))::integer,
                                      least(pg_catalog.trunc(quantos), 2147483647)::integer), '')
        END
$$;

CREATE OR REPLACE FUNCTION korva_sql.substr(x text, posicao numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT korva_sql.substr(x, posicao, 2147483647) $$;

-- INSTR(s, t [, p [, k]]): the position of the k-th t from p, backwards for a
-- negative p, 0 when absent; p and k cut to whole numbers, k below 1 fails
-- with ORA-01428. Over the compatibility extension's INSTR, which counts the
-- same way.
CREATE OR REPLACE FUNCTION korva_sql.instr(x text, procurado text, posicao numeric,
                                           ocorrencia numeric) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
BEGIN
    IF pg_catalog.trunc(ocorrencia) < 1 THEN
        RAISE EXCEPTION USING ERRCODE = '22003',
            MESSAGE = pg_catalog.format('ORA-01428: argument ''%s'' is out of range',
                             pg_catalog.trim_scale(ocorrencia)::text);
    END IF;
    IF pg_catalog.trunc(posicao) = 0 OR pg_catalog.abs(pg_catalog.trunc(posicao)) > pg_catalog.char_length(x) THEN
        RETURN 0;
    END IF;
    RETURN oracle.instr(x, procurado, pg_catalog.trunc(posicao)::integer, pg_catalog.trunc(ocorrencia)::integer);
END
$$;

CREATE OR REPLACE FUNCTION korva_sql.instr(x text, procurado text, posicao numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT korva_sql.instr(x, procurado, posicao, 1) $$;

CREATE OR REPLACE FUNCTION korva_sql.instr(x text, procurado text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT korva_sql.instr(x, procurado, 1, 1) $$;

-- Numbers ---------------------------------------------------------------------

-- A text where the server expects a number ('1.5' * 2): read as a number,
-- blanks around it allowed; any other text fails with ORA-01722.
CREATE OR REPLACE FUNCTION korva_sql.numero(texto text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE
        WHEN texto IS NULL THEN NULL
        WHEN texto ~ E'^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$'
        THEN pg_catalog.btrim(texto, E' \t\n\r\f\v')::numeric
        ELSE korva_sql.erro_numero(texto)
        END
$$;

CREATE OR REPLACE FUNCTION korva_sql.ora_add(a numeric, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT a + b $$;

CREATE OR REPLACE FUNCTION korva_sql.ora_sub(a numeric, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT a - b $$;

CREATE OR REPLACE FUNCTION korva_sql.ora_mul(a numeric, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT a * b $$;

-- a / b: 38 significant digits, half away from zero, without trailing zeros
-- (1/2 is .5, 10/4 is 2.5, 1/3 has 38 threes). The quotient's magnitude comes
-- from floating point (cheap; numeric logarithms cost a hundred times the
-- division); the dividend then gets as many decimals as the quotient needs, so
-- that PostgreSQL works it out to that scale and rounds it once. Near a power
-- of ten the estimate may give a digit more or less.
CREATE OR REPLACE FUNCTION korva_sql.ora_div(a numeric, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE
        WHEN b = 0 THEN korva_sql.erro_divisor_zero(b)
        WHEN a = 0 THEN 0
        ELSE pg_catalog.trim_scale(pg_catalog.round(
            pg_catalog.round(a, greatest(37 - pg_catalog.floor(pg_catalog.log(pg_catalog.abs(a::float8 / b::float8)))::integer,
                                         pg_catalog.scale(a))) / b,
            37 - pg_catalog.floor(pg_catalog.log(pg_catalog.abs(a::float8 / b::float8)))::integer))
        END
$$;

-- ROUND(n [, d]): half away from zero (PostgreSQL's round on numeric does so).
CREATE OR REPLACE FUNCTION korva_sql.round(x numeric, casas integer) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.trim_scale(pg_catalog.round(x, casas)) $$;

CREATE OR REPLACE FUNCTION korva_sql.round(x numeric, casas numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.trim_scale(pg_catalog.round(x, pg_catalog.trunc(casas)::integer)) $$;

CREATE OR REPLACE FUNCTION korva_sql.round(x numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.round(x) $$;

-- TRUNC(n [, d]): toward zero.
CREATE OR REPLACE FUNCTION korva_sql.trunc(x numeric, casas integer) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.trim_scale(pg_catalog.trunc(x, casas)) $$;

CREATE OR REPLACE FUNCTION korva_sql.trunc(x numeric, casas numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.trim_scale(pg_catalog.trunc(x, pg_catalog.trunc(casas)::integer)) $$;

CREATE OR REPLACE FUNCTION korva_sql.trunc(x numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.trunc(x) $$;

-- MOD(a, b): the sign of a; MOD(a, 0) is a.
CREATE OR REPLACE FUNCTION korva_sql.mod(a numeric, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END $$;

-- Dates -----------------------------------------------------------------------
-- Date arithmetic is in days on the server's day numbers (days since
-- 1899-12-30 00:00, a date in whole seconds): the sum goes to the millisecond,
-- then to the nearest second, half a second away from zero on that line, as
-- the embedded server reads a day number (so that a quotient such as
-- 0.5/86400, whose digits end short of half a second, still makes one).
-- The whole seconds go to the interval as a bigint: a numeric would reach it
-- through its text, the dearest step of a comparison the report makes per box.

CREATE OR REPLACE FUNCTION korva_sql.ora_add(d timestamp, dias numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT (timestamp '1899-12-30' +
            pg_catalog.round(pg_catalog.round(
                pg_catalog.round(extract(epoch FROM d - timestamp '1899-12-30')) + dias * 86400,
                3))::bigint * interval '1 second')::timestamp(0)
$$;

CREATE OR REPLACE FUNCTION korva_sql.ora_add(dias numeric, d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT korva_sql.ora_add(d, dias) $$;

CREATE OR REPLACE FUNCTION korva_sql.ora_sub(d timestamp, dias numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT korva_sql.ora_add(d, -dias) $$;

-- date - date: the days between, the fraction kept (as a quotient).
CREATE OR REPLACE FUNCTION korva_sql.ora_sub(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT korva_sql.ora_div(extract(epoch FROM a - b), 86400) $$;

-- TRUNC(date [, fmt]): midnight; 'DD', 'DDD' and 'J' likewise, any other
-- format fails with ORA-01821.
CREATE OR REPLACE FUNCTION korva_sql.trunc(d timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.date_trunc('day', d)::timestamp(0) $$;

CREATE OR REPLACE FUNCTION korva_sql.trunc(d timestamp, formato text) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE WHEN pg_catalog.upper(pg_catalog.btrim(formato)) IN ('DD', 'DDD', 'J')
                THEN pg_catalog.date_trunc('day', d)::timestamp(0)
                ELSE korva_sql.erro_formato_data(formato)::timestamp(0)
           END
$$;

-- SYSDATE, USER, SET ROLE ... IDENTIFIED BY ------------------------------------

-- The server's clock (korva.sysdate: the wall clock of the server's time zone,
-- its `timezone` setting, in whole seconds, or the pinned korva.agora).
CREATE OR REPLACE FUNCTION korva_sql.ora_sysdate() RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT korva.sysdate() $$;

-- The user who logged in, in upper case (not the role set since).
CREATE OR REPLACE FUNCTION korva_sql.ora_user() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.upper(session_user::text) $$;

-- Enables `role` when `password` matches the hash the server holds; fails
-- with ORA-01979 (SQLSTATE 28P01) otherwise (korva.set_role).
CREATE OR REPLACE FUNCTION korva_sql.set_role(role text, password text) RETURNS void
LANGUAGE sql VOLATILE PARALLEL UNSAFE
AS $$ SELECT korva.set_role(role, password) $$;

-- DECODE ----------------------------------------------------------------------
-- DECODE(x, s1, r1, ..., sN, rN [, d]): the r of the first s equal to x, NULL
-- matching NULL, else d or NULL. x and the searches take one common type; the
-- results and d are of one type: one function per result type (numeric, text,
-- timestamp) and count of pairs (1 to 8), with and without d, written out by
-- the block below as plain CASE expressions the planner inlines.
DO $$
DECLARE
    v_tipo text;
    v_pares integer;
    v_padrao boolean;
    v_argumentos text;
    v_casos text;
BEGIN
    FOREACH v_tipo IN ARRAY ARRAY['numeric', 'text', 'timestamp'] LOOP
        FOR v_pares IN 1..8 LOOP
            FOREACH v_padrao IN ARRAY ARRAY[false, true] LOOP
                SELECT pg_catalog.string_agg(pg_catalog.format(', s%1$s anycompatible, r%1$s %2$s', i, v_tipo), ''),
                       pg_catalog.string_agg(pg_catalog.format(' WHEN x IS NOT DISTINCT FROM s%1$s THEN r%1$s', i), '')
                  INTO v_argumentos, v_casos
                  FROM pg_catalog.generate_series(1, v_pares) AS i;
                EXECUTE pg_catalog.format(
                    'CREATE OR REPLACE FUNCTION korva_sql.decode(x anycompatible%s%s) '
                    'RETURNS %s LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                    'AS $f$ SELECT CASE%s ELSE %s END $f$',
                    v_argumentos, CASE WHEN v_padrao THEN ', d ' || v_tipo ELSE '' END,
                    v_tipo, v_casos,
                    CASE WHEN v_padrao THEN 'd' ELSE 'NULL::' || v_tipo END);
            END LOOP;
        END LOOP;
    END LOOP;
END
$$;

-- Everyone may call the helpers; what they reach is decided by the rights on
-- the objects. The error raisers are internal.
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA korva_sql TO PUBLIC;

-- Stored text: an empty string is NULL ------------------------------------------
-- Every table of the server's schemas gets a trigger that stores an empty text
-- as NULL before a row is written (by any statement, COPY included), so that a
-- value written outside the library reads as the server would keep it. A NOT
-- NULL column then refuses it, as the server does. One function per table,
-- with its text columns written out: no dynamic SQL per row. Run again, the
-- block rewrites them for the columns of the day.
DO $$
DECLARE
    v_tabela record;
    v_funcao text;
BEGIN
    FOR v_tabela IN
        SELECT n.nspname AS esquema, c.relname AS tabela, c.oid,
               pg_catalog.string_agg(pg_catalog.format('    NEW.%1$I := nullif(NEW.%1$I, '''');', a.attname),
                          E'\n' ORDER BY a.attnum) AS atribuicoes
          FROM pg_class c
          JOIN pg_namespace n ON n.oid = c.relnamespace
          JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
         WHERE n.nspname IN ('korva', 'korva_fis', 'korva_mat', 'korva_pcp', 'korva_ven')
           AND c.relkind IN ('r', 'p')
           AND a.atttypid IN ('text'::regtype, 'varchar'::regtype, 'bpchar'::regtype)
         GROUP BY n.nspname, c.relname, c.oid
    LOOP
        v_funcao := pg_catalog.format('korva_sql.%I', pg_catalog.left('vazio_nulo__' || v_tabela.esquema || '__' ||
                                                v_tabela.tabela, 63));
        EXECUTE pg_catalog.format(
            E'CREATE OR REPLACE FUNCTION %s() RETURNS trigger LANGUAGE plpgsql\n' ||
            E'AS $f$\nBEGIN\n%s\n    RETURN NEW;\nEND\n$f$',
            v_funcao, v_tabela.atribuicoes);
        EXECUTE pg_catalog.format('DROP TRIGGER IF EXISTS texto_vazio_nulo ON %I.%I',
                       v_tabela.esquema, v_tabela.tabela);
        EXECUTE pg_catalog.format('CREATE TRIGGER texto_vazio_nulo BEFORE INSERT OR UPDATE ON %I.%I '
                       'FOR EACH ROW EXECUTE FUNCTION %s()',
                       v_tabela.esquema, v_tabela.tabela, v_funcao);
    END LOOP;
END
$$;
