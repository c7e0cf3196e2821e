-- Checks of the server objects on a freshly installed, empty database (see
-- check.sh). Run as a superuser; every failed check stops the script with the
-- check's name, what came and what was expected.
\set ON_ERROR_STOP 1
SET client_min_messages = warning;

CREATE FUNCTION pg_temp.confere(nome text, obtido text, esperado text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF obtido IS DISTINCT FROM esperado THEN
        RAISE EXCEPTION 'check "%" failed: got %, expected %', nome,
            coalesce(quote_literal(obtido), 'NULL'), coalesce(quote_literal(esperado), 'NULL');
    END IF;
END
$$;

-- Runs `sql` and returns its error message, NULL when it succeeds.
CREATE FUNCTION pg_temp.erro(sql text) RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE sql;
    RETURN NULL;
EXCEPTION WHEN OTHERS THEN
    RETURN SQLERRM;
END
$$;

-- A small plant: the edge cases of the routines' contracts.
INSERT INTO korva_fis.empresa VALUES (1, 'Frigorífico São Tomé Ltda', 'São Tomé', NULL),
                                     (2, 'Indústria Serra Azul Ltda', NULL, NULL);
INSERT INTO korva_mat.almoxarifado VALUES (1, 'Câmara Fria 01', 1), (2, 'Câmara 02', 1);
INSERT INTO korva_ven.produto VALUES
    (1, 1001, 50001, 'PICANHA BOVINA', 'KG', 'BOVINO'),
    (2, 1002, 50002, 'ALCATRA BOVINA', 'KG', 'BOVINO'),
    (3, 1003, 50003, 'FRALDINHA BOVINA', 'KG', 'BOVINO'),
    (4, 1004, 50004, 'MAMINHA BOVINA', 'KG', 'BOVINO');
INSERT INTO korva_pcp.inventario VALUES
    (1, '2024-03-10', '2024-03-11 06:00', '2024-03-11 17:30', '2024-03-10 18:00', 2, 1, 'Inv 1', 'X'),
    (2, '2024-03-14', '2024-03-14 07:00', '2024-03-15 16:30', NULL, 1, 1, 'Inv 2', 'X'),
    (3, '2024-03-20', NULL, NULL, NULL, 0, 1, 'Inv 3', 'X');
INSERT INTO korva_pcp.inventario_produto VALUES
    (10001, 1, 1), (10002, 1, 2), (10003, 1, 3), (10004, 1, 4), (20001, 2, 1), (30001, 3, 2);
INSERT INTO korva_pcp.lote_entrada VALUES
    -- labelled at the cut-off 23:59:58 (in stock) and one second after (not)
    (1, 1, 1, 1, 10.1, '2024-03-10 23:59:58', NULL, NULL),
    (2, 2, 1, 1, 0.2, '2024-03-10 23:59:59', NULL, NULL),
    -- left at the cut-off (not in stock), one second after it (in stock)
    (3, 3, 2, 1, 20.005, '2024-03-01 08:00', '2024-03-10 23:59:58', NULL),
    (4, 4, 2, 1, 20.005, '2024-03-01 08:00', '2024-03-10 23:59:59', NULL),
    (5, 5, 2, 2, 99, '2024-03-01 08:00', NULL, NULL),
    -- label text differs from the product's; an empty label text is none
    (6, 6, 3, 1, 0.1, '2024-03-01 08:00', NULL, 'FRALDINHA (ETIQUETA ANTIGA)'),
    (7, 7, 3, 1, 0.2, '2024-03-01 08:00', NULL, 'FRALDINHA (ETIQUETA ANTIGA)'),
    (8, 8, 3, 1, 0.3, '2024-03-01 08:00', NULL, ''),
    -- descriptions sort in the binary order of their characters ('R' before 'r')
    (11, 11, 3, 1, 0.4, '2024-03-01 08:00', NULL, 'Fraldinha avulsa'),
    -- inventory 2 has no base date: its end of count is the cut-off
    (9, 9, 1, 1, 1, '2024-03-15 16:30', NULL, NULL),
    (10, 10, 1, 1, 1, '2024-03-15 16:30:01', NULL, NULL);
INSERT INTO korva_pcp.custo_produto VALUES
    (1, 1, '2024-01-01', 30.5), (1, 1, '2024-03-10 12:00', 31.25), (1, 2, '2024-01-01', 99);
INSERT INTO korva_mat.custo_medio_historico VALUES
    (50001, 1, '2024-01-01', 20.1), (50001, 1, '2024-03-11', 21);
INSERT INTO korva_mat.entrada_material VALUES
    (1, 1, 1, 50001, '2024-03-01 10:00', 5, 10.5, 'NF1'),
    (3, 1, 1, 50001, '2024-03-05 10:00', 5, 11.75, 'NF3'),
    (2, 1, 1, 50001, '2024-03-05 10:00', 5, 11.5, 'NF2'),
    (4, 1, 2, 50001, '2024-03-06 10:00', 5, 99, 'NF4');
INSERT INTO korva_ven.tabela_preco VALUES (11, 100, 'TABELA ESTOQUE', 0, 1);
INSERT INTO korva_ven.tabela_preco_item VALUES
    (11, 1, '2024-01-01', '2024-02-29', 40, NULL),
    (11, 1, '2024-03-01', '2024-03-10', 41.1, 2.5),
    (11, 2, '2024-03-01', NULL, 0.3, -33.333);
INSERT INTO korva_fis.documento_pendencia VALUES
    (1, '000123', 1, '2024-03-01', 10, 'NF', 'Conta contábil não informada'),
    (1, '000123', 2, '2024-03-02', 11, 'NF', 'Centro de custo inválido'),
    (1, '000124', 1, '2024-03-03', 12, 'CTE', 'Histórico não cadastrado');

-- The value routines: the latest record at or before the date; NULL for any
-- NULL argument or no record.
SELECT pg_temp.confere('custo_produto at a record''s date-time',
    korva_pcp.pkg_custo_produto__custo_produto(1, '2024-03-10 12:00', 1)::text, '31.25');
SELECT pg_temp.confere('custo_produto one second before',
    korva_pcp.pkg_custo_produto__custo_produto(1, '2024-03-10 11:59:59', 1)::text, '30.5');
SELECT pg_temp.confere('custo_produto before any record',
    korva_pcp.pkg_custo_produto__custo_produto(1, '2023-12-31', 1)::text, NULL);
SELECT pg_temp.confere('custo_produto NULL date',
    korva_pcp.pkg_custo_produto__custo_produto(1, NULL, 1)::text, NULL);
SELECT pg_temp.confere('custo_medio',
    korva_mat.custo_medio(50001, '2024-03-10 23:59:58', 1)::text, '20.1');
SELECT pg_temp.confere('custo_medio other company',
    korva_mat.custo_medio(50001, '2024-03-12', 2)::text, NULL);
SELECT pg_temp.confere('f_valor_ultima_entrada same date-time: higher id',
    korva_mat.f_valor_ultima_entrada(50001, '2024-03-09', 1, 1)::text, '11.75');
SELECT pg_temp.confere('f_valor_ultima_entrada NULL warehouse',
    korva_mat.f_valor_ultima_entrada(50001, '2024-03-09', 1, NULL)::text, NULL);
SELECT pg_temp.confere('preco_calculado_data end day counts whole',
    korva_ven.pkg_ajuste_preco_item__preco_calculado_data(11, 1, '2024-03-10 23:59:59')::text,
    '42.1275');
SELECT pg_temp.confere('preco_calculado_data after the end day',
    korva_ven.pkg_ajuste_preco_item__preco_calculado_data(11, 1, '2024-03-11')::text, NULL);
SELECT pg_temp.confere('preco_calculado_data without adjustment',
    korva_ven.pkg_ajuste_preco_item__preco_calculado_data(11, 1, '2024-02-29 08:00')::text, '40');
SELECT pg_temp.confere('preco_calculado_data exact negative adjustment',
    korva_ven.pkg_ajuste_preco_item__preco_calculado_data(11, 2, '2024-03-05')::text,
    '0.200001');
SELECT pg_temp.confere('rounding half away from zero on the decimal',
    round(korva_ven.pkg_ajuste_preco_item__preco_calculado_data(11, 1, '2024-03-10'), 3)::text,
    '42.128');
-- Untyped arguments (as a client binds them) find the routines.
PREPARE valor AS SELECT korva_pcp.pkg_custo_produto__custo_produto($1, $2, $3);
SELECT pg_temp.confere('untyped parameters', (SELECT * FROM pg_temp.erro(
    'EXECUTE valor(''1'', ''2024-03-10 12:00:00'', ''1'')')), NULL);

-- The balance before the count.
SELECT pg_temp.confere('saldo anterior, modo 0',
    (SELECT string_agg(format('%s|%s|%s|%s|%s|%s|%s|%s', id_inventario, id_inventario_produto,
                              codigo_produto, codigo_material, sequencial_produto,
                              descricao_produto, peso_estoque, quantidade_estoque), ';')
       FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(1, 0)),
    '1|10001|1001|50001|1|PICANHA BOVINA|10.1|1;'
    '1|10002|1002|50002|2|ALCATRA BOVINA|20.005|1;'
    '1|10003|1003|50003|3|FRALDINHA (ETIQUETA ANTIGA)|0.3|2;'
    '1|10003|1003|50003|3|FRALDINHA BOVINA|0.3|1;'
    '1|10003|1003|50003|3|Fraldinha avulsa|0.4|1');
SELECT pg_temp.confere('saldo anterior, modo 1 adds products without stock',
    (SELECT string_agg(format('%s|%s|%s', id_inventario_produto, descricao_produto,
                              quantidade_estoque), ';')
       FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(1, 1) WHERE peso_estoque = 0),
    '10004|MAMINHA BOVINA|0');
SELECT pg_temp.confere('saldo anterior without base date: end of count',
    (SELECT string_agg(peso_estoque || '/' || quantidade_estoque, ';')
       FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(2, 0)), '11.3/3');
SELECT pg_temp.confere('saldo anterior unknown inventory',
    (SELECT count(*)::text FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(99, 1)), '0');
SELECT pg_temp.confere('saldo anterior NULL inventory',
    (SELECT count(*)::text FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(NULL, 1)), '0');
SELECT pg_temp.confere('saldo anterior modo 2',
    pg_temp.erro('SELECT * FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(1, 2)'),
    'ORA-20001: PPL_SALDO_ANTERIOR: modo 2 inválido (use 0 ou 1).');
SELECT pg_temp.confere('saldo anterior modo 0.5',
    pg_temp.erro('SELECT * FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(1, 0.5)'),
    'ORA-20001: PPL_SALDO_ANTERIOR: modo .5 inválido (use 0 ou 1).');

-- The session as a login role of the report.
CREATE EXTENSION IF NOT EXISTS dblink;
CREATE ROLE korva_check_app LOGIN;
GRANT EXECUTE ON FUNCTION dblink_connect_u(text, text), dblink(text, text), dblink_exec(text, text),
    dblink_disconnect(text) TO korva_check_app;
SELECT pg_temp.confere('role password of the wrong form',
    pg_temp.erro('SELECT korva.set_role_password(''korva_user'', ''senha certa'')'),
    'the password of the role KORVA_USER must be 29 capital letters and digits');
SELECT korva.set_role_password('korva_user', 'SENHACERTA0123456789ABCDEFGHI');
SELECT korva.set_role_password('postgres', 'SENHACERTA0123456789ABCDEFGHI');
SELECT format('host=%s dbname=%s user=korva_check_app', current_setting('unix_socket_directories'),
              current_database()) AS outra \gset
SET SESSION AUTHORIZATION korva_check_app;

-- Session rows and settings need no role.
INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1);
SELECT pg_temp.confere('own session row',
    (SELECT string_agg(name || '=' || c_value, ',') FROM korva.korva_session), '*BDE*LANGUAGE=2');
