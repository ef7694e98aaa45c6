-- Multi-carrier shipper: shipments (schema exp: addresses, carriers,
-- rounds, consignment batches, transport orders, handling units and their
-- references), shared addresses and sites (schema base) and reference data
-- (schema ihm: customers and their sites, shipper sites, carriers and
-- rounds). Texts are empty rather than NULL, so that the find-or-insert
-- lookups, which compare with '=', find the rows they inserted. Address
-- names are as wide as the customer and site names copied into them.
-- In the multi-carrier database the search path is base, exp, ihm,
-- public, so that the bare names adresse, site, tournee and conteneur
-- reach the base objects.

-- exp -------------------------------------------------------------------------

CREATE SEQUENCE exp.adresse_id_seq;
CREATE TABLE exp.adresse (
    id                 integer PRIMARY KEY DEFAULT nextval('exp.adresse_id_seq'),
    nom                varchar(50) NOT NULL DEFAULT '',
    ligne1             varchar(38) NOT NULL DEFAULT '',
    ligne2             varchar(38) NOT NULL DEFAULT '',
    ligne3             varchar(38) NOT NULL DEFAULT '',
    codepostal         varchar(10) NOT NULL DEFAULT '',
    ville              varchar(38) NOT NULL DEFAULT '',
    pays               varchar(3) NOT NULL DEFAULT '',
    tag                varchar(50) NOT NULL DEFAULT '',
    contact_nom        varchar(38) NOT NULL DEFAULT '',
    contact_telephone  varchar(32) NOT NULL DEFAULT '',
    contact_email      varchar(128) NOT NULL DEFAULT ''
);
ALTER SEQUENCE exp.adresse_id_seq OWNED BY exp.adresse.id;

CREATE SEQUENCE exp.transporteur_id_seq;
CREATE TABLE exp.transporteur (
    id             integer PRIMARY KEY DEFAULT nextval('exp.transporteur_id_seq'),
    nom            varchar(50) NOT NULL DEFAULT '',
    siren          varchar(9) NOT NULL DEFAULT '',
    siret          varchar(14) NOT NULL DEFAULT '',
    numerocontrat  varchar(17) NOT NULL DEFAULT '',
    idadresse      integer NOT NULL REFERENCES exp.adresse(id),
    CONSTRAINT transporteur_valeurs_key UNIQUE (nom, siren, siret, numerocontrat, idadresse)
);
ALTER SEQUENCE exp.transporteur_id_seq OWNED BY exp.transporteur.id;

CREATE SEQUENCE exp.tournee_id_seq;
CREATE TABLE exp.tournee (
    id              integer PRIMARY KEY DEFAULT nextval('exp.tournee_id_seq'),
    nom             varchar(38) NOT NULL,
    idtransporteur  integer NOT NULL REFERENCES exp.transporteur(id)
);
ALTER SEQUENCE exp.tournee_id_seq OWNED BY exp.tournee.id;
CREATE INDEX tournee_transporteur_nom ON exp.tournee (idtransporteur, nom);

-- Consignment batch of a round; open while datecloture is NULL. Closing
-- inserts the next open batch before it closes the old one, so no rule
-- limits a round to one open batch.
CREATE SEQUENCE exp.consignation_id_seq;
CREATE TABLE exp.consignation (
    id            integer PRIMARY KEY DEFAULT nextval('exp.consignation_id_seq'),
    numero        varchar(20) NOT NULL DEFAULT public.nextnumero('K'),
    reference     varchar(35) NOT NULL DEFAULT '',
    idtournee     integer NOT NULL REFERENCES exp.tournee(id),
    datecreation  timestamp NOT NULL DEFAULT now(),
    datecloture   timestamp
);
ALTER SEQUENCE exp.consignation_id_seq OWNED BY exp.consignation.id;
CREATE INDEX consignation_idtournee ON exp.consignation (idtournee, datecloture);

