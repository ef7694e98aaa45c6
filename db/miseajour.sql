-- Brings a database built from an earlier schema up to the tables the
-- programs need, keeping every row it holds; each step is skipped where it
-- was done, so the script may run again on any database:
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f db/miseajour.sql
-- scripts/run applies it to the demo databases it keeps. A table changed in
-- db/ gets its step here in the same change (a function, its file read again), and parametres.version follows
-- db/90_reference.sql.

\set ON_ERROR_STOP on
\set QUIET on
\encoding UTF8
SET client_min_messages = warning;

BEGIN;

-- The files the import programs imported (00_base.sql), with the identity
-- of each file read (version 4), and the inode's generation where the file
-- system keeps no birth time (version 5).
CREATE SEQUENCE IF NOT EXISTS public.cle_fichierimporte;
CREATE TABLE IF NOT EXISTS public.fichierimporte (
    id               integer PRIMARY KEY DEFAULT nextval('public.cle_fichierimporte'),
    programme        varchar(20) NOT NULL,
    nom              text NOT NULL,
    taille           bigint NOT NULL,
    empreinte        varchar(64) NOT NULL,
    lignesimportees  integer NOT NULL,
    lignesrejetees   integer NOT NULL,
    dateimport       timestamp NOT NULL DEFAULT now()
);
ALTER SEQUENCE public.cle_fichierimporte OWNED BY public.fichierimporte.id;
CREATE INDEX IF NOT EXISTS fichierimporte_empreinte ON public.fichierimporte (empreinte);
ALTER TABLE public.fichierimporte
    ADD COLUMN IF NOT EXISTS appareil numeric(20),
    ADD COLUMN IF NOT EXISTS inode numeric(20),
    ADD COLUMN IF NOT EXISTS naissance bigint,
    ADD COLUMN IF NOT EXISTS generation bigint;

-- The multi-carrier import's functions as they now stand (a round's open
-- batch opened once under two imports; rounds and addresses made once, an
-- import file's locks taken before its first row).
\ir 81_multitransporteur_import.sql

-- The mark a closing leaves on the notes it closed until it has handed
-- them on (version 6).
ALTER TABLE public.lv ADD COLUMN IF NOT EXISTS jetoncloture bigint;
CREATE INDEX IF NOT EXISTS lv_jetoncloture ON public.lv (idexpediteur, jetoncloture) WHERE jetoncloture IS NOT NULL;

-- The DISPOR file a closing claimed for its notes, beside its mark, and
-- kept with them, its name looked up (version 7).
ALTER TABLE public.lv ADD COLUMN IF NOT EXISTS fichiercloture text;
CREATE INDEX IF NOT EXISTS lv_fichiercloture ON public.lv (substring(fichiercloture FROM '[^/]*$'))
    WHERE fichiercloture IS NOT NULL;

-- The identity of the folder that file was claimed in (version 8).
ALTER TABLE public.lv ADD COLUMN IF NOT EXISTS dossiercloture text;

UPDATE public.parametres SET valeur = '8'
 WHERE cle = 'version' AND CASE WHEN valeur ~ '^[0-9]{1,9}$' THEN valeur::integer < 8 ELSE false END;

COMMIT;
