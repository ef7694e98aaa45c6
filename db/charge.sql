-- Builds the whole schema and its seed data in one transaction:
--   psql -X -v ON_ERROR_STOP=1 -v sel=<password salt> -d <database> -f db/charge.sql
-- The psql variable sel is the salt of the password digests; the demo
-- login's digest is computed from it.

\set ON_ERROR_STOP on
\set QUIET on
-- The scripts are UTF-8 whatever the client's own encoding (PGCLIENTENCODING).
\encoding UTF8
SET client_min_messages = warning;

\if :{?sel}
\else
\echo 'charge.sql : la variable psql sel (sel des mots de passe) est obligatoire : -v sel=...'
DO $$ BEGIN RAISE EXCEPTION 'variable psql sel absente'; END $$;
\endif
SELECT length(:'sel') > 0 AS sel_renseigne \gset
\if :sel_renseigne
\else
DO $$ BEGIN RAISE EXCEPTION 'variable psql sel vide'; END $$;
\endif

BEGIN;
\ir 00_base.sql
\ir 10_tiers.sql
\ir 20_tournees.sql
\ir 30_lv.sql
\ir 40_suivi.sql
\ir 50_facture.sql
\ir 60_consignes.sql
\ir 70_vues.sql
\ir 80_multitransporteur.sql
\ir 81_multitransporteur_import.sql
\ir 85_ban.sql
\ir 90_reference.sql
\ir 95_demo.sql
COMMIT;
