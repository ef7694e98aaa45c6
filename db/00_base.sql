-- Schemas, enumerations, settings tables, the call log of the stand-in
-- routines and the document numbering (nextnumero / currentnumero).

CREATE EXTENSION IF NOT EXISTS unaccent WITH SCHEMA public;

CREATE SCHEMA facture;
CREATE SCHEMA valo;
CREATE SCHEMA tournee;
CREATE SCHEMA delaislivraison;
CREATE SCHEMA ban;
CREATE SCHEMA traceur;
CREATE SCHEMA korvum;
CREATE SCHEMA exp;
CREATE SCHEMA ihm;
CREATE SCHEMA base;

-- Enumerations. Callers cast texts to them and list them with enum_range,
-- so the labels are part of the interface.
CREATE TYPE impression AS ENUM ('Locale', 'Dépôt');
CREATE TYPE clotureauto AS ENUM ('NA', '12H00', '14H00', '16H00', '18H00');
CREATE TYPE facture.typefacturation AS ENUM ('Aucune', 'Hebdomadaire', 'Mensuelle');
CREATE TYPE tournee.type AS ENUM ('Livraison', 'Enlèvement');
-- Promised delivery delay in days after the closing ('J+N').
CREATE TYPE delaislivraison.delaislivraison AS ENUM ('J+1', 'J+2', 'J+3', 'J+5');
-- Closing time slot of a round zone; '&&' tests overlap.
CREATE TYPE tournee.plagehoraire AS RANGE (subtype = time);

-- Key counters of the generic database layer (the PostgreSQL side uses
-- the cle_<table> sequences instead, but the counters stay usable).
CREATE TABLE cles (
    nomtable   varchar(63) PRIMARY KEY,
    valeurcle  integer NOT NULL DEFAULT 0
);

-- Program switches.
CREATE TABLE params (
    param   varchar(63) PRIMARY KEY,
    valeur  text
);

-- Installation settings: schema version, carrier identity, site code used
-- as the prefix of document numbers, creditor block of invoices, VAT rate.
-- Every row becomes a field of the settings object, so keys are plain
-- identifiers.
CREATE TABLE parametres (
    cle     varchar(63) PRIMARY KEY,
    valeur  text NOT NULL
);

-- One row per call of a routine whose real work happens outside this
-- database (subcontracting messages, batch hand-over, scan follow-up...),
-- so that the calling code can be checked.
CREATE SEQUENCE cle_appelroutine;
CREATE TABLE appelroutine (
    id         integer PRIMARY KEY DEFAULT nextval('cle_appelroutine'),
    routine    text NOT NULL,
    argument   text,
    dateappel  timestamp NOT NULL DEFAULT clock_timestamp()
);
ALTER SEQUENCE cle_appelroutine OWNED BY appelroutine.id;

-- One row per shipment file an import program imported, written in the
-- file's own transaction: a file found again (its run died after the
-- commit) is only finished, and a file whose contents were already
-- imported with at least one row stored is not imported again. The file's
-- identity, taken from the descriptor the import read it through (device
-- and inode, 64-bit numbers of the system, and the birth time in
-- nanoseconds since 1970 where the file system keeps one), tells the file
-- an import read and a writer went on with from a new file of the same
-- name; it is null in rows written before it was kept (db/miseajour.sql).
CREATE SEQUENCE cle_fichierimporte;
CREATE TABLE fichierimporte (
    id               integer PRIMARY KEY DEFAULT nextval('cle_fichierimporte'),
    programme        varchar(20) NOT NULL,
    nom              text NOT NULL,
    taille           bigint NOT NULL,
    empreinte        varchar(64) NOT NULL,
    lignesimportees  integer NOT NULL,
    lignesrejetees   integer NOT NULL,
    dateimport       timestamp NOT NULL DEFAULT now(),
    appareil         numeric(20),
    inode            numeric(20),
    naissance        bigint,
    generation       bigint
);
ALTER SEQUENCE cle_fichierimporte OWNED BY fichierimporte.id;
CREATE INDEX fichierimporte_empreinte ON fichierimporte (empreinte);

CREATE FUNCTION noteappel(routine text, argument text) RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = public, pg_temp
AS $$
    INSERT INTO appelroutine(routine, argument) VALUES (routine, argument);
$$;

-- Document numbering. One sequence per series:
--   J batches, L notes, C parcels, S subcontracting records,
--   O transport orders, U handling units, K consignment batches.
CREATE SEQUENCE numero_j;
CREATE SEQUENCE numero_l;
CREATE SEQUENCE numero_c;
CREATE SEQUENCE numero_s;
CREATE SEQUENCE numero_o;
CREATE SEQUENCE numero_u;
CREATE SEQUENCE numero_k;

-- Base 36 text of a non-negative number, digits 0-9 then A-Z.
CREATE FUNCTION base36(n bigint) RETURNS text
    LANGUAGE plpgsql IMMUTABLE STRICT
    SET search_path = public, pg_temp
AS $$
DECLARE
    chiffres constant text := '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';
    reste bigint := n;
    resultat text := '';
BEGIN
    IF reste < 0 THEN
        RAISE EXCEPTION 'Nombre négatif en base 36 : %', n;
    END IF;
    LOOP
        resultat := substr(chiffres, (reste % 36)::integer + 1, 1) || resultat;
        reste := reste / 36;
        EXIT WHEN reste = 0;
    END LOOP;
    RETURN resultat;
END;
$$;

-- Next number of a series: the series letter, the two-character site code
-- and the sequence value in base 36 padded to 7 characters (the pickup
-- control code reads the part after the first three characters in base 36).
-- The number is remembered for the session so that currentnumero can give
-- it back.
CREATE FUNCTION nextnumero(serie text) RETURNS text
    LANGUAGE plpgsql VOLATILE
    SET search_path = public, pg_temp
AS $$
DECLARE
    valeur bigint;
    site text;
    numero text;
BEGIN
    valeur := CASE serie
        WHEN 'J' THEN nextval('numero_j')
        WHEN 'L' THEN nextval('numero_l')
        WHEN 'C' THEN nextval('numero_c')
        WHEN 'S' THEN nextval('numero_s')
        WHEN 'O' THEN nextval('numero_o')
        WHEN 'U' THEN nextval('numero_u')
        WHEN 'K' THEN nextval('numero_k')
    END;
    IF valeur IS NULL THEN
        RAISE EXCEPTION 'Série de numérotation inconnue : %', serie;
    END IF;
    SELECT p.valeur INTO site FROM parametres p WHERE p.cle = 'codesite';
    site := left(COALESCE(NULLIF(site, ''), '01') || '00', 2);
    numero := serie || site || lpad(base36(valeur), 7, '0');
    PERFORM set_config('zyl.numero_' || lower(serie), numero, false);
    RETURN numero;
END;
$$;

-- The number last drawn in this session for the series, or NULL when the
-- session has drawn none. Volatile: the value changes with every draw,
-- also within one statement.
CREATE FUNCTION currentnumero(serie text) RETURNS text
    LANGUAGE sql VOLATILE
    SET search_path = public, pg_temp
AS $$
    SELECT NULLIF(current_setting(CASE serie
        WHEN 'J' THEN 'zyl.numero_j'
        WHEN 'L' THEN 'zyl.numero_l'
        WHEN 'C' THEN 'zyl.numero_c'
        WHEN 'S' THEN 'zyl.numero_s'
        WHEN 'O' THEN 'zyl.numero_o'
        WHEN 'U' THEN 'zyl.numero_u'
        WHEN 'K' THEN 'zyl.numero_k'
        ELSE 'zyl.numero_inconnu'
    END, true), '');
$$;