-- Transport order. Amounts are integer hundredths and never NULL.
CREATE SEQUENCE exp.ot_id_seq;
CREATE TABLE exp.ot (
    id                     integer PRIMARY KEY DEFAULT nextval('exp.ot_id_seq'),
    numero                 varchar(20) NOT NULL DEFAULT public.nextnumero('O'),
    idadresseexpedition    integer NOT NULL REFERENCES exp.adresse(id),
    idadressedestination   integer NOT NULL REFERENCES exp.adresse(id),
    idconsignation         integer NOT NULL REFERENCES exp.consignation(id),
    portdu                 boolean NOT NULL DEFAULT false,
    contreremboursement    bigint NOT NULL DEFAULT 0,
    valeurdeclaree         bigint NOT NULL DEFAULT 0,
    message                varchar(70),
    instructions           varchar(70),
    referencedestinataire  varchar(35),
    dateimpression         timestamp,
    datecreation           timestamp NOT NULL DEFAULT now()
);
ALTER SEQUENCE exp.ot_id_seq OWNED BY exp.ot.id;
CREATE INDEX ot_idconsignation ON exp.ot (idconsignation);
-- A unit grouped onto an order of its batch looks for the newest one of its
-- addresses, among the orders of the batch (which grow with an import's
-- file): one step back along this index.
CREATE INDEX ot_groupage ON exp.ot (idconsignation, idadressedestination, id);
CREATE INDEX ot_numero ON exp.ot (numero);

-- Handling unit (one parcel) of a transport order; weight in grams.
CREATE SEQUENCE exp.um_id_seq;
CREATE TABLE exp.um (
    id              integer PRIMARY KEY DEFAULT nextval('exp.um_id_seq'),
    idot            integer NOT NULL REFERENCES exp.ot(id) ON DELETE CASCADE,
    numero          varchar(35) NOT NULL DEFAULT public.nextnumero('U'),
    poids           integer NOT NULL DEFAULT 0,
    marchandise     varchar(35) NOT NULL DEFAULT '',
    operateur       varchar(35) NOT NULL DEFAULT '',
    codebarres      varchar(64) NOT NULL DEFAULT '',
    dateimpression  timestamp
);
ALTER SEQUENCE exp.um_id_seq OWNED BY exp.um.id;
CREATE INDEX um_idot ON exp.um (idot);
CREATE INDEX um_codebarres ON exp.um (codebarres);

CREATE SEQUENCE exp.reference_id_seq;
CREATE TABLE exp.reference (
    id       integer PRIMARY KEY DEFAULT nextval('exp.reference_id_seq'),
    idum     integer NOT NULL REFERENCES exp.um(id) ON DELETE CASCADE,
    libelle  varchar(35) NOT NULL
);
ALTER SEQUENCE exp.reference_id_seq OWNED BY exp.reference.id;
CREATE INDEX reference_idum ON exp.reference (idum);
CREATE INDEX reference_libelle ON exp.reference (libelle);

-- base --------------------------------------------------------------------------

-- Shared addresses. The rows of ihm.adresse_site are rows of this table
-- too, under ids drawn from the same sequence.
CREATE SEQUENCE base.adresse_id_seq;
CREATE TABLE base.adresse (
    id                 integer PRIMARY KEY DEFAULT nextval('base.adresse_id_seq'),
    nom                varchar(50) NOT NULL DEFAULT '',
    ligne1             varchar(38) NOT NULL DEFAULT '',
    ligne2             varchar(38) NOT NULL DEFAULT '',
    ligne3             varchar(38) NOT NULL DEFAULT '',
    codepostal         varchar(10) NOT NULL DEFAULT '',
    ville              varchar(38) NOT NULL DEFAULT '',
    pays               varchar(3) NOT NULL DEFAULT '',
    tag                varchar(50) NOT NULL DEFAULT '',
    contact_nom        varchar(38) NOT NULL DEFAULT '',
    contact_telephone  varchar(32) NOT NULL DEFAULT '',
    contact_email      varchar(128) NOT NULL DEFAULT ''
);
ALTER SEQUENCE base.adresse_id_seq OWNED BY base.adresse.id;

-- Shared sites (customer and shipper sites are rows of the child tables).
-- No foreign key on idadresse: the referenced rows live in a child table.
CREATE SEQUENCE base.site_id_seq;
CREATE TABLE base.site (
    id         integer PRIMARY KEY DEFAULT nextval('base.site_id_seq'),
    nom        varchar(50) NOT NULL DEFAULT '',
    idadresse  integer NOT NULL
);
ALTER SEQUENCE base.site_id_seq OWNED BY base.site.id;

