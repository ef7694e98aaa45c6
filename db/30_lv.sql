-- Consignment notes (lv), their parcels, order references and options,
-- the frozen addresses and flows they point to, subcontracting records,
-- deletion requests, dispute steps, closed batches, valuation, and the
-- routines and triggers around them.

-- Frozen copy of an address, stored once per distinct set of values and
-- never changed afterwards. Absent values are empty texts so that the
-- find-or-insert lookups can compare with '='.
CREATE SEQUENCE cle_adressestatique;
CREATE TABLE adressestatique (
    id          integer PRIMARY KEY DEFAULT nextval('cle_adressestatique'),
    reference   varchar(35) NOT NULL DEFAULT '',
    nom         varchar(38) NOT NULL DEFAULT '',
    ligne1      varchar(38) NOT NULL DEFAULT '',
    ligne2      varchar(38) NOT NULL DEFAULT '',
    ligne3      varchar(38) NOT NULL DEFAULT '',
    ligne4      varchar(38) NOT NULL DEFAULT '',
    codepostal  varchar(10) NOT NULL DEFAULT '',
    ville       varchar(38) NOT NULL DEFAULT '',
    pays        varchar(3) NOT NULL DEFAULT '',
    tag         varchar(50) NOT NULL DEFAULT '',
    telephone   varchar(20) NOT NULL DEFAULT '',
    libelle     varchar(50) NOT NULL DEFAULT '',
    CONSTRAINT adressestatique_valeurs_key UNIQUE
        (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle)
);
ALTER SEQUENCE cle_adressestatique OWNED BY adressestatique.id;

-- Frozen flow: label and printing place.
CREATE SEQUENCE cle_fluxstatique;
CREATE TABLE fluxstatique (
    id          integer PRIMARY KEY DEFAULT nextval('cle_fluxstatique'),
    libelle     text NOT NULL,
    impression  impression NOT NULL,
    UNIQUE (libelle, impression)
);
ALTER SEQUENCE cle_fluxstatique OWNED BY fluxstatique.id;

-- Live flows of a sender.
CREATE SEQUENCE cle_flux;
CREATE TABLE flux (
    id            integer PRIMARY KEY DEFAULT nextval('cle_flux'),
    idexpediteur  integer NOT NULL REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    libelle       text NOT NULL,
    impression    impression NOT NULL DEFAULT 'Dépôt'
);
ALTER SEQUENCE cle_flux OWNED BY flux.id;
CREATE INDEX flux_idexpediteur ON flux (idexpediteur);

-- Delivery options (code such as 'LSA').
CREATE SEQUENCE cle_option;
CREATE TABLE option (
    id       integer PRIMARY KEY DEFAULT nextval('cle_option'),
    code     varchar(10) NOT NULL UNIQUE,
    libelle  text
);
ALTER SEQUENCE cle_option OWNED BY option.id;

-- Contract conditions named by the notes (no foreign key: imports may
-- write any code).
CREATE TABLE conditionscontrat (
    code     varchar(10) PRIMARY KEY,
    libelle  text NOT NULL
);

-- Subcontracting record: notes handed to a subcontractor, as a delivery
-- ('Scontr') or a pickup ('Pickup').
CREATE SEQUENCE cle_soustraitance;
CREATE TABLE soustraitance (
    id              integer PRIMARY KEY DEFAULT nextval('cle_soustraitance'),
    numero          varchar(20) NOT NULL DEFAULT nextnumero('S'),
    type            text NOT NULL CHECK (type IN ('Scontr', 'Pickup')),
    idemetteur      integer NOT NULL REFERENCES intervenant(id),
    idrecepteur     integer NOT NULL REFERENCES intervenant(id),
    idtournee       integer REFERENCES tourneestatique(id),
    datedepart      timestamp NOT NULL DEFAULT now(),
    dateimpression  timestamp,
    dateenvoi       timestamp
);
ALTER SEQUENCE cle_soustraitance OWNED BY soustraitance.id;
CREATE INDEX soustraitance_numero ON soustraitance (numero);

