-- Tracking: actors, event types and their visibility, recording programs,
-- parcel events (trace), note reports (tracereport), the scan-lot counter
-- and the routines the tracking code calls.

-- Actors offered to the user.
CREATE SEQUENCE cle_acteur;
CREATE TABLE acteur (
    id       integer PRIMARY KEY DEFAULT nextval('cle_acteur'),
    libelle  varchar(50) NOT NULL,
    type     text
);
ALTER SEQUENCE cle_acteur OWNED BY acteur.id;

-- Actor names as stored with events, once per name.
CREATE SEQUENCE cle_acteurstatique;
CREATE TABLE acteurstatique (
    id   integer PRIMARY KEY DEFAULT nextval('cle_acteurstatique'),
    nom  varchar(50) NOT NULL UNIQUE
);
ALTER SEQUENCE cle_acteurstatique OWNED BY acteurstatique.id;

-- Event types (situation + justification) with their label and whether
-- they are shown.
CREATE SEQUENCE cle_visibilitetypetrace;
CREATE TABLE visibilitetypetrace (
    id             integer PRIMARY KEY DEFAULT nextval('cle_visibilitetypetrace'),
    situation      text NOT NULL,
    justification  text NOT NULL,
    libelle        text NOT NULL,
    visibilite     text NOT NULL DEFAULT 'Visible' CHECK (visibilite IN ('Visible', 'Invisible')),
    UNIQUE (situation, justification)
);
ALTER SEQUENCE cle_visibilitetypetrace OWNED BY visibilitetypetrace.id;

CREATE SEQUENCE cle_visibilitetypetracereport;
CREATE TABLE visibilitetypetracereport (
    id             integer PRIMARY KEY DEFAULT nextval('cle_visibilitetypetracereport'),
    situation      text NOT NULL,
    justification  text NOT NULL,
    libelle        text NOT NULL,
    visibilite     text NOT NULL DEFAULT 'Visible' CHECK (visibilite IN ('Visible', 'Invisible')),
    UNIQUE (situation, justification)
);
ALTER SEQUENCE cle_visibilitetypetracereport OWNED BY visibilitetypetracereport.id;

-- Programs that recorded events (user, machine, system, product, version);
-- NULL parts are allowed and compare equal.
CREATE SEQUENCE traceur.traceur_id_seq;
CREATE TABLE traceur.traceur (
    id           integer PRIMARY KEY DEFAULT nextval('traceur.traceur_id_seq'),
    utilisateur  text,
    typeposte    text,
    nomposte     text,
    systeme      text,
    adresse      text,
    produit      text,
    version      text,
    CONSTRAINT traceur_valeurs_key UNIQUE NULLS NOT DISTINCT
        (utilisateur, typeposte, nomposte, systeme, adresse, produit, version)
);
ALTER SEQUENCE traceur.traceur_id_seq OWNED BY traceur.traceur.id;

-- Parcel events. Positions are degrees x 1 000 000. An event whose parcel
-- is deleted is kept without its parcel. The parcel's reference and the
-- lot (the stem of the file the event came from) are stored whole, so
-- they have no width.
CREATE SEQUENCE cle_trace;
CREATE TABLE trace (
    id             integer PRIMARY KEY DEFAULT nextval('cle_trace'),
    date           timestamp NOT NULL,
    datesaisie     timestamp NOT NULL DEFAULT now(),
    situation      text NOT NULL,
    justification  text NOT NULL DEFAULT '',
    note           varchar(255) NOT NULL DEFAULT '',
    reference      text,
    lot            text,
    latitude       integer,
    longitude      integer,
    idacteur       integer REFERENCES acteurstatique(id),
    idconteneur    integer REFERENCES conteneur(id) ON DELETE SET NULL,
    idtraceur      integer REFERENCES traceur.traceur(id)
);
ALTER SEQUENCE cle_trace OWNED BY trace.id;
CREATE INDEX trace_idconteneur ON trace (idconteneur);
CREATE INDEX trace_date ON trace (date);