-- ihm ---------------------------------------------------------------------------

CREATE TABLE ihm.adresse_site (
    PRIMARY KEY (id)
) INHERITS (base.adresse);

CREATE SEQUENCE ihm.client_id_seq;
CREATE TABLE ihm.client (
    id                  integer PRIMARY KEY DEFAULT nextval('ihm.client_id_seq'),
    reference           varchar(35) NOT NULL DEFAULT '',
    nom                 varchar(50) NOT NULL DEFAULT '',
    idsiteclientdefaut  integer
);
ALTER SEQUENCE ihm.client_id_seq OWNED BY ihm.client.id;

CREATE SEQUENCE ihm.transporteur_id_seq;
CREATE TABLE ihm.transporteur (
    id             integer PRIMARY KEY DEFAULT nextval('ihm.transporteur_id_seq'),
    nom            varchar(50) NOT NULL DEFAULT '',
    siren          varchar(9) NOT NULL DEFAULT '',
    siret          varchar(14) NOT NULL DEFAULT '' UNIQUE,
    numerocontrat  varchar(17) NOT NULL DEFAULT '',
    idadresse      integer NOT NULL REFERENCES base.adresse(id)
);
ALTER SEQUENCE ihm.transporteur_id_seq OWNED BY ihm.transporteur.id;

-- Rounds of the carriers; the return round is named 'RETOUR'.
CREATE SEQUENCE ihm.tournee_id_seq;
CREATE TABLE ihm.tournee (
    id              integer PRIMARY KEY DEFAULT nextval('ihm.tournee_id_seq'),
    nom             varchar(38) NOT NULL,
    idtransporteur  integer NOT NULL REFERENCES ihm.transporteur(id) ON DELETE CASCADE,
    UNIQUE (idtransporteur, nom)
);
ALTER SEQUENCE ihm.tournee_id_seq OWNED BY ihm.tournee.id;

CREATE TABLE ihm.site_client (
    idclient         integer NOT NULL REFERENCES ihm.client(id) ON DELETE CASCADE,
    idtourneedefaut  integer REFERENCES ihm.tournee(id) ON DELETE SET NULL,
    PRIMARY KEY (id),
    FOREIGN KEY (idadresse) REFERENCES ihm.adresse_site(id)
) INHERITS (base.site);
CREATE INDEX site_client_idclient ON ihm.site_client (idclient);

ALTER TABLE ihm.client
    ADD CONSTRAINT client_idsiteclientdefaut_fkey
    FOREIGN KEY (idsiteclientdefaut) REFERENCES ihm.site_client(id) ON DELETE SET NULL;

CREATE TABLE ihm.site_expediteur (
    PRIMARY KEY (id),
    FOREIGN KEY (idadresse) REFERENCES ihm.adresse_site(id)
) INHERITS (base.site);

-- Views ---------------------------------------------------------------------------

-- Rounds of the shipments under their own ids.
CREATE VIEW base.tournee AS
SELECT t.id, t.nom
  FROM exp.tournee t;

-- Handling units by bar code, under the name the order-number lookup uses.
CREATE VIEW base.conteneur AS
SELECT u.idot, u.codebarres AS numero
  FROM exp.um u;

CREATE VIEW exp.vuetournee AS
SELECT t.id, t.nom, t.idtransporteur,
       tr.nom AS transporteur_nom, tr.siret AS transporteur_siret
  FROM exp.tournee t
  JOIN exp.transporteur tr ON tr.id = t.idtransporteur;

CREATE VIEW exp.vueconsignation AS
SELECT c.id, c.numero, c.reference, c.datecreation, c.datecloture, c.idtournee,
       t.nom AS tournee_nom, tr.nom AS transporteur_nom,
       (SELECT count(*) FROM exp.ot o WHERE o.idconsignation = c.id) AS ot_nb
  FROM exp.consignation c
  JOIN exp.tournee t ON t.id = c.idtournee
  JOIN exp.transporteur tr ON tr.id = t.idtransporteur;