SELECT dblink_connect_u('outra', :'outra');
SELECT pg_temp.confere('another connection sees none of them',
    (SELECT n::text FROM dblink('outra', 'SELECT count(*) FROM korva.korva_session') AS t(n bigint)),
    '0');
SELECT pg_temp.confere('session rows hidden behind the view',
    pg_temp.erro('SELECT * FROM korva.korva_session_linha'),
    'permission denied for table korva_session_linha');
SELECT pg_temp.confere('company before SET_EMPRESA', korva.pkg_korva__get_empresa()::text, NULL);
SELECT korva.pkg_korva__set_empresa(1.0);
SELECT pg_temp.confere('company', korva.pkg_korva__get_empresa()::text, '1');
SELECT pg_temp.confere('company on another connection',
    (SELECT e FROM dblink('outra', 'SELECT korva.pkg_korva__get_empresa()') AS t(e numeric))::text,
    NULL);
SELECT pg_temp.confere('company that is no number', pg_temp.erro(
    'SELECT korva.pkg_korva__set_empresa(''12a'')'), 'invalid input syntax for type numeric: "12a"');
SELECT pg_temp.confere('company kept after a failed call', korva.pkg_korva__get_empresa()::text, '1');
SELECT korva.pkg_korva__set_empresa(NULL);
SELECT pg_temp.confere('company unset', korva.pkg_korva__get_empresa()::text, NULL);
SELECT korva.set_nls_parameters();
SELECT pg_temp.confere('clock in whole seconds',
    (SELECT korva.sysdate() = date_trunc('second', korva.sysdate()))::text, 'true');
