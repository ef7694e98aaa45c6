-- Parties: senders (tiers + expediteur), their addresses, the address book
-- of consignees, contacts, messages, proposal lists, print jobs,
-- intervenants, invoicing and valuation settings of senders, and the login
-- check.

-- A party: a sender or a consignee of a sender's address book.
CREATE SEQUENCE cle_tiers;
CREATE TABLE tiers (
    id         integer PRIMARY KEY DEFAULT nextval('cle_tiers'),
    reference  varchar(35),
    telfixe    varchar(20) DEFAULT '',
    telport    varchar(20) DEFAULT '',
    fax        varchar(20) DEFAULT '',
    mail       varchar(128)
);
ALTER SEQUENCE cle_tiers OWNED BY tiers.id;
CREATE INDEX tiers_reference ON tiers (reference);

-- Editable postal addresses of a party.
CREATE SEQUENCE cle_adresse;
CREATE TABLE adresse (
    id          integer PRIMARY KEY DEFAULT nextval('cle_adresse'),
    idtiers     integer NOT NULL REFERENCES tiers(id) ON DELETE CASCADE,
    libelle     varchar(50) DEFAULT '',
    nom         varchar(38) DEFAULT '',
    ligne1      varchar(38) DEFAULT '',
    ligne2      varchar(38) DEFAULT '',
    ligne3      varchar(38) DEFAULT '',
    ligne4      varchar(38) DEFAULT '',
    codepostal  varchar(10) DEFAULT '',
    ville       varchar(38) DEFAULT '',
    pays        varchar(3) DEFAULT 'fr',
    tag         varchar(50) DEFAULT ''
);
ALTER SEQUENCE cle_adresse OWNED BY adresse.id;
CREATE INDEX adresse_idtiers ON adresse (idtiers);

-- Sender account. The password is stored as md5(salt || password) in
-- lower-case hex, never in clear.
CREATE TABLE expediteur (
    idtiers                   integer PRIMARY KEY REFERENCES tiers(id) ON DELETE CASCADE,
    login                     varchar(50) UNIQUE,
    motdepasse                varchar(32),
    nomcomplet                varchar(50) NOT NULL DEFAULT '',
    referenceinovert          varchar(35),
    idadressedefaut           integer,
    limitecolis               integer NOT NULL DEFAULT 0,
    estutilisable             boolean NOT NULL DEFAULT false,
    numerocontrat             varchar(17) NOT NULL DEFAULT '',
    estcontrolable            boolean NOT NULL DEFAULT false,
    lvplanifiable             boolean NOT NULL DEFAULT false,
    utiliseenlevement         boolean NOT NULL DEFAULT false,
    impressionetiqenlevement  boolean NOT NULL DEFAULT false,
    clotureautoenlevement     boolean NOT NULL DEFAULT false,
    soustraitable             boolean NOT NULL DEFAULT false,
    rapportconsignation       boolean NOT NULL DEFAULT false,
    tagadresse                boolean NOT NULL DEFAULT false,
    clotureauto1              clotureauto NOT NULL DEFAULT 'NA',
    clotureauto2              clotureauto NOT NULL DEFAULT 'NA',
    type                      text NOT NULL DEFAULT 'Standard',
    impressionenlevement      impression NOT NULL DEFAULT 'Dépôt',
    depotimpression           integer NOT NULL DEFAULT 1,
    famille                   text,
    compterattachement        text,
    classe                    integer NOT NULL DEFAULT 0
);
ALTER TABLE expediteur
    ADD CONSTRAINT expediteur_idadressedefaut_fkey
    FOREIGN KEY (idadressedefaut) REFERENCES adresse(id) ON DELETE SET NULL;

-- Login journal of the shipper software.
CREATE SEQUENCE cle_journalconnexion;
CREATE TABLE journalconnexion (
    id             integer PRIMARY KEY DEFAULT nextval('cle_journalconnexion'),
    idexpediteur   integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    versions       text,
    dateconnexion  timestamp NOT NULL DEFAULT now()
);
ALTER SEQUENCE cle_journalconnexion OWNED BY journalconnexion.id;

