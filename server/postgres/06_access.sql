-- Who may do what. The report's data and the routines on them belong to the
-- role korva_user. The hashes and the memberships being granted are nobody's
-- but the owner's.
--
-- Login roles are not members of korva_user: PostgreSQL would let a member
-- SET ROLE without any password. korva.set_role checks the password, grants the
-- membership, sets the role, and the membership is revoked when the transaction
-- commits (korva.revoga_papel); the session keeps the role it set. A bare
-- SET ROLE korva_user fails, and without the role every read of the data fails
-- with "permission denied". (Row-level security on the tables would also stop
-- reads, but it keeps the planner from using the numeric keys' indexes, whose
-- comparisons are not leakproof: a lookup per row became a table scan.)

REVOKE ALL ON ALL TABLES IN SCHEMA korva, korva_fis, korva_mat, korva_pcp, korva_ven FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA korva, korva_fis, korva_mat, korva_pcp, korva_ven FROM PUBLIC;

-- Anyone connected: the own session rows, the role password check, the error
-- messages (the error dialog runs before and without the role).
GRANT SELECT, INSERT, UPDATE, DELETE ON korva.korva_session TO PUBLIC;
GRANT EXECUTE ON FUNCTION korva.sysdate(), korva.sessao_id(), korva.numero_texto(numeric),
    korva.confere_senha(text, text), korva.set_role(text, text), korva.set_nls_parameters(),
    korva.pkg_korva__set_empresa(numeric), korva.pkg_korva__get_empresa(),
    korva.pkg_erro__mensagem_erro(text), korva.pkg_erro__mensagem_erro(text, text)
    TO PUBLIC;
GRANT SELECT ON korva.erro_mensagem TO PUBLIC;

-- korva_user: the data and every routine on it.
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA korva_fis, korva_mat, korva_pcp,
    korva_ven TO korva_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA korva_fis, korva_mat, korva_pcp, korva_ven
    TO korva_user;