-- Consignment note. Amounts are integer hundredths, weights integer grams.
-- A note without a planned closing date is due from the start of the day
-- it was created.
CREATE SEQUENCE cle_lv;
CREATE TABLE lv (
    id                          integer PRIMARY KEY DEFAULT nextval('cle_lv'),
    numero                      varchar(20) NOT NULL DEFAULT nextnumero('L'),
    numerolot                   varchar(20),
    idexpediteur                integer NOT NULL REFERENCES expediteur(idtiers),
    idadresseexpedition         integer NOT NULL REFERENCES adressestatique(id),
    idadressedestination        integer NOT NULL REFERENCES adressestatique(id),
    idflux                      integer NOT NULL REFERENCES fluxstatique(id),
    idtourneelivraison          integer REFERENCES tourneestatique(id),
    idtourneeenlevement         integer REFERENCES tourneestatique(id),
    idtournee                   integer REFERENCES tourneestatique(id),
    idsoustraitance             integer REFERENCES soustraitance(id) ON DELETE SET NULL,
    portdu                      boolean NOT NULL DEFAULT false,
    valeurdeclaree              bigint NOT NULL DEFAULT 0,
    contreremboursement         bigint NOT NULL DEFAULT 0,
    contreremboursementdeclare  bigint NOT NULL DEFAULT 0,
    contreremboursementcorrige  bigint,
    instructions                varchar(70),
    message                     varchar(70),
    datecreation                timestamp NOT NULL DEFAULT now(),
    dateclotureprevue           timestamp NOT NULL DEFAULT date_trunc('day', localtimestamp),
    datecloture                 timestamp,
    dateimpression              timestamp,
    datemodification            timestamp,
    createur                    text NOT NULL DEFAULT 'Expéditeur',
    tag                         text,
    regime                      text,
    url                         text,
    naturechargement            text,
    instructionsservice         text,
    referencecommande           text,
    referenceinovert            varchar(35),
    conditionscontrat           text,
    statutvalo                  smallint NOT NULL DEFAULT 0,
    ges                         integer,
    -- The mark of the closing that closed the note, kept until that closing
    -- has handed the note on (its DISPOR file written): a closing whose
    -- answer was lost finds its notes by it, and one that never got so far
    -- leaves them to the next closing.
    jetoncloture                bigint,
    -- The DISPOR file that closing claimed for the note, recorded with the
    -- mark before the file is published: a closing that takes the note
    -- over learns from it whether the file went out, and never sends the
    -- note a second time. Kept once the note is handed on: it tells which
    -- file the note went in, and no later closing uses that file name
    -- again. Empty for notes closed before it was kept.
    fichiercloture              text,
    -- The identity of the folder that file was claimed in (the random id
    -- the folder keeps in a hidden file), recorded with it: a closing on
    -- another workstation, whose folder of that path is another one (its
    -- own disk) or none, learns so, and neither writes the file nor takes
    -- it for published.
    dossiercloture              text
);
ALTER SEQUENCE cle_lv OWNED BY lv.id;
CREATE INDEX lv_numero ON lv (numero);
CREATE INDEX lv_numerolot ON lv (numerolot);
CREATE INDEX lv_idexpediteur ON lv (idexpediteur, datecloture);
-- A parcel grouped onto an open note looks for it by sender and consignee
-- address: inside an import's transaction every note of the file keeps the
-- versions it got, so a look over all the sender's open notes would grow
-- with each row.
CREATE INDEX lv_groupage ON lv (idexpediteur, idadressedestination) WHERE datecloture IS NULL;
CREATE INDEX lv_datecloture ON lv (datecloture);
CREATE INDEX lv_jetoncloture ON lv (idexpediteur, jetoncloture) WHERE jetoncloture IS NOT NULL;
-- The DISPOR file names the closings used, whatever their folder.
CREATE INDEX lv_fichiercloture ON lv (substring(fichiercloture FROM '[^/]*$')) WHERE fichiercloture IS NOT NULL;
CREATE INDEX lv_idsoustraitance ON lv (idsoustraitance);
CREATE INDEX lv_idtournee ON lv (idtournee);

-- Parcels of a note. Numbers may repeat (imported numbers).
CREATE SEQUENCE cle_conteneur;
CREATE TABLE conteneur (
    id              integer PRIMARY KEY DEFAULT nextval('cle_conteneur'),
    idlv            integer NOT NULL REFERENCES lv(id) ON DELETE CASCADE,
    numero          varchar(35) NOT NULL DEFAULT nextnumero('C'),
    poidsdeclare    integer NOT NULL DEFAULT 0,
    poidsconstate   integer,
    marchandise     varchar(35) NOT NULL DEFAULT '',
    operateur       varchar(35) NOT NULL DEFAULT '',
    tag             varchar(100) NOT NULL DEFAULT '',
    dateimpression  timestamp
);
ALTER SEQUENCE cle_conteneur OWNED BY conteneur.id;
CREATE INDEX conteneur_idlv ON conteneur (idlv);
CREATE INDEX conteneur_numero ON conteneur (numero);