-- Transport orders with batch, round, carrier, addresses and totals. The
-- multi-carrier base holds no tracking: statutsuivi is empty.
CREATE VIEW exp.vueot AS
SELECT o.id, o.numero, o.idadresseexpedition, o.idadressedestination, o.idconsignation,
       o.portdu, o.contreremboursement, o.valeurdeclaree, o.message, o.instructions,
       o.referencedestinataire, o.dateimpression, o.datecreation,
       c.id AS consignation_id, c.datecloture AS consignation_datecloture,
       t.id AS tournee_id, t.nom AS tournee_nom,
       tr.nom AS transporteur_nom, tr.siret AS transporteur_siret,
       ad.nom AS destinataire_nom, ad.codepostal AS destinataire_codepostal, ad.ville AS destinataire_ville,
       ae.nom AS expediteur_nom, ae.codepostal AS expediteur_codepostal, ae.ville AS expediteur_ville,
       u.reference_libelles, u.marchandises, u.um_nb, u.poids,
       ''::text AS statutsuivi
  FROM exp.ot o
  JOIN exp.consignation c ON c.id = o.idconsignation
  JOIN exp.tournee t ON t.id = c.idtournee
  JOIN exp.transporteur tr ON tr.id = t.idtransporteur
  JOIN exp.adresse ad ON ad.id = o.idadressedestination
  JOIN exp.adresse ae ON ae.id = o.idadresseexpedition
  LEFT JOIN LATERAL (SELECT COALESCE((SELECT string_agg(r.libelle, ' ' ORDER BY r.libelle)
                                        FROM exp.reference r
                                        JOIN exp.um ur ON ur.id = r.idum
                                       WHERE ur.idot = o.id), '') AS reference_libelles,
                            COALESCE(string_agg(DISTINCT um.marchandise, ', ' ORDER BY um.marchandise)
                                     FILTER (WHERE um.marchandise <> ''), '') AS marchandises,
                            count(um.id) AS um_nb,
                            COALESCE(sum(um.poids), 0)::bigint AS poids
                       FROM exp.um um
                      WHERE um.idot = o.id) u ON true;

-- Handling units with their order, batch, carrier, round and both
-- addresses (labels).
CREATE VIEW exp.vueum AS
SELECT u.id, u.idot, u.numero, u.poids, u.marchandise, u.operateur, u.codebarres, u.dateimpression,
       c.id AS consignation_id, c.datecloture AS consignation_datecloture,
       tr.nom AS transporteur_nom, tr.siret AS transporteur_siret,
       t.id AS tournee_id, t.nom AS tournee_nom,
       o.numero AS ot_numero, o.valeurdeclaree AS ot_valeurdeclaree,
       o.contreremboursement AS ot_contreremboursement, o.portdu AS ot_portdu,
       o.instructions AS ot_instructions, o.message AS ot_message,
       o.referencedestinataire,
       ad.nom AS destinataire_nom, ad.ligne1 AS destinataire_ligne1, ad.ligne2 AS destinataire_ligne2,
       ad.ligne3 AS destinataire_ligne3, ad.codepostal AS destinataire_codepostal,
       ad.ville AS destinataire_ville, ad.pays AS destinataire_pays, ad.tag AS destinataire_tag,
       ad.contact_nom AS destinataire_contact_nom, ad.contact_telephone AS destinataire_contact_telephone,
       ad.contact_email AS destinataire_contact_email,
       ae.nom AS expediteur_nom, ae.ligne1 AS expediteur_ligne1, ae.ligne2 AS expediteur_ligne2,
       ae.ligne3 AS expediteur_ligne3, ae.codepostal AS expediteur_codepostal,
       ae.ville AS expediteur_ville, ae.pays AS expediteur_pays, ae.tag AS expediteur_tag,
       ae.contact_nom AS expediteur_contact_nom, ae.contact_telephone AS expediteur_contact_telephone,
       ae.contact_email AS expediteur_contact_email
  FROM exp.um u
  JOIN exp.ot o ON o.id = u.idot
  JOIN exp.consignation c ON c.id = o.idconsignation
  JOIN exp.tournee t ON t.id = c.idtournee
  JOIN exp.transporteur tr ON tr.id = t.idtransporteur
  JOIN exp.adresse ad ON ad.id = o.idadressedestination
  JOIN exp.adresse ae ON ae.id = o.idadresseexpedition;

