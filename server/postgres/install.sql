-- Installs the server objects into the current database, in order. Run as a
-- superuser (it creates a role and an extension) with
--   psql -v ON_ERROR_STOP=1 -d DATABASE -f install.sql
-- Every script may run again on an installed database.
SET client_min_messages = warning;
\ir 00_roles_schemas.sql
\ir 01_korva.sql
\ir 02_korva_fis.sql
\ir 03_korva_mat.sql
\ir 04_korva_ven.sql
\ir 05_korva_pcp.sql
\ir 06_access.sql
\ir 07_korva_sql.sql