-- Customer-order references of a note, once per note.
CREATE SEQUENCE cle_commande;
CREATE TABLE commande (
    id         integer PRIMARY KEY DEFAULT nextval('cle_commande'),
    idlv       integer NOT NULL REFERENCES lv(id) ON DELETE CASCADE,
    reference  varchar(35) NOT NULL,
    UNIQUE (idlv, reference)
);
ALTER SEQUENCE cle_commande OWNED BY commande.id;
CREATE INDEX commande_reference ON commande (reference);

-- Options of a note with their quantity.
CREATE TABLE optionlv (
    idlv      integer NOT NULL REFERENCES lv(id) ON DELETE CASCADE,
    idoption  integer NOT NULL REFERENCES option(id),
    quantite  integer NOT NULL DEFAULT 1,
    PRIMARY KEY (idlv, idoption)
);

-- A sender's request to delete a note, one per note.
CREATE TABLE demandesuppressionlv (
    idlv         integer PRIMARY KEY REFERENCES lv(id) ON DELETE CASCADE,
    motif        varchar(100) NOT NULL DEFAULT '',
    datedemande  timestamp NOT NULL DEFAULT now()
);

-- Steps of a dispute about a note.
CREATE SEQUENCE cle_etapelitige;
CREATE TABLE etapelitige (
    id               integer PRIMARY KEY DEFAULT nextval('cle_etapelitige'),
    idlv             integer NOT NULL REFERENCES lv(id) ON DELETE CASCADE,
    observation      text NOT NULL,
    dateobservation  timestamp,
    rapporteur       varchar(38),
    datecreation     timestamp NOT NULL DEFAULT now()
);
ALTER SEQUENCE cle_etapelitige OWNED BY etapelitige.id;
CREATE INDEX etapelitige_idlv ON etapelitige (idlv);

-- Closed batches as handed over by the closing procedures.
CREATE TABLE lotcloture (
    numerolot    varchar(20) PRIMARY KEY,
    datecloture  timestamp,
    nblv         integer,
    complet      boolean NOT NULL DEFAULT false
);

-- Notes left out of the automatic valuation.
CREATE TABLE valo.lvexclue (
    idlv  integer PRIMARY KEY REFERENCES public.lv(id) ON DELETE CASCADE
);

-- Price list rows of a sender (amounts in hundredths).
CREATE SEQUENCE valo.tarif_id_seq;
CREATE TABLE valo.tarif (
    id            integer PRIMARY KEY DEFAULT nextval('valo.tarif_id_seq'),
    reference     varchar(35) NOT NULL,
    libelle       varchar(100) NOT NULL DEFAULT '',
    valeur        bigint NOT NULL,
    idexpediteur  integer NOT NULL REFERENCES public.expediteur(idtiers) ON DELETE CASCADE
);
ALTER SEQUENCE valo.tarif_id_seq OWNED BY valo.tarif.id;
CREATE INDEX tarif_idexpediteur ON valo.tarif (idexpediteur);


-- Key of an option by its code; an unknown code is an error rather than
-- a note option pointing nowhere.
CREATE FUNCTION idoption(code text) RETURNS integer
    LANGUAGE plpgsql STABLE
    SET search_path = public, pg_temp
AS $$
DECLARE
    trouve integer;
BEGIN
    SELECT o.id INTO trouve FROM option o WHERE o.code = idoption.code;
    IF trouve IS NULL THEN
        RAISE EXCEPTION 'Option inconnue : %', idoption.code;
    END IF;
    RETURN trouve;
END;
$$;

-- True when the note is a pickup, i.e. its flow is the pickup flow.
CREATE FUNCTION estenlevement(idflux integer) RETURNS boolean
    LANGUAGE sql STABLE
    SET search_path = public, pg_temp
AS $$
    SELECT COALESCE((SELECT f.libelle = 'Enlèvement' FROM fluxstatique f WHERE f.id = estenlevement.idflux), false);
$$;

-- Round serving a note: its pickup round for a pickup note, its delivery
-- round otherwise. The note keeps its current round when that one is not
-- set. Returns the note's round.
CREATE FUNCTION synctourneelv(idlv bigint) RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = public, pg_temp
AS $$
DECLARE
    note record;
    ronde integer;
BEGIN
    SELECT l.id, l.idflux, l.idtourneelivraison, l.idtourneeenlevement, l.idtournee
      INTO note
      FROM lv l WHERE l.id = synctourneelv.idlv;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    ronde := CASE WHEN estenlevement(note.idflux) THEN note.idtourneeenlevement
                  ELSE note.idtourneelivraison END;
    IF ronde IS NULL THEN
        RETURN note.idtournee;
    END IF;
    IF note.idtournee IS DISTINCT FROM ronde THEN
        UPDATE lv SET idtournee = ronde WHERE id = note.id;
    END IF;
    RETURN ronde;