-- Note reports. A report whose note is deleted is kept without its note.
-- Reference and lot are stored whole, as for parcel events.
CREATE SEQUENCE cle_tracereport;
CREATE TABLE tracereport (
    id             integer PRIMARY KEY DEFAULT nextval('cle_tracereport'),
    date           timestamp NOT NULL,
    datesaisie     timestamp NOT NULL DEFAULT now(),
    situation      text NOT NULL,
    justification  text NOT NULL DEFAULT '',
    note           varchar(255) NOT NULL DEFAULT '',
    reference      text,
    lot            text,
    nbanomalies    integer NOT NULL DEFAULT 0,
    idacteur       integer REFERENCES acteurstatique(id),
    idlv           integer REFERENCES lv(id) ON DELETE SET NULL,
    idtraceur      integer REFERENCES traceur.traceur(id)
);
ALTER SEQUENCE cle_tracereport OWNED BY tracereport.id;
CREATE INDEX tracereport_idlv ON tracereport (idlv);
CREATE INDEX tracereport_date ON tracereport (date);

-- Scan lot counter.
CREATE SEQUENCE trace_lot;


-- Key of an actor name, added when missing.
CREATE FUNCTION id_acteur(nom text) RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    trouve integer;
BEGIN
    SELECT a.id INTO trouve FROM acteurstatique a WHERE a.nom = id_acteur.nom;
    IF trouve IS NULL THEN
        INSERT INTO acteurstatique (nom) VALUES (id_acteur.nom)
        ON CONFLICT ON CONSTRAINT acteurstatique_nom_key DO NOTHING;
        SELECT a.id INTO trouve FROM acteurstatique a WHERE a.nom = id_acteur.nom;
    END IF;
    RETURN trouve;
END;
$$;

-- The carrier's commercial name (its name as an actor).
CREATE FUNCTION transporteur_nomcommercial() RETURNS text
    LANGUAGE sql STABLE
    SET search_path = public, pg_temp
AS $$
    SELECT p.valeur FROM parametres p WHERE p.cle = 'nom';
$$;

-- Key of a recording program, added when missing.
CREATE FUNCTION traceur.id_traceur(utilisateur varchar, typeposte varchar, nomposte varchar,
                                   systeme varchar, adresse varchar, produit varchar,
                                   version varchar) RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = traceur, public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    trouve integer;
BEGIN
    SELECT t.id INTO trouve
      FROM traceur.traceur t
     WHERE t.utilisateur IS NOT DISTINCT FROM id_traceur.utilisateur
       AND t.typeposte IS NOT DISTINCT FROM id_traceur.typeposte
       AND t.nomposte IS NOT DISTINCT FROM id_traceur.nomposte
       AND t.systeme IS NOT DISTINCT FROM id_traceur.systeme
       AND t.adresse IS NOT DISTINCT FROM id_traceur.adresse
       AND t.produit IS NOT DISTINCT FROM id_traceur.produit
       AND t.version IS NOT DISTINCT FROM id_traceur.version;
    IF trouve IS NULL THEN
        INSERT INTO traceur.traceur (utilisateur, typeposte, nomposte, systeme, adresse, produit, version)
        VALUES (id_traceur.utilisateur, id_traceur.typeposte, id_traceur.nomposte, id_traceur.systeme,
                id_traceur.adresse, id_traceur.produit, id_traceur.version)
        ON CONFLICT ON CONSTRAINT traceur_valeurs_key DO NOTHING;
        SELECT t.id INTO trouve
          FROM traceur.traceur t
         WHERE t.utilisateur IS NOT DISTINCT FROM id_traceur.utilisateur
           AND t.typeposte IS NOT DISTINCT FROM id_traceur.typeposte
           AND t.nomposte IS NOT DISTINCT FROM id_traceur.nomposte
           AND t.systeme IS NOT DISTINCT FROM id_traceur.systeme
           AND t.adresse IS NOT DISTINCT FROM id_traceur.adresse
           AND t.produit IS NOT DISTINCT FROM id_traceur.produit
           AND t.version IS NOT DISTINCT FROM id_traceur.version;
    END IF;
    RETURN trouve;
END;
$$;

-- Hands a scan lot over to the tracking follow-up (done outside this
-- database); the call is recorded.
CREATE PROCEDURE korvum.pointagetosuivi(lot integer)
    LANGUAGE plpgsql
    SET search_path = korvum, public, pg_temp
AS $$
BEGIN
    PERFORM public.noteappel('korvum.pointagetosuivi', pointagetosuivi.lot::text);
END;
$$;