CREATE VIEW ihm.vuetournee AS
SELECT t.id, t.nom, t.idtransporteur,
       tr.nom AS transporteur_nom, tr.siret AS transporteur_siret
  FROM ihm.tournee t
  JOIN ihm.transporteur tr ON tr.id = t.idtransporteur;

-- Customers with the address of their default site.
CREATE VIEW ihm.vueclient AS
SELECT c.id, c.reference, c.nom, c.idsiteclientdefaut,
       s.nom AS site_nom,
       a.nom AS adresse_nom, a.ligne1 AS adresse_ligne1, a.ligne2 AS adresse_ligne2,
       a.ligne3 AS adresse_ligne3, a.codepostal AS adresse_codepostal, a.ville AS adresse_ville,
       a.pays AS adresse_pays, a.tag AS adresse_tag,
       a.contact_nom AS adresse_contact_nom, a.contact_telephone AS adresse_contact_telephone,
       a.contact_email AS adresse_contact_email
  FROM ihm.client c
  LEFT JOIN ihm.site_client s ON s.id = c.idsiteclientdefaut
  LEFT JOIN ihm.adresse_site a ON a.id = s.idadresse;

-- Customer sites; the contact columns appear under both naming schemes.
CREATE VIEW ihm.vuesite_client AS
SELECT s.id, s.nom, s.idclient, s.idadresse, s.idtourneedefaut,
       COALESCE(s.id = c.idsiteclientdefaut, false) AS defaut,
       a.nom AS adresse_nom, a.ligne1 AS adresse_ligne1, a.ligne2 AS adresse_ligne2,
       a.ligne3 AS adresse_ligne3, a.codepostal AS adresse_codepostal, a.ville AS adresse_ville,
       a.pays AS adresse_pays, a.tag AS adresse_tag,
       a.contact_nom, a.contact_telephone, a.contact_email,
       a.contact_nom AS adresse_contact_nom, a.contact_telephone AS adresse_contact_telephone,
       a.contact_email AS adresse_contact_email
  FROM ihm.site_client s
  JOIN ihm.client c ON c.id = s.idclient
  JOIN ihm.adresse_site a ON a.id = s.idadresse;

CREATE VIEW ihm.vuesite_expediteur AS
SELECT s.id, s.nom, s.idadresse,
       a.nom AS adresse_nom, a.ligne1 AS adresse_ligne1, a.ligne2 AS adresse_ligne2,
       a.ligne3 AS adresse_ligne3, a.codepostal AS adresse_codepostal, a.ville AS adresse_ville,
       a.pays AS adresse_pays, a.tag AS adresse_tag,
       a.contact_nom AS adresse_contact_nom, a.contact_telephone AS adresse_contact_telephone,
       a.contact_email AS adresse_contact_email,
       a.contact_nom, a.contact_telephone, a.contact_email
  FROM ihm.site_expediteur s
  JOIN ihm.adresse_site a ON a.id = s.idadresse;

CREATE VIEW ihm.vuetransporteur AS
SELECT tr.id, tr.nom, tr.siren, tr.siret, tr.numerocontrat, tr.idadresse,
       a.nom AS adresse_nom, a.ligne1 AS adresse_ligne1, a.ligne2 AS adresse_ligne2,
       a.ligne3 AS adresse_ligne3, a.codepostal AS adresse_codepostal, a.ville AS adresse_ville,
       a.pays AS adresse_pays, a.tag AS adresse_tag,
       a.contact_nom AS adresse_contact_nom, a.contact_telephone AS adresse_contact_telephone,
       a.contact_email AS adresse_contact_email
  FROM ihm.transporteur tr
  JOIN base.adresse a ON a.id = tr.idadresse;

-- The default round of a customer site (no row when it has none).
CREATE FUNCTION ihm.tournee_defaut_by_site_client(idsite integer) RETURNS SETOF ihm.vuetournee
    LANGUAGE sql STABLE
    SET search_path = ihm, public, pg_temp
AS $$
    SELECT v.*
      FROM ihm.vuetournee v
      JOIN ihm.site_client s ON s.idtourneedefaut = v.id
     WHERE s.id = tournee_defaut_by_site_client.idsite;
$$;