END;
$$;

-- A new note is served by its pickup or delivery round unless the writer
-- gave one.
CREATE FUNCTION lv_tournee_defaut() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
BEGIN
    IF NEW.idtournee IS NULL THEN
        NEW.idtournee := CASE WHEN estenlevement(NEW.idflux) THEN NEW.idtourneeenlevement
                              ELSE NEW.idtourneelivraison END;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER lv_tournee_defaut
    BEFORE INSERT ON lv
    FOR EACH ROW EXECUTE FUNCTION lv_tournee_defaut();


-- Valuation state of a note: 2 excluded, 1 valued (its sender is priced
-- and has a price list), 0 otherwise. Nothing happens for a note that no
-- longer exists.
CREATE FUNCTION valo.valorise(idlv bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET search_path = valo, public, pg_temp
AS $$
DECLARE
    etat smallint;
BEGIN
    SELECT CASE
             WHEN EXISTS (SELECT 1 FROM valo.lvexclue x WHERE x.idlv = l.id) THEN 2
             WHEN EXISTS (SELECT 1 FROM valo.expediteur ve
                           WHERE ve.idtiers = l.idexpediteur AND ve.tarifable)
              AND EXISTS (SELECT 1 FROM valo.tarif t WHERE t.idexpediteur = l.idexpediteur) THEN 1
             ELSE 0
           END
      INTO etat
      FROM public.lv l
     WHERE l.id = valorise.idlv;
    IF FOUND THEN
        UPDATE public.lv SET statutvalo = etat
         WHERE id = valorise.idlv AND statutvalo IS DISTINCT FROM etat;
    END IF;
END;
$$;

-- True exactly when the note is not excluded from the automatic valuation.
CREATE FUNCTION valo.lv_valorisable(idlv bigint) RETURNS boolean
    LANGUAGE sql STABLE
    SET search_path = valo, public, pg_temp
AS $$
    SELECT NOT EXISTS (SELECT 1 FROM valo.lvexclue x WHERE x.idlv = lv_valorisable.idlv);
$$;

-- Resets the automatic valuation: the note's automatic invoice lines not
-- yet invoiced are removed, then the note is valued again.
CREATE PROCEDURE valo.raz_valorisation(idlv bigint)
    LANGUAGE plpgsql
    SET search_path = valo, public, pg_temp
AS $$
BEGIN
    PERFORM public.noteappel('valo.raz_valorisation', raz_valorisation.idlv::text);
    DELETE FROM facture.lignefacture lf
     WHERE lf.idlv = raz_valorisation.idlv
       AND lf.automatique
       AND lf.idfacture IS NULL;
    PERFORM valo.valorise(raz_valorisation.idlv);
END;
$$;

CREATE FUNCTION valo.valorise_lv() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = valo, public, pg_temp
AS $$
BEGIN
    PERFORM valo.valorise(NEW.id);
    RETURN NULL;
END;
$$;

CREATE FUNCTION valo.valorise_conteneur() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = valo, public, pg_temp
AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        PERFORM valo.valorise(OLD.idlv);
    ELSE
        PERFORM valo.valorise(NEW.idlv);
    END IF;
    RETURN NULL;
END;
$$;

-- Both valuation triggers are deferrable, so that a creation script can
-- defer them to its commit.
CREATE CONSTRAINT TRIGGER trig_after_insert_lv_03_00_valorise
    AFTER INSERT ON lv
    DEFERRABLE INITIALLY IMMEDIATE
    FOR EACH ROW EXECUTE FUNCTION valo.valorise_lv();

CREATE CONSTRAINT TRIGGER trig_insert_or_delete_valorise_conteneur
    AFTER INSERT OR DELETE ON conteneur
    DEFERRABLE INITIALLY IMMEDIATE
    FOR EACH ROW EXECUTE FUNCTION valo.valorise_conteneur();

CREATE TRIGGER lvexclue_valorise
    AFTER INSERT OR DELETE ON valo.lvexclue
    FOR EACH ROW EXECUTE FUNCTION valo.valorise_conteneur();


-- Completes the closing of a batch: records its closing date and note
-- count. Running it again for the same batch only refreshes that record;
-- an empty or missing number only records the call. Notes are never
-- changed here.
CREATE PROCEDURE cloture(numerolot text)
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM noteappel('cloture', cloture.numerolot);
    IF COALESCE(cloture.numerolot, '') = '' THEN
        RETURN;
    END IF;
    INSERT INTO lotcloture (numerolot, datecloture, nblv)
    SELECT cloture.numerolot, max(l.datecloture), count(*)::integer
      FROM lv l
     WHERE l.numerolot = cloture.numerolot
    ON CONFLICT ON CONSTRAINT lotcloture_pkey DO UPDATE
       SET datecloture = EXCLUDED.datecloture,
           nblv = EXCLUDED.nblv;
END;
$$;

-- A batch is complete (end of an import run).
CREATE PROCEDURE nouveaulotlv(numerolot text)
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    PERFORM noteappel('nouveaulotlv', nouveaulotlv.numerolot);
    IF COALESCE(nouveaulotlv.numerolot, '') = '' THEN
        RETURN;
    END IF;
    INSERT INTO lotcloture (numerolot, datecloture, nblv, complet)
    SELECT nouveaulotlv.numerolot, max(l.datecloture), count(*)::integer, true
      FROM lv l
     WHERE l.numerolot = nouveaulotlv.numerolot
    ON CONFLICT ON CONSTRAINT lotcloture_pkey DO UPDATE
       SET datecloture = EXCLUDED.datecloture,
           nblv = EXCLUDED.nblv,
           complet = true;
END;
$$;

-- A note has been imported.
CREATE PROCEDURE nouvelimportlv(idlv bigint)
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM noteappel('nouvelimportlv', nouvelimportlv.idlv::text);
END;
$$;

-- Parcel weights of a note changed: weights are computed by the views, so
-- only the valuation is refreshed.
CREATE PROCEDURE modificationpoids(idlv bigint)
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM noteappel('modificationpoids', modificationpoids.idlv::text);
    PERFORM valo.valorise(modificationpoids.idlv);
END;
$$;

-- Hands notes over to a subcontractor: one record of the given type sent
-- by the carrier's own intervenant, on the notes' common round when they
-- share one. The messages themselves are produced outside this database.
CREATE FUNCTION soustraite_lv(typesoustraitance text, idlvs integer[], idrecepteur integer) RETURNS integer
    LANGUAGE plpgsql VOLATILE
    SET search_path = public, pg_temp
AS $$
DECLARE
    emetteur integer;
    ronde integer;
    nouveau integer;
BEGIN
    IF idlvs IS NULL OR cardinality(idlvs) = 0 THEN
        RETURN NULL;
    END IF;
    SELECT p.valeur::integer INTO emetteur FROM parametres p WHERE p.cle = 'idintervenant';
    IF emetteur IS NULL THEN
        RAISE EXCEPTION 'Paramètre idintervenant absent : l''intervenant du transporteur est inconnu';
    END IF;
    SELECT CASE WHEN count(*) = count(l.idtournee) AND count(DISTINCT l.idtournee) = 1
                THEN min(l.idtournee) END
      INTO ronde
      FROM lv l WHERE l.id = ANY (idlvs);
    INSERT INTO soustraitance (type, idemetteur, idrecepteur, idtournee)
    VALUES (typesoustraitance, emetteur, soustraite_lv.idrecepteur, ronde)
    RETURNING id INTO nouveau;
    UPDATE lv SET idsoustraitance = nouveau WHERE id = ANY (idlvs);
    RETURN nouveau;
END;
$$;

CREATE PROCEDURE send_scontr(idlvs integer[], idrecepteur integer)
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM noteappel('send_scontr', idlvs::text || ' ' || COALESCE(idrecepteur::text, 'NULL'));
    PERFORM soustraite_lv('Scontr', idlvs, idrecepteur);
END;
$$;

CREATE PROCEDURE send_pickup(idlvs integer[], idrecepteur integer)
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM noteappel('send_pickup', idlvs::text || ' ' || COALESCE(idrecepteur::text, 'NULL'));
    PERFORM soustraite_lv('Pickup', idlvs, idrecepteur);
END;
$$;

-- Resends the messages of subcontracting records given by number.
CREATE PROCEDURE send_scontr(idrecepteur integer, numeros varchar[])
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM noteappel('send_scontr', COALESCE(idrecepteur::text, 'NULL') || ' ' || numeros::text);
    UPDATE soustraitance s SET dateenvoi = now()
     WHERE s.numero = ANY (numeros) AND s.idrecepteur = send_scontr.idrecepteur;
END;
$$;

CREATE PROCEDURE send_pickup(numeros varchar[])
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM noteappel('send_pickup', numeros::text);
    UPDATE soustraitance s SET dateenvoi = now() WHERE s.numero = ANY (numeros);
END;
$$;
