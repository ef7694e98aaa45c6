-- Rounds: the frozen round names that notes point to, and the live rounds
-- of the depot with their zones, cities and closing-time slots.

-- Frozen round name and type; a note keeps the name it had when created.
CREATE SEQUENCE cle_tourneestatique;
CREATE TABLE tourneestatique (
    id    integer PRIMARY KEY DEFAULT nextval('cle_tourneestatique'),
    nom   text NOT NULL,
    type  tournee.type NOT NULL,
    UNIQUE (nom, type)
);
ALTER SEQUENCE cle_tourneestatique OWNED BY tourneestatique.id;

-- Live delivery and pickup rounds.
CREATE SEQUENCE tournee.tournee_id_seq;
CREATE TABLE tournee.tournee (
    id      integer PRIMARY KEY DEFAULT nextval('tournee.tournee_id_seq'),
    nom     text NOT NULL,
    groupe  text DEFAULT '',
    type    tournee.type NOT NULL
);
ALTER SEQUENCE tournee.tournee_id_seq OWNED BY tournee.tournee.id;

-- A place at one grain (country, department, postcode, city, street,
-- number); parts below the grain are empty texts.
CREATE SEQUENCE tournee.zone_id_seq;
CREATE TABLE tournee.zone (
    id           integer PRIMARY KEY DEFAULT nextval('tournee.zone_id_seq'),
    pays         text NOT NULL DEFAULT '',
    departement  text NOT NULL DEFAULT '',
    codepostal   text NOT NULL DEFAULT '',
    ville        text NOT NULL DEFAULT '',
    rue          text NOT NULL DEFAULT '',
    numero       text NOT NULL DEFAULT '',
    UNIQUE (pays, departement, codepostal, ville, rue, numero)
);
ALTER SEQUENCE tournee.zone_id_seq OWNED BY tournee.zone.id;

-- A round serves a zone within a closing-time slot.
CREATE TABLE tournee.zonetournee (
    idzone        integer NOT NULL REFERENCES tournee.zone(id) ON DELETE CASCADE,
    idtournee     integer NOT NULL REFERENCES tournee.tournee(id) ON DELETE CASCADE,
    plagecloture  tournee.plagehoraire NOT NULL
);
CREATE INDEX zonetournee_tournee_plage ON tournee.zonetournee (idtournee, plagecloture);
CREATE INDEX zonetournee_idzone ON tournee.zonetournee (idzone);

-- Cities of a round per slot (read only by the programs).
CREATE SEQUENCE tournee.ville_id_seq;
CREATE TABLE tournee.ville (
    id          integer PRIMARY KEY DEFAULT nextval('tournee.ville_id_seq'),
    codepostal  varchar(10) NOT NULL,
    ville       text NOT NULL
);
ALTER SEQUENCE tournee.ville_id_seq OWNED BY tournee.ville.id;

CREATE TABLE tournee.villetournee (
    idville       integer NOT NULL REFERENCES tournee.ville(id) ON DELETE CASCADE,
    idtournee     integer NOT NULL REFERENCES tournee.tournee(id) ON DELETE CASCADE,
    plagecloture  tournee.plagehoraire NOT NULL
);
CREATE INDEX villetournee_tournee_plage ON tournee.villetournee (idtournee, plagecloture);