SET korva.agora = '2024-03-12 10:00:00';
SELECT pg_temp.confere('pinned clock', korva.sysdate()::text, '2024-03-12 10:00:00');
RESET korva.agora;

-- The report's data: none without the role, none with a bare SET ROLE, all
-- after the role password.
SELECT pg_temp.confere('data without the role',
    pg_temp.erro('SELECT count(*) FROM korva_pcp.inventario'),
    'permission denied for table inventario');
SELECT pg_temp.confere('SET ROLE without the password',
    pg_temp.erro('SET ROLE korva_user'), 'permission denied to set role "korva_user"');
SELECT pg_temp.confere('wrong role password',
    pg_temp.erro('SELECT korva.set_role(''KORVA_USER'', ''senha errada'')'),
    'ORA-01979: missing or invalid password for role ''KORVA_USER''');
SELECT pg_temp.confere('NULL role password',
    pg_temp.erro('SELECT korva.set_role(''KORVA_USER'', NULL)'),
    'ORA-01979: missing or invalid password for role ''KORVA_USER''');
SELECT pg_temp.confere('unknown role',
    pg_temp.erro('SELECT korva.set_role(''outro'', ''SENHACERTA0123456789ABCDEFGHI'')'),
    'ORA-01979: missing or invalid password for role ''OUTRO''');
