-- Who may do what. The report's data and the routines belong to the role
-- korva_user. The hashes, the record of given passwords and the session rows of
-- other connections are nobody's but the owner's.
--
-- A login role is a member of korva_user without inheriting its rights
-- (NOINHERIT), so it reaches the data only after SET ROLE korva_user. PostgreSQL
-- lets a member SET ROLE without any password, so each table of data carries a
-- row-level security policy that calls korva.papel_habilitado(): it fails with
-- ORA-01031 unless korva.set_role checked the role password on this connection.
-- Superusers and the owner (the installer, the demo generator) are not subject
-- to the policies.

REVOKE ALL ON ALL TABLES IN SCHEMA korva, korva_fis, korva_mat, korva_pcp, korva_ven FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA korva, korva_fis, korva_mat, korva_pcp, korva_ven FROM PUBLIC;

-- Anyone connected: the own session rows, the role password check, the error
-- messages (the error dialog runs before and without the role).
GRANT SELECT, INSERT, UPDATE, DELETE ON korva.korva_session TO PUBLIC;
GRANT EXECUTE ON FUNCTION korva.sysdate(), korva.sessao_id(), korva.numero_texto(numeric),
    korva.confere_senha(text, text), korva.set_role(text, text),
    korva.papel_habilitado(), korva.set_nls_parameters(),
    korva.pkg_korva__set_empresa(numeric), korva.pkg_korva__get_empresa(),
    korva.pkg_erro__mensagem_erro(text), korva.pkg_erro__mensagem_erro(text, text)
    TO PUBLIC;
GRANT SELECT ON korva.erro_mensagem TO PUBLIC;

-- korva_user: the data and every routine on it.
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA korva_fis, korva_mat, korva_pcp,
    korva_ven TO korva_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA korva_fis, korva_mat, korva_pcp, korva_ven
    TO korva_user;

-- The guard on every table of data, checked once per statement (the sub-select
-- is an init plan).
DO $$
DECLARE
    v_tabela record;
BEGIN
    FOR v_tabela IN SELECT schemaname, tablename FROM pg_tables
                     WHERE schemaname IN ('korva_fis', 'korva_mat', 'korva_pcp', 'korva_ven') LOOP
        EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY',
                       v_tabela.schemaname, v_tabela.tablename);
        EXECUTE format('DROP POLICY IF EXISTS papel_korva_user ON %I.%I',
                       v_tabela.schemaname, v_tabela.tablename);
        EXECUTE format('CREATE POLICY papel_korva_user ON %I.%I'
                       ' USING ((SELECT korva.papel_habilitado()))'
                       ' WITH CHECK ((SELECT korva.papel_habilitado()))',
                       v_tabela.schemaname, v_tabela.tablename);
    END LOOP;
END
$$;