-- Address book: a consignee party owned by one sender, either a person or
-- a company.
CREATE TABLE contact (
    idtiers       integer PRIMARY KEY REFERENCES tiers(id) ON DELETE CASCADE,
    idexpediteur  integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE
);
CREATE INDEX contact_idexpediteur ON contact (idexpediteur);

-- An address-book entry exists only for its owner: when the link goes
-- (its sender is deleted, or the entry is taken out of the book), the
-- entry's party goes too, with its person or company row and its
-- addresses. Only that: a party that is itself a sender is never deleted
-- this way, even when a book names it, and nothing of another sender's
-- account or book is touched.
CREATE FUNCTION contact_supprime_tiers() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
BEGIN
    DELETE FROM tiers t
     WHERE t.id = OLD.idtiers
       AND NOT EXISTS (SELECT 1 FROM expediteur e WHERE e.idtiers = t.id);
    RETURN NULL;
END;
$$;

CREATE TRIGGER contact_supprime_tiers
    AFTER DELETE ON contact
    FOR EACH ROW EXECUTE FUNCTION contact_supprime_tiers();

CREATE TABLE particulier (
    idcontact  integer PRIMARY KEY REFERENCES tiers(id) ON DELETE CASCADE,
    civilite   varchar(10),
    nom        varchar(38) NOT NULL DEFAULT '',
    prenom     varchar(38) NOT NULL DEFAULT ''
);

CREATE TABLE entreprise (
    idcontact      integer PRIMARY KEY REFERENCES tiers(id) ON DELETE CASCADE,
    statut         varchar(10),
    raisonsociale  varchar(38) NOT NULL DEFAULT '',
    siren          varchar(9) NOT NULL DEFAULT ''
);

-- Contacts notified of deliveries in progress, shared between senders.
CREATE SEQUENCE cle_contactprevenirencours;
CREATE TABLE contactprevenirencours (
    id       integer PRIMARY KEY DEFAULT nextval('cle_contactprevenirencours'),
    contact  varchar(128) NOT NULL UNIQUE
);
ALTER SEQUENCE cle_contactprevenirencours OWNED BY contactprevenirencours.id;

CREATE TABLE contactprevenirencoursexpediteur (
    idexpediteur              integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    idcontactprevenirencours  integer NOT NULL REFERENCES contactprevenirencours(id) ON DELETE CASCADE,
    PRIMARY KEY (idexpediteur, idcontactprevenirencours)
);

-- Addresses that receive a sender's non-conformity reports.
CREATE TABLE contactrapportnonconformite (
    idexpediteur  integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    mail          varchar(128) NOT NULL,
    PRIMARY KEY (idexpediteur, mail)
);

-- Messages shown to senders; fin NULL means open-ended.
CREATE SEQUENCE cle_message;
CREATE TABLE message (
    id            integer PRIMARY KEY DEFAULT nextval('cle_message'),
    idexpediteur  integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    emetteur      text NOT NULL DEFAULT 'Transporteur',
    type          text NOT NULL DEFAULT 'Information',
    corps         text NOT NULL DEFAULT '',
    debut         timestamp NOT NULL DEFAULT now(),
    fin           timestamp
);
ALTER SEQUENCE cle_message OWNED BY message.id;
CREATE INDEX message_idexpediteur ON message (idexpediteur);

-- Per-sender proposal lists of the entry forms.
CREATE TABLE marchandise (
    idexpediteur  integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    libelle       varchar(35) NOT NULL,
    PRIMARY KEY (idexpediteur, libelle)
);

CREATE TABLE instructions (
    idexpediteur  integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    libelle       varchar(70) NOT NULL,
    PRIMARY KEY (idexpediteur, libelle)
);