SELECT pg_temp.confere('never a superuser role, even with its password',
    pg_temp.erro('SELECT korva.set_role(''postgres'', ''SENHACERTA0123456789ABCDEFGHI'')'),
    'ORA-01979: missing or invalid password for role ''POSTGRES''');
SELECT pg_temp.confere('role after a wrong password', current_user::text, 'korva_check_app');
SELECT pg_temp.confere('hashes hidden', pg_temp.erro('SELECT * FROM korva.role_senha'),
    'permission denied for table role_senha');
SELECT korva.set_role(' korva_user ', 'SENHACERTA0123456789ABCDEFGHI');
SELECT pg_temp.confere('role set', current_user::text, 'korva_user');
SELECT pg_temp.confere('membership gone once the call committed',
    pg_has_role('korva_check_app', 'korva_user', 'MEMBER')::text, 'false');

SELECT pg_temp.confere('data with the role',
    (SELECT count(*)::text FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(1, 0)), '5');
SET korva.agora = '2024-03-05 00:00:00';
SELECT pg_temp.confere('saldo anterior without base date nor end of count: the clock',
    (SELECT string_agg(peso_estoque || '/' || quantidade_estoque, ';')
       FROM korva_pcp.pkg_inventario__ppl_saldo_anterior(3, 1)), '40.010/2');
RESET korva.agora;
SELECT pg_temp.confere('another connection still without the role',
    pg_temp.erro($q$SELECT dblink_exec('outra', 'SET ROLE korva_user')$q$),
    'permission denied to set role "korva_user"');
SELECT pg_temp.confere('its data still closed',
    pg_temp.erro($q$SELECT * FROM dblink('outra', 'SELECT count(*) FROM korva_fis.empresa')
                     AS t(n bigint)$q$), 'permission denied for table empresa');
SELECT pg_temp.confere('session user kept', session_user::text, 'korva_check_app');

-- Error messages: the server's texts, PostgreSQL's messages, and PostgreSQL's
-- messages with their SQLSTATE.
SELECT pg_temp.confere('message of a raised ORA-20NNN: the text itself',
    korva.pkg_erro__mensagem_erro('ORA-20001: PPL_SALDO_ANTERIOR: modo 2 inválido (use 0 ou 1).'),
    'PPL_SALDO_ANTERIOR: modo 2 inválido (use 0 ou 1).');
SELECT pg_temp.confere('role password message',
    korva.pkg_erro__mensagem_erro('ORA-01979: missing or invalid password for role ''KORVA_USER'''),
    'Senha inválida para o papel de acesso ao banco de dados.' || chr(10) ||
    'Contate o administrador do sistema.');
SELECT pg_temp.confere('PostgreSQL duplicate key',
    korva.pkg_erro__mensagem_erro('duplicate key value violates unique constraint "empresa_pkey"'),
    'Registro duplicado: já existe um registro com esta identificação.' || chr(10) ||
    'Verifique os dados informados.');
SELECT pg_temp.confere('PostgreSQL not-null with the detail',
    korva.pkg_erro__mensagem_erro(
        'null value in column "nome" of relation "almoxarifado" violates not-null constraint', '23502'),
    'Campo obrigatório não informado.' || chr(10) ||
    'null value in column "nome" of relation "almoxarifado" violates not-null constraint');
SELECT pg_temp.confere('foreign key on delete',
    korva.pkg_erro__mensagem_erro('update or delete on table "empresa" violates foreign key '
                                  'constraint "almoxarifado_codigo_empresa_fkey" on table "almoxarifado"',
                                  '23503'),
    'O registro não pode ser excluído: existem outros registros ligados a ele.');
SELECT pg_temp.confere('foreign key on insert',
    korva.pkg_erro__mensagem_erro('insert or update on table "almoxarifado" violates foreign key '
                                  'constraint "almoxarifado_codigo_empresa_fkey"'),
    'O registro faz referência a um registro que não existe.');
SELECT pg_temp.confere('unknown table by SQLSTATE',
    korva.pkg_erro__mensagem_erro('relation "korva_pcp.nada" does not exist', '42P01'),
    'Tabela ou visão não encontrada no banco de dados.' || chr(10) ||
    'relation "korva_pcp.nada" does not exist');
SELECT pg_temp.confere('invalid number',
    korva.pkg_erro__mensagem_erro('invalid input syntax for type numeric: "12a"', '22P02'),
    'Número inválido.');
SELECT pg_temp.confere('lost connection',
    korva.pkg_erro__mensagem_erro('terminating connection due to administrator command', '57P01'),
    'A conexão com o banco de dados foi perdida.');
SELECT pg_temp.confere('unmapped SQLSTATE: the text',
    korva.pkg_erro__mensagem_erro('  division by zero ', '22012'), 'division by zero');
SELECT pg_temp.confere('LIKE is case-sensitive',
    korva.pkg_erro__mensagem_erro('DUPLICATE KEY VALUE VIOLATES UNIQUE CONSTRAINT "x"'),
    'DUPLICATE KEY VALUE VIOLATES UNIQUE CONSTRAINT "x"');
SELECT pg_temp.confere('NULL text', korva.pkg_erro__mensagem_erro(NULL), NULL);
SELECT pg_temp.confere('blank text', korva.pkg_erro__mensagem_erro('ORA-20001:  '), NULL);

-- Posting and its inconsistencies: the pending rows outlive the failed call.
SELECT pg_temp.confere('document without inconsistencies posts',
    pg_temp.erro('SELECT korva_fis.pkg_contabilizacao__contabiliza_documento(1, ''000125'')'), NULL);
SELECT pg_temp.confere('NULL document',
    pg_temp.erro('SELECT korva_fis.pkg_contabilizacao__contabiliza_documento(1, NULL)'),
    'ORA-20101: Empresa e documento devem ser informados para a contabilização.');
\set ON_ERROR_STOP 0
\echo 'The next statement fails on purpose (CTB_ONLINE):'
SELECT korva_fis.pkg_contabilizacao__contabiliza_documento(1.0, '000123');
\set ON_ERROR_STOP 1
SELECT pg_temp.confere('CTB_ONLINE message',
    pg_temp.erro('SELECT korva_fis.pkg_contabilizacao__contabiliza_documento(1, ''000124'')'),
    'ORA-20100: CTB_ONLINE - Contabilização não efetuada: documento 000124 da empresa 1 com '
    '1 inconsistência(s).');
SELECT korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT pg_temp.confere('pending inconsistencies written',
    (SELECT string_agg(format('%s|%s|%s|%s|%s|%s|%s', codigo_empresa, documento, data, chave,
                              especie, descricao_erro, usuario), ';'
                       ORDER BY documento, chave)
       FROM korva_fis.inconsistencia_contabilizacao),
    '1|000123|2024-03-01 00:00:00|10|NF|Conta contábil não informada|KORVA_CHECK_APP;'
    '1|000123|2024-03-02 00:00:00|11|NF|Centro de custo inválido|KORVA_CHECK_APP;'
    '1|000124|2024-03-03 00:00:00|12|CTE|Histórico não cadastrado|KORVA_CHECK_APP');
SELECT pg_temp.confere('written at the current date-time, never ahead of it',
    (SELECT count(*)::text FROM korva_fis.inconsistencia_contabilizacao
      WHERE data_registro BETWEEN localtimestamp - interval '1 minute' AND localtimestamp), '3');
SELECT pg_temp.confere('another connection has none pending',
    (SELECT n::text FROM dblink('outra', $q$SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'
                                            AND pid = pg_backend_pid()$q$) AS t(n bigint)), '0');
SELECT korva_fis.pkg_inconsistencia_contabil__zera_inconsistencia();
DELETE FROM korva_fis.inconsistencia_contabilizacao;
SELECT korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT pg_temp.confere('none pending after zera',
    (SELECT count(*)::text FROM korva_fis.inconsistencia_contabilizacao), '0');
SELECT dblink_disconnect('outra');