CREATE TABLE operateur (
    idexpediteur  integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    libelle       varchar(35) NOT NULL,
    PRIMARY KEY (idexpediteur, libelle)
);

-- Pre-filled print jobs.
CREATE SEQUENCE cle_jobpreremp;
CREATE TABLE jobpreremp (
    id             integer PRIMARY KEY DEFAULT nextval('cle_jobpreremp'),
    reference      varchar(35) NOT NULL DEFAULT '',
    nom            varchar(38) NOT NULL DEFAULT '',
    ligne1         varchar(38) NOT NULL DEFAULT '',
    ligne2         varchar(38) NOT NULL DEFAULT '',
    ligne3         varchar(38) NOT NULL DEFAULT '',
    ligne4         varchar(38) NOT NULL DEFAULT '',
    codepostal     varchar(10) NOT NULL DEFAULT '',
    ville          varchar(38) NOT NULL DEFAULT '',
    pays           varchar(3) NOT NULL DEFAULT '',
    telephone      varchar(20) NOT NULL DEFAULT '',
    nbexemplaires  integer NOT NULL DEFAULT 1
);
ALTER SEQUENCE cle_jobpreremp OWNED BY jobpreremp.id;

-- The carrier itself and its subcontractors (qualifier 'TR', 'DP'...).
CREATE SEQUENCE cle_intervenant;
CREATE TABLE intervenant (
    id             integer PRIMARY KEY DEFAULT nextval('cle_intervenant'),
    qualifiant     varchar(3) NOT NULL,
    siren          varchar(9),
    siret          varchar(14),
    nom1           varchar(38),
    adresseligne1  varchar(38),
    adresseligne2  varchar(38),
    codepostal     varchar(10),
    ville          varchar(38),
    pays           varchar(3)
);
ALTER SEQUENCE cle_intervenant OWNED BY intervenant.id;

-- Invoicing identity of a sender.
CREATE TABLE facture.expediteur (
    idtiers          integer PRIMARY KEY REFERENCES public.expediteur(idtiers) ON DELETE CASCADE,
    typefacturation  facture.typefacturation NOT NULL DEFAULT 'Aucune',
    codeclient       text,
    raisonsociale    text,
    ligne1           text,
    ligne2           text,
    ligne3           text,
    ligne4           text,
    codepostal       text,
    ville            text,
    pays             text
);

-- Valuation setting of a sender.
CREATE TABLE valo.expediteur (
    idtiers    integer PRIMARY KEY REFERENCES public.expediteur(idtiers) ON DELETE CASCADE,
    tarifable  boolean NOT NULL DEFAULT false
);

-- Login check of the sender filter: the sender whose login and password
-- digest match and whose account is usable, or NULL.
CREATE FUNCTION idexpediteur(login text, empreinte text) RETURNS integer
    LANGUAGE sql STABLE
    SET search_path = public, pg_temp
AS $$
    SELECT e.idtiers
      FROM expediteur e
     WHERE e.login = idexpediteur.login
       AND e.motdepasse = idexpediteur.empreinte
       AND e.estutilisable;
$$;

-- Login check of the shipper software: one row for a valid login and
-- digest, none otherwise; a successful login is journaled with the
-- versions text of the client.
CREATE FUNCTION idexpediteur(login text, empreinte text, versions text) RETURNS SETOF integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = public, pg_temp
AS $$
DECLARE
    trouve integer;
BEGIN
    SELECT e.idtiers INTO trouve
      FROM expediteur e
     WHERE e.login = idexpediteur.login
       AND e.motdepasse = idexpediteur.empreinte
       AND e.estutilisable;
    IF trouve IS NOT NULL THEN
        INSERT INTO journalconnexion(idexpediteur, versions) VALUES (trouve, idexpediteur.versions);
        RETURN NEXT trouve;
    END IF;
    RETURN;
END;
$$;
