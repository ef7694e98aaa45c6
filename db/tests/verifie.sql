-- Schema self-test. Runs on a database loaded by charge.sql, with the same
-- salt:
--   psql -X -v ON_ERROR_STOP=1 -v sel=<password salt> -d <database> -f db/tests/verifie.sql
-- Everything runs inside one transaction that is rolled back, so the
-- database keeps no row of it (sequence values drawn are skipped). Each
-- block raises on its first failing case; psql then stops with a non-zero
-- exit status.

\set ON_ERROR_STOP on
\set QUIET on
\encoding UTF8
SET client_min_messages = warning;

\if :{?sel}
\else
\echo 'verifie.sql : la variable psql sel (sel des mots de passe) est obligatoire : -v sel=...'
DO $$ BEGIN RAISE EXCEPTION 'variable psql sel absente'; END $$;
\endif

BEGIN;

CREATE TEMP TABLE verifie_parametres (sel text NOT NULL) ON COMMIT DROP;
INSERT INTO verifie_parametres VALUES (:'sel');

-- Widths of the text columns that the programs measure and cut to.
DO $$
DECLARE
    cas record;
    trouve record;
BEGIN
    FOR cas IN
        SELECT * FROM (VALUES
            ('public', 'adresse', 'nom', 38), ('public', 'adresse', 'ligne1', 38),
            ('public', 'adresse', 'ligne2', 38), ('public', 'adresse', 'ligne3', 38),
            ('public', 'adresse', 'ligne4', 38), ('public', 'adresse', 'codepostal', 10),
            ('public', 'adresse', 'ville', 38), ('public', 'adresse', 'pays', 3),
            ('public', 'adresse', 'libelle', 50), ('public', 'adresse', 'tag', 50),
            ('public', 'adressestatique', 'reference', 35), ('public', 'adressestatique', 'nom', 38),
            ('public', 'adressestatique', 'ligne1', 38), ('public', 'adressestatique', 'ligne2', 38),
            ('public', 'adressestatique', 'ligne3', 38), ('public', 'adressestatique', 'ligne4', 38),
            ('public', 'adressestatique', 'codepostal', 10), ('public', 'adressestatique', 'ville', 38),
            ('public', 'adressestatique', 'pays', 3), ('public', 'adressestatique', 'tag', 50),
            ('public', 'adressestatique', 'telephone', 20), ('public', 'adressestatique', 'libelle', 50),
            ('public', 'jobpreremp', 'nom', 38), ('public', 'jobpreremp', 'ligne1', 38),
            ('public', 'tiers', 'reference', 35), ('public', 'tiers', 'telfixe', 20),
            ('public', 'tiers', 'telport', 20), ('public', 'tiers', 'fax', 20), ('public', 'tiers', 'mail', 128),
            ('public', 'particulier', 'nom', 38), ('public', 'particulier', 'prenom', 38),
            ('public', 'particulier', 'civilite', 10),
            ('public', 'entreprise', 'raisonsociale', 38), ('public', 'entreprise', 'siren', 9),
            ('public', 'entreprise', 'statut', 10),
            ('public', 'commande', 'reference', 35),
            ('public', 'lv', 'instructions', 70), ('public', 'lv', 'message', 70),
            ('public', 'conteneur', 'marchandise', 35), ('public', 'conteneur', 'operateur', 35),
            ('public', 'conteneur', 'tag', 100), ('public', 'conteneur', 'numero', 35),
            ('public', 'expediteur', 'referenceinovert', 35), ('public', 'expediteur', 'nomcomplet', 50),
            ('public', 'expediteur', 'numerocontrat', 17),
            ('public', 'demandesuppressionlv', 'motif', 100),
            ('public', 'etapelitige', 'rapporteur', 38),
            ('public', 'marchandise', 'libelle', 35), ('public', 'instructions', 'libelle', 70),
            ('public', 'operateur', 'libelle', 35),
            ('public', 'acteurstatique', 'nom', 50),
            ('public', 'trace', 'note', 255), ('public', 'tracereport', 'note', 255),
            ('valo', 'tarif', 'reference', 35), ('valo', 'tarif', 'libelle', 100),
            ('exp', 'adresse', 'nom', 50), ('exp', 'adresse', 'ligne1', 38), ('exp', 'adresse', 'codepostal', 10),
            ('exp', 'adresse', 'ville', 38), ('exp', 'adresse', 'pays', 3),
            ('exp', 'adresse', 'contact_telephone', 32), ('exp', 'adresse', 'contact_email', 128),
            ('exp', 'ot', 'instructions', 70), ('exp', 'ot', 'message', 70),
            ('exp', 'ot', 'referencedestinataire', 35),
            ('exp', 'um', 'marchandise', 35), ('exp', 'um', 'operateur', 35), ('exp', 'um', 'codebarres', 64),
            ('exp', 'tournee', 'nom', 38), ('ihm', 'tournee', 'nom', 38),
            ('ihm', 'client', 'reference', 35), ('ihm', 'client', 'nom', 50),
            ('base', 'adresse', 'nom', 50), ('base', 'adresse', 'ligne1', 38),
            ('base', 'adresse', 'codepostal', 10), ('base', 'adresse', 'ville', 38),
            ('base', 'adresse', 'pays', 3), ('ihm', 'adresse_site', 'nom', 50),
            ('ihm', 'adresse_site', 'ligne1', 38), ('base', 'site', 'nom', 50)
        ) AS c(schema, tab, col, largeur)
    LOOP
        SELECT c.data_type, c.character_maximum_length AS longueur, t.table_type
          INTO trouve
          FROM information_schema.columns c
          JOIN information_schema.tables t
            ON t.table_schema = c.table_schema AND t.table_name = c.table_name
         WHERE c.table_schema = cas.schema AND c.table_name = cas.tab AND c.column_name = cas.col;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Colonne %.%.% absente', cas.schema, cas.tab, cas.col;
        END IF;
        IF trouve.table_type <> 'BASE TABLE' OR trouve.data_type <> 'character varying'
           OR trouve.longueur IS DISTINCT FROM cas.largeur THEN
            RAISE EXCEPTION 'Colonne %.%.% : % % (%) au lieu de character varying(%)',
                cas.schema, cas.tab, cas.col, trouve.data_type, trouve.longueur, trouve.table_type, cas.largeur;
        END IF;
    END LOOP;
END;
$$;

-- Texts stored whole (no program measures them), and texts that are
-- never NULL, so that lookups comparing with '=' find them.
DO $$
DECLARE
    cas record;
    trouve record;
BEGIN
    FOR cas IN
        SELECT * FROM (VALUES
            ('public', 'trace', 'reference', 'text', false), ('public', 'trace', 'lot', 'text', false),
            ('public', 'tracereport', 'reference', 'text', false), ('public', 'tracereport', 'lot', 'text', false),
            ('exp', 'um', 'marchandise', 'character varying', true),
            ('exp', 'um', 'operateur', 'character varying', true),
            ('exp', 'um', 'codebarres', 'character varying', true)
        ) AS c(schema, tab, col, type, videnonnul)
    LOOP
        SELECT c.data_type, c.is_nullable, c.column_default INTO trouve
          FROM information_schema.columns c
         WHERE c.table_schema = cas.schema AND c.table_name = cas.tab AND c.column_name = cas.col;
        IF NOT FOUND OR trouve.data_type <> cas.type THEN
            RAISE EXCEPTION 'Colonne %.%.% : % au lieu de %', cas.schema, cas.tab, cas.col, trouve.data_type, cas.type;
        END IF;
        IF cas.videnonnul AND (trouve.is_nullable <> 'NO' OR trouve.column_default NOT LIKE '''''::%') THEN
            RAISE EXCEPTION 'Colonne %.%.% : NOT NULL DEFAULT '''' attendu (% %)',
                cas.schema, cas.tab, cas.col, trouve.is_nullable, trouve.column_default;
        END IF;
    END LOOP;
END;
$$;

-- The identity of an imported file: the system's unsigned 64-bit device
-- and inode numbers whole (18446744073709551615 fits), the birth time in
-- nanoseconds, the inode's 32-bit generation; each null where the system
-- gives none.
DO $$
DECLARE
    cas record;
    trouve record;
BEGIN
    FOR cas IN
        SELECT * FROM (VALUES ('appareil', 'numeric', 20), ('inode', 'numeric', 20), ('naissance', 'bigint', 64),
                          ('generation', 'bigint', 64))
            AS c(col, type, chiffres)
    LOOP
        SELECT c.data_type, c.numeric_precision, coalesce(c.numeric_scale, 0) AS echelle, c.is_nullable INTO trouve
          FROM information_schema.columns c
         WHERE c.table_schema = 'public' AND c.table_name = 'fichierimporte' AND c.column_name = cas.col;
        IF NOT FOUND OR trouve.data_type <> cas.type OR trouve.numeric_precision <> cas.chiffres
           OR trouve.echelle <> 0 OR trouve.is_nullable <> 'YES' THEN
            RAISE EXCEPTION 'Colonne fichierimporte.% : % (%, %, %) au lieu de % (%) sans NOT NULL', cas.col,
                trouve.data_type, trouve.numeric_precision, trouve.echelle, trouve.is_nullable, cas.type, cas.chiffres;
        END IF;
    END LOOP;
END;
$$;

-- No table column is a varchar without a length (it would measure as 0
-- and be cut to nothing), and no table of public or facture declares the
-- default width 32 (the password digest, 32 hexadecimal digits, is not
-- measured).
DO $$
DECLARE
    fautive text;
BEGIN
    SELECT string_agg(c.table_schema || '.' || c.table_name || '.' || c.column_name, ', ')
      INTO fautive
      FROM information_schema.columns c
      JOIN information_schema.tables t
        ON t.table_schema = c.table_schema AND t.table_name = c.table_name
     WHERE t.table_type = 'BASE TABLE'
       AND c.table_schema NOT IN ('pg_catalog', 'information_schema')
       AND c.data_type = 'character varying'
       AND c.character_maximum_length IS NULL;
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Colonnes varchar sans longueur : %', fautive;
    END IF;
    SELECT string_agg(c.table_schema || '.' || c.table_name || '.' || c.column_name, ', ')
      INTO fautive
      FROM information_schema.columns c
      JOIN information_schema.tables t
        ON t.table_schema = c.table_schema AND t.table_name = c.table_name
     WHERE t.table_type = 'BASE TABLE'
       AND c.table_schema IN ('public', 'facture')
       AND c.data_type IN ('character varying', 'character')
       AND c.character_maximum_length = 32
       AND (c.table_schema, c.table_name, c.column_name) <> ('public', 'expediteur', 'motdepasse');
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Colonnes de largeur 32 (indiscernable de la largeur par défaut) : %', fautive;
    END IF;
    SELECT string_agg(c.table_schema || '.' || c.table_name || '.' || c.column_name, ', ')
      INTO fautive
      FROM information_schema.columns c
     WHERE c.table_schema NOT IN ('pg_catalog', 'information_schema')
       AND c.data_type IN ('character', 'money');
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Colonnes char(n) ou money interdites : %', fautive;
    END IF;
END;
$$;

-- Columns that must not exist: the programs name these columns without a
-- table in queries that join these tables, so a second column of the same
-- name would make them ambiguous.
DO $$
DECLARE
    fautive text;
BEGIN
    SELECT string_agg(c.table_name || '.' || c.column_name, ', ')
      INTO fautive
      FROM information_schema.columns c
      JOIN (VALUES ('lv', 'reference'), ('lv', 'nomcomplet'), ('lv', 'type'), ('lv', 'rapportconsignation'),
                   ('lv', 'nom'), ('expediteur', 'numero'), ('expediteur', 'datecloture'),
                   ('conteneur', 'numerolot'), ('conteneur', 'datecloture'), ('conteneur', 'idexpediteur'),
                   ('fluxstatique', 'idflux'), ('fluxstatique', 'nom'), ('trace', 'numerolot'),
                   ('acteurstatique', 'numerolot'), ('adressestatique', 'numerolot')) AS x(tab, col)
        ON x.tab = c.table_name AND x.col = c.column_name
     WHERE c.table_schema = 'public';
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Colonnes qui rendraient des requêtes ambiguës : %', fautive;
    END IF;
END;
$$;

-- Enumeration labels, in order.
DO $$
DECLARE
    cas record;
    labels text[];
BEGIN
    FOR cas IN
        SELECT * FROM (VALUES
            ('public.impression', ARRAY['Locale', 'Dépôt']),
            ('public.clotureauto', ARRAY['NA', '12H00', '14H00', '16H00', '18H00']),
            ('facture.typefacturation', ARRAY['Aucune', 'Hebdomadaire', 'Mensuelle']),
            ('tournee.type', ARRAY['Livraison', 'Enlèvement']),
            ('delaislivraison.delaislivraison', ARRAY['J+1', 'J+2', 'J+3', 'J+5'])
        ) AS c(nom, attendus)
    LOOP
        SELECT array_agg(e.enumlabel::text ORDER BY e.enumsortorder) INTO labels
          FROM pg_enum e WHERE e.enumtypid = cas.nom::regtype;
        IF labels IS DISTINCT FROM cas.attendus THEN
            RAISE EXCEPTION 'Énumération % : % au lieu de %', cas.nom, labels, cas.attendus;
        END IF;
    END LOOP;
    IF (SELECT array_agg(x::text) FROM unnest(enum_range(NULL::clotureauto)) x) <> ARRAY['NA', '12H00', '14H00', '16H00', '18H00'] THEN
        RAISE EXCEPTION 'enum_range(NULL::clotureauto) inattendu';
    END IF;
END;
$$;

-- Unique keys behind every ON CONFLICT target and find-or-insert.
DO $$
DECLARE
    cas record;
BEGIN
    FOR cas IN
        SELECT * FROM (VALUES
            ('public.adressestatique', ARRAY['reference', 'nom', 'ligne1', 'ligne2', 'ligne3', 'ligne4',
                                              'codepostal', 'ville', 'pays', 'tag', 'telephone', 'libelle'], false),
            ('public.contactprevenirencours', ARRAY['contact'], false),
            ('public.contactprevenirencoursexpediteur', ARRAY['idexpediteur', 'idcontactprevenirencours'], false),
            ('public.contactrapportnonconformite', ARRAY['idexpediteur', 'mail'], false),
            ('facture.expediteur', ARRAY['idtiers'], false),
            ('valo.expediteur', ARRAY['idtiers'], false),
            ('public.tourneestatique', ARRAY['nom', 'type'], false),
            ('tournee.zone', ARRAY['pays', 'departement', 'codepostal', 'ville', 'rue', 'numero'], false),
            ('public.commande', ARRAY['idlv', 'reference'], false),
            ('public.optionlv', ARRAY['idlv', 'idoption'], false),
            ('public.fluxstatique', ARRAY['libelle', 'impression'], false),
            ('public.option', ARRAY['code'], false),
            ('public.acteurstatique', ARRAY['nom'], false),
            ('public.lotcloture', ARRAY['numerolot'], false),
            ('exp.transporteur', ARRAY['nom', 'siren', 'siret', 'numerocontrat', 'idadresse'], false),
            ('traceur.traceur', ARRAY['utilisateur', 'typeposte', 'nomposte', 'systeme', 'adresse',
                                      'produit', 'version'], true),
            ('public.consigneexpediteurdestinataire', ARRAY['idexpediteur', 'idadresse'], true)
        ) AS c(tab, colonnes, nullsegaux)
    LOOP
        IF NOT EXISTS (
            SELECT 1
              FROM pg_index i
             WHERE i.indrelid = cas.tab::regclass
               AND i.indisunique
               AND i.indpred IS NULL
               AND i.indexprs IS NULL
               AND (NOT cas.nullsegaux OR i.indnullsnotdistinct)
               AND (SELECT array_agg(a.attname::text ORDER BY a.attname)
                      FROM pg_attribute a
                     WHERE a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey))
                   = (SELECT array_agg(x ORDER BY x) FROM unnest(cas.colonnes) x)
               AND i.indnatts = cardinality(cas.colonnes)) THEN
            RAISE EXCEPTION 'Clé unique absente sur % (%)%', cas.tab, cas.colonnes,
                CASE WHEN cas.nullsegaux THEN ' NULLS NOT DISTINCT' ELSE '' END;
        END IF;
    END LOOP;
END;
$$;

-- The valuation triggers are deferrable constraint triggers under the
-- names that the note creation script defers.
DO $$
DECLARE
    cas record;
BEGIN
    FOR cas IN
        SELECT * FROM (VALUES
            ('trig_after_insert_lv_03_00_valorise', 'public.lv'),
            ('trig_insert_or_delete_valorise_conteneur', 'public.conteneur')
        ) AS c(nom, tab)
    LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_trigger t
                        WHERE t.tgname = cas.nom AND t.tgrelid = cas.tab::regclass
                          AND t.tgconstraint <> 0 AND t.tgdeferrable AND NOT t.tginitdeferred) THEN
            RAISE EXCEPTION 'Déclencheur % : absent ou non différable', cas.nom;
        END IF;
    END LOOP;
    SET CONSTRAINTS trig_after_insert_lv_03_00_valorise DEFERRED;
    SET CONSTRAINTS trig_insert_or_delete_valorise_conteneur DEFERRED;
    SET CONSTRAINTS ALL IMMEDIATE;
END;
$$;

-- The four event views have the same columns, in the same order and of
-- the same types.
DO $$
DECLARE
    attendu constant text[] := ARRAY['id', 'lv_id', 'idconteneur', 'conteneur_numero', 'date', 'datesaisie',
                                     'situation', 'justification', 'type', 'note', 'reference', 'lot',
                                     'latitude', 'longitude', 'idacteur', 'acteur', 'idtraceur'];
    vue text;
    noms text[];
    types text[];
    typesreference text[];
BEGIN
    FOREACH vue IN ARRAY ARRAY['vuetrace', 'vuetracecreation', 'vuetraceimpression', 'vuetracecloture'] LOOP
        SELECT array_agg(a.attname::text ORDER BY a.attnum),
               array_agg(format_type(a.atttypid, a.atttypmod) ORDER BY a.attnum)
          INTO noms, types
          FROM pg_attribute a
         WHERE a.attrelid = ('public.' || vue)::regclass AND a.attnum > 0 AND NOT a.attisdropped;
        IF noms IS DISTINCT FROM attendu THEN
            RAISE EXCEPTION 'Colonnes de % : %', vue, noms;
        END IF;
        IF typesreference IS NULL THEN
            typesreference := types;
        ELSIF types IS DISTINCT FROM typesreference THEN
            RAISE EXCEPTION 'Types des colonnes de % : % au lieu de %', vue, types, typesreference;
        END IF;
    END LOOP;
END;
$$;

-- Views offer every column that the programs read from them, under each
-- name used.
DO $$
DECLARE
    cas record;
    absentes text;
BEGIN
    FOR cas IN
        SELECT * FROM (VALUES
            ('public.vueexpediteur', 'id reference telfixe telport fax mail idtiers login nomcomplet referenceinovert idadressedefaut limitecolis estutilisable numerocontrat estcontrolable lvplanifiable utiliseenlevement impressionetiqenlevement clotureautoenlevement soustraitable rapportconsignation tagadresse clotureauto1 clotureauto2 type impressionenlevement depotimpression famille compterattachement classe libelle ligne1 ligne2 ligne3 ligne4 codepostal ville pays contactsrapportnonconformite contactsrapportarrivage contactprevenirencours typefacturation codeclient raisonsociale facturation_ligne1 facturation_ligne2 facturation_ligne3 facturation_ligne4 facturation_codepostal facturation_ville facturation_pays tarifable'),
            ('public.vueadresse', 'id idtiers libelle nom ligne1 ligne2 ligne3 ligne4 codepostal ville pays tag defaut reference telephone nomcomplet'),
            ('public.vuecarnet', 'id idexpediteur type reference nomcomplet telfixe telport fax mail civilite nom prenom statut raisonsociale siren idadresse libelle ligne1 ligne2 ligne3 ligne4 codepostal ville pays tag'),
            ('public.vuecontactprevenirencours', 'idexpediteur idcontactprevenirencours contactprevenirencours_contact'),
            ('public.vuemessage', 'id idexpediteur emetteur type corps debut fin'),
            ('public.vuelv', 'id numero numerolot idexpediteur idadresseexpedition idadressedestination idflux idtourneelivraison idtourneeenlevement idtournee idsoustraitance portdu valeurdeclaree contreremboursement contreremboursementdeclare contreremboursementcorrige instructions message datecreation dateclotureprevue datecloture dateimpression datemodification createur tag regime url naturechargement instructionsservice referencecommande referenceinovert conditionscontrat statutvalo ges flux impression tournee tournee_nom tourneelivraison_nom tourneeenlevement_nom expediteur_reference expediteur_nom expediteur_ligne1 expediteur_ligne2 expediteur_ligne3 expediteur_ligne4 expediteur_codepostal expediteur_ville expediteur_pays expediteur_tag expediteur_telephone expediteur_libelle destinataire_reference destinataire_nom destinataire_ligne1 destinataire_ligne2 destinataire_ligne3 destinataire_ligne4 destinataire_codepostal destinataire_ville destinataire_pays destinataire_tag destinataire_telephone destinataire_libelle nbcolis poidstotal poidstotaldeclare poidstotalconstate marchandises options statutsuivi dernieretrace_acteur dernieretrace_justification etatlitige conditionscontrat_code conditionscontrat_libelle'),
            ('public.vueconteneur', 'id idlv numero poidsdeclare poidsconstate marchandise operateur tag dateimpression lv_numero lv_numerolot lv_datecloture lv_dateclotureprevue lv_valeurdeclaree lv_contreremboursement lv_portdu lv_instructions lv_message idexpediteur flux expediteur_nom expediteur_codepostal destinataire_nom destinataire_codepostal destinataire_ville destinataire_pays dernieretrace poidsdeclareenkg poidsconstateenkg'),
            ('public.vueflux', 'id idexpediteur idtiers libelle impression'),
            ('public.vuedemandesuppressionlv', 'idlv motif datedemande numero poidstotal nbcolis datecloture expediteur_nom destinataire_nom idexpediteur'),
            ('public.vueetapelitige', 'id idlv observation dateobservation rapporteur datecreation reference'),
            ('public.vueconsignation', 'numero datecloture idexpediteur nomcomplet type rapportconsignation nblv nbcolis poidstotal'),
            ('public.vuesoustraitance', 'id numero type idemetteur emetteur_nom1 idrecepteur recepteur_nom1 tournee datedepart dateimpression dateenvoi nblv'),
            ('public.vuelvsoustraitance', 'id idsoustraitance numero destinataire_nom poidstotal nbcolis'),
            ('public.vueconsignelivraison', 'id idconsigneexpediteurdestinataire idconsignelivraison idexpediteur idadresse autorisationdepose cle numero description destinataire_nom destinataire_ville destinataire_codepostal'),
            ('public.vuetracereport', 'id date datesaisie situation justification note reference lot nbanomalies idacteur idlv idtraceur acteur numero poidstotal statutsuivi'),
            ('tournee.vuezonetournee', 'tournee_id tournee_nom tournee_groupe tournee_type zone_id plagecloture pays departement codepostal ville rue numero'),
            ('facture.vuefacture', 'id numero etat idexpediteur debiteurnomcomplet datecreation dateemission montantht montantttc'),
            ('facture.vuelignefacture', 'id lv_id facture_id facture_numero reference libelle quantite valeur puht montantht montantttc totalht totalttc debiteurlignevoie debiteurlignesup debiteurcodepostal debiteurville creancierlignevoie creancierlignesup creanciercodepostal creancierville'),
            ('valo.vuetarif', 'id reference libelle valeur idexpediteur expediteur'),
            ('delaislivraison.lvdelai', 'id numero flux nbcolis poidstotal datecloture etatdelaislivraison'),
            ('exp.vueot', 'id numero idconsignation consignation_id consignation_datecloture tournee_id tournee_nom transporteur_nom transporteur_siret destinataire_nom destinataire_codepostal destinataire_ville expediteur_nom expediteur_codepostal expediteur_ville referencedestinataire reference_libelles marchandises um_nb poids statutsuivi valeurdeclaree contreremboursement message instructions dateimpression'),
            ('exp.vueum', 'id idot numero poids marchandise operateur codebarres dateimpression consignation_id consignation_datecloture transporteur_nom transporteur_siret tournee_id tournee_nom ot_numero ot_valeurdeclaree ot_contreremboursement ot_portdu ot_instructions ot_message referencedestinataire destinataire_nom destinataire_ligne1 destinataire_ligne2 destinataire_ligne3 destinataire_codepostal destinataire_ville destinataire_pays destinataire_tag destinataire_contact_nom destinataire_contact_telephone destinataire_contact_email expediteur_nom expediteur_ligne1 expediteur_ligne2 expediteur_ligne3 expediteur_codepostal expediteur_ville expediteur_pays expediteur_tag expediteur_contact_nom expediteur_contact_telephone expediteur_contact_email'),
            ('exp.vueconsignation', 'id numero reference datecreation datecloture idtournee tournee_nom transporteur_nom ot_nb'),
            ('exp.vuetournee', 'id nom idtransporteur transporteur_nom transporteur_siret'),
            ('ihm.vuetournee', 'id nom idtransporteur transporteur_nom transporteur_siret'),
            ('ihm.vueclient', 'id reference nom idsiteclientdefaut adresse_nom adresse_ligne1 adresse_ligne2 adresse_ligne3 adresse_codepostal adresse_ville adresse_pays adresse_tag adresse_contact_nom adresse_contact_telephone adresse_contact_email'),
            ('ihm.vuesite_client', 'id nom idclient idadresse idtourneedefaut defaut adresse_nom adresse_ligne1 adresse_ligne2 adresse_ligne3 adresse_codepostal adresse_ville adresse_pays adresse_tag contact_nom contact_telephone contact_email'),
            ('ihm.vuesite_expediteur', 'id nom idadresse adresse_nom adresse_ligne1 adresse_ligne2 adresse_ligne3 adresse_codepostal adresse_ville adresse_pays adresse_tag adresse_contact_nom adresse_contact_telephone contact_nom contact_telephone contact_email'),
            ('ihm.vuetransporteur', 'id nom siren siret numerocontrat adresse_nom adresse_ligne1 adresse_ligne2 adresse_ligne3 adresse_codepostal adresse_ville adresse_pays adresse_tag adresse_contact_nom adresse_contact_telephone adresse_contact_email'),
            ('base.tournee', 'id nom'),
            ('base.conteneur', 'idot numero')
        ) AS c(vue, colonnes)
    LOOP
        SELECT string_agg(x, ' ') INTO absentes
          FROM regexp_split_to_table(cas.colonnes, ' ') AS x
         WHERE NOT EXISTS (SELECT 1 FROM pg_attribute a
                            WHERE a.attrelid = cas.vue::regclass AND a.attname = x
                              AND a.attnum > 0 AND NOT a.attisdropped);
        IF absentes IS NOT NULL THEN
            RAISE EXCEPTION 'Vue % : colonnes absentes : %', cas.vue, absentes;
        END IF;
    END LOOP;
END;
$$;

-- A table name found in several explored schemas other than public is
-- looked up under its bare name: its text columns have the same widths in
-- each of them.
DO $$
DECLARE
    fautive text;
BEGIN
    SELECT string_agg(DISTINCT c.table_name || '.' || c.column_name, ', ')
      INTO fautive
      FROM information_schema.columns c
      JOIN information_schema.tables t
        ON t.table_schema = c.table_schema AND t.table_name = c.table_name
      JOIN information_schema.columns d
        ON d.table_name = c.table_name AND d.column_name = c.column_name AND d.table_schema <> c.table_schema
      JOIN information_schema.tables u
        ON u.table_schema = d.table_schema AND u.table_name = d.table_name
     WHERE t.table_type = 'BASE TABLE' AND u.table_type = 'BASE TABLE'
       AND c.table_schema IN ('facture', 'valo', 'exp', 'ihm', 'base')
       AND d.table_schema IN ('facture', 'valo', 'exp', 'ihm', 'base')
       AND NOT EXISTS (SELECT 1 FROM information_schema.tables p
                        WHERE p.table_schema = 'public' AND p.table_name = c.table_name AND p.table_type = 'BASE TABLE')
       AND c.data_type = 'character varying'
       AND (d.data_type <> c.data_type OR d.character_maximum_length IS DISTINCT FROM c.character_maximum_length);
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Largeurs différentes pour un même nom de table hors public : %', fautive;
    END IF;
END;
$$;

-- Columns that the programs read as money or whole numbers are integers
-- (a numeric column would be read as floating and truncated).
DO $$
DECLARE
    cas record;
    trouve text;
BEGIN
    FOR cas IN
        SELECT * FROM (VALUES
            ('public', 'lv', 'valeurdeclaree', 'bigint'), ('public', 'lv', 'contreremboursement', 'bigint'),
            ('public', 'lv', 'contreremboursementdeclare', 'bigint'),
            ('public', 'lv', 'contreremboursementcorrige', 'bigint'),
            ('public', 'vuelv', 'contreremboursement', 'bigint'), ('public', 'vuelv', 'poidstotal', 'bigint'),
            ('public', 'vuelv', 'poidstotaldeclare', 'bigint'), ('public', 'vuelv', 'poidstotalconstate', 'bigint'),
            ('public', 'vuelv', 'nbcolis', 'bigint'), ('public', 'vuelv', 'statutsuivi', 'integer'),
            ('public', 'vuelv', 'etatlitige', 'integer'), ('public', 'vuelv', 'impression', 'USER-DEFINED'),
            ('public', 'vueconteneur', 'lv_contreremboursement', 'bigint'),
            ('public', 'vueconteneur', 'lv_valeurdeclaree', 'bigint'),
            ('public', 'vueconsignation', 'poidstotal', 'bigint'),
            ('public', 'vuetracereport', 'poidstotal', 'bigint'),
            ('facture', 'lignefacture', 'puht', 'bigint'),
            ('facture', 'vuefacture', 'montantht', 'bigint'), ('facture', 'vuefacture', 'montantttc', 'bigint'),
            ('facture', 'vuelignefacture', 'valeur', 'bigint'), ('facture', 'vuelignefacture', 'puht', 'bigint'),
            ('facture', 'vuelignefacture', 'montantht', 'bigint'),
            ('facture', 'vuelignefacture', 'montantttc', 'bigint'),
            ('facture', 'vuelignefacture', 'totalht', 'bigint'), ('facture', 'vuelignefacture', 'totalttc', 'bigint'),
            ('valo', 'tarif', 'valeur', 'bigint'), ('valo', 'vuetarif', 'valeur', 'bigint'),
            ('exp', 'ot', 'valeurdeclaree', 'bigint'), ('exp', 'ot', 'contreremboursement', 'bigint'),
            ('exp', 'vueot', 'poids', 'bigint'), ('exp', 'vueot', 'um_nb', 'bigint'),
            ('exp', 'vueum', 'ot_contreremboursement', 'bigint'),
            ('exp', 'vueconsignation', 'ot_nb', 'bigint')
        ) AS c(schema, tab, col, type)
    LOOP
        SELECT c.data_type INTO trouve
          FROM information_schema.columns c
         WHERE c.table_schema = cas.schema AND c.table_name = cas.tab AND c.column_name = cas.col;
        IF trouve IS DISTINCT FROM cas.type THEN
            RAISE EXCEPTION 'Colonne %.%.% : % au lieu de %', cas.schema, cas.tab, cas.col, trouve, cas.type;
        END IF;
    END LOOP;
END;
$$;

-- Keys are drawn from the sequences named after the tables, as column
-- defaults.
DO $$
DECLARE
    fautive text;
BEGIN
    SELECT string_agg(c.table_name || ' (' || COALESCE(c.column_default, 'sans défaut') || ')', ', ')
      INTO fautive
      FROM information_schema.columns c
      JOIN information_schema.tables t
        ON t.table_schema = c.table_schema AND t.table_name = c.table_name
     WHERE t.table_type = 'BASE TABLE' AND c.table_schema = 'public' AND c.column_name = 'id'
       AND c.column_default IS DISTINCT FROM format('nextval(%L::regclass)', 'cle_' || c.table_name);
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Clés publiques hors séquence cle_<table> : %', fautive;
    END IF;
    SELECT string_agg(c.table_schema || '.' || c.table_name, ', ')
      INTO fautive
      FROM information_schema.columns c
      JOIN information_schema.tables t
        ON t.table_schema = c.table_schema AND t.table_name = c.table_name
     WHERE t.table_type = 'BASE TABLE' AND c.column_name = 'id'
       AND c.table_schema IN ('facture', 'valo', 'tournee', 'traceur', 'exp', 'base')
       AND c.column_default IS DISTINCT FROM
           format('nextval(%L::regclass)', c.table_schema || '.' || c.table_name || '_id_seq');
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Clés hors séquence <schéma>.<table>_id_seq : %', fautive;
    END IF;
    IF (SELECT c.column_default FROM information_schema.columns c
         WHERE c.table_schema = 'ihm' AND c.table_name = 'adresse_site' AND c.column_name = 'id')
       IS DISTINCT FROM 'nextval(''base.adresse_id_seq''::regclass)' THEN
        RAISE EXCEPTION 'ihm.adresse_site.id ne tire pas base.adresse_id_seq';
    END IF;
    IF (SELECT c.column_default FROM information_schema.columns c
         WHERE c.table_schema = 'ihm' AND c.table_name = 'site_client' AND c.column_name = 'id')
       IS DISTINCT FROM 'nextval(''base.site_id_seq''::regclass)' THEN
        RAISE EXCEPTION 'ihm.site_client.id ne tire pas base.site_id_seq';
    END IF;
END;
$$;

-- Case folding and accent removal behave as the programs expect.
DO $$
BEGIN
    IF lower('É') <> 'é' OR lower('ÉCOLE') <> 'école' THEN
        RAISE EXCEPTION 'LOWER ne replie pas les majuscules accentuées : locale inadaptée';
    END IF;
    IF unaccent('é') <> 'e' OR unaccent('Événement à Noël') <> 'Evenement a Noel' THEN
        RAISE EXCEPTION 'unaccent inopérant';
    END IF;
END;
$$;

-- The seeded login, through both forms of the login check.
DO $$
DECLARE
    bonne text := md5((SELECT sel FROM verifie_parametres) || 'demo');
    attendu integer;
    lignes integer;
BEGIN
    SELECT e.idtiers INTO attendu FROM expediteur e WHERE e.login = 'demo';
    IF attendu IS NULL THEN
        RAISE EXCEPTION 'Expéditeur de démonstration absent';
    END IF;
    IF (SELECT e.motdepasse FROM expediteur e WHERE e.login = 'demo') IS DISTINCT FROM bonne THEN
        RAISE EXCEPTION 'Empreinte du compte demo différente de md5(sel || ''demo'')';
    END IF;
    IF idexpediteur('demo', bonne) IS DISTINCT FROM attendu THEN
        RAISE EXCEPTION 'idexpediteur(login, empreinte) ne reconnaît pas le compte demo';
    END IF;
    IF idexpediteur('demo', md5('demo')) IS NOT NULL OR idexpediteur('inconnu', bonne) IS NOT NULL THEN
        RAISE EXCEPTION 'idexpediteur(login, empreinte) accepte un mauvais mot de passe';
    END IF;
    SELECT count(*) INTO lignes FROM idexpediteur('demo', bonne, 'chargeur : 3.0.0 bavrin : 3.0.0 Pintral : 3.0.0');
    IF lignes <> 1 THEN
        RAISE EXCEPTION 'idexpediteur(login, empreinte, versions) : % ligne(s) pour le compte demo', lignes;
    END IF;
    IF (SELECT j.versions FROM journalconnexion j WHERE j.idexpediteur = attendu ORDER BY j.id DESC LIMIT 1)
       IS DISTINCT FROM 'chargeur : 3.0.0 bavrin : 3.0.0 Pintral : 3.0.0' THEN
        RAISE EXCEPTION 'La connexion n''est pas journalisée';
    END IF;
    SELECT count(*) INTO lignes FROM idexpediteur('demo', md5('x'), 'v');
    IF lignes <> 0 THEN
        RAISE EXCEPTION 'idexpediteur(login, empreinte, versions) : % ligne(s) pour un mauvais mot de passe', lignes;
    END IF;
    UPDATE expediteur SET estutilisable = false WHERE idtiers = attendu;
    IF idexpediteur('demo', bonne) IS NOT NULL THEN
        RAISE EXCEPTION 'Un compte inutilisable est accepté';
    END IF;
    UPDATE expediteur SET estutilisable = true WHERE idtiers = attendu;
    IF EXISTS (SELECT 1 FROM information_schema.columns c
                WHERE c.table_name LIKE 'vue%' AND c.column_name = 'motdepasse') THEN
        RAISE EXCEPTION 'Une vue expose l''empreinte du mot de passe';
    END IF;
END;
$$;

-- Numbering: nothing drawn yet in this session, then the number drawn is
-- the one given back, in the form series + site code + 7 base-36 digits.
DO $$
DECLARE
    numero text;
BEGIN
    IF currentnumero('J') IS NOT NULL OR currentnumero('X') IS NOT NULL THEN
        RAISE EXCEPTION 'currentnumero donne un numéro avant tout tirage';
    END IF;
    numero := nextnumero('J');
    IF numero !~ '^J01[0-9A-Z]{7}$' THEN
        RAISE EXCEPTION 'nextnumero(''J'') au format inattendu : %', numero;
    END IF;
    IF currentnumero('J') IS DISTINCT FROM numero THEN
        RAISE EXCEPTION 'currentnumero(''J'') = % au lieu de %', currentnumero('J'), numero;
    END IF;
    IF nextnumero('J') = numero THEN
        RAISE EXCEPTION 'nextnumero(''J'') rend deux fois le même numéro';
    END IF;
    IF base36(0) <> '0' OR base36(35) <> 'Z' OR base36(36) <> '10' OR base36(1295) <> 'ZZ' THEN
        RAISE EXCEPTION 'base36 incorrecte';
    END IF;
    BEGIN
        PERFORM nextnumero('X');
        RAISE EXCEPTION 'nextnumero(''X'') aurait dû échouer';
    EXCEPTION WHEN raise_exception THEN
        IF SQLERRM <> 'Série de numérotation inconnue : X' THEN
            RAISE;
        END IF;
    END;
END;
$$;

-- Inherited multi-carrier tables share the ids of their parents.
DO $$
DECLARE
    nouvelleadresse integer;
    nouveausite integer;
BEGIN
    INSERT INTO ihm.adresse_site (nom, ligne1, codepostal, ville, pays) VALUES ('VERIF', 'L1', '75001', 'PARIS', 'fr');
    nouvelleadresse := currval('base.adresse_id_seq');
    IF NOT EXISTS (SELECT 1 FROM base.adresse a WHERE a.id = nouvelleadresse AND a.nom = 'VERIF') THEN
        RAISE EXCEPTION 'La ligne de ihm.adresse_site n''est pas visible dans base.adresse';
    END IF;
    INSERT INTO ihm.site_client (nom, idadresse, idclient)
    VALUES ('VERIF', nouvelleadresse, (SELECT min(c.id) FROM ihm.client c));
    nouveausite := currval('base.site_id_seq');
    IF NOT EXISTS (SELECT 1 FROM base.site s WHERE s.id = nouveausite AND s.idadresse = nouvelleadresse) THEN
        RAISE EXCEPTION 'La ligne de ihm.site_client n''est pas visible dans base.site';
    END IF;
    UPDATE base.adresse SET ville = 'LYON' WHERE id = nouvelleadresse;
    IF (SELECT a.ville FROM ihm.adresse_site a WHERE a.id = nouvelleadresse) <> 'LYON' THEN
        RAISE EXCEPTION 'UPDATE sur base.adresse n''atteint pas ihm.adresse_site';
    END IF;
    DELETE FROM base.site WHERE id = nouveausite;
    IF EXISTS (SELECT 1 FROM ihm.site_client s WHERE s.id = nouveausite) THEN
        RAISE EXCEPTION 'DELETE sur base.site n''atteint pas ihm.site_client';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM base.adresse a WHERE a.id = nouvelleadresse) THEN
        RAISE EXCEPTION 'L''adresse d''un site supprimé doit rester';
    END IF;
END;
$$;

-- Every routine of the schema fixes its search path, none runs dynamic
-- SQL, and all run with the caller's rights (extension routines and the
-- constructors that PostgreSQL makes for range types are not ours).
DO $$
DECLARE
    fautive text;
BEGIN
    SELECT string_agg(p.oid::regprocedure::text, ', ')
      INTO fautive
      FROM pg_proc p
      JOIN pg_namespace n ON n.oid = p.pronamespace
     WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg_toast%'
       AND NOT EXISTS (SELECT 1 FROM pg_depend d
                        WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype IN ('e', 'i'))
       AND NOT EXISTS (SELECT 1 FROM unnest(p.proconfig) cfg WHERE cfg LIKE 'search_path=%');
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Routines sans search_path : %', fautive;
    END IF;
    SELECT string_agg(p.oid::regprocedure::text, ', ')
      INTO fautive
      FROM pg_proc p
      JOIN pg_namespace n ON n.oid = p.pronamespace
     WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')
       AND NOT EXISTS (SELECT 1 FROM pg_depend d
                        WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype IN ('e', 'i'))
       AND (p.prosecdef OR p.prosrc ~* '\mexecute\M');
    IF fautive IS NOT NULL THEN
        RAISE EXCEPTION 'Routines en SECURITY DEFINER ou avec EXECUTE : %', fautive;
    END IF;
END;
$$;

-- A note created without planned closing date is due at once; deleting
-- parties and notes cascades to their dependent rows and keeps history.
DO $$
DECLARE
    idexp integer := (SELECT e.idtiers FROM expediteur e WHERE e.login = 'demo');
    adr integer;
    fl integer;
    note integer;
    colis integer;
    carnet integer[];
    autre integer;
    entreeautre integer;
BEGIN
    INSERT INTO adressestatique (nom, ligne1, codepostal, ville, pays) VALUES ('VERIF', 'L1', '69007', 'LYON', 'fr');
    adr := currval('cle_adressestatique');
    INSERT INTO fluxstatique (libelle, impression) VALUES ('Messagerie', 'Dépôt');
    fl := currval('cle_fluxstatique');
    INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux)
    VALUES (idexp, adr, adr, fl);
    note := currval('cle_lv');
    IF (SELECT l.dateclotureprevue > now() FROM lv l WHERE l.id = note) THEN
        RAISE EXCEPTION 'Une lettre de voiture sans date prévue n''est pas échue';
    END IF;
    IF (SELECT l.numero FROM lv l WHERE l.id = note) !~ '^L01' THEN
        RAISE EXCEPTION 'Numéro de lettre de voiture inattendu';
    END IF;
    INSERT INTO conteneur (idlv, poidsdeclare, marchandise) VALUES (note, 1500, 'Textile');
    colis := currval('cle_conteneur');
    INSERT INTO commande (idlv, reference) VALUES (note, 'CMD-1');
    INSERT INTO optionlv (idlv, idoption) VALUES (note, idoption('LSA'));
    INSERT INTO demandesuppressionlv (idlv, motif) VALUES (note, 'Erreur de saisie');
    INSERT INTO etapelitige (idlv, observation) VALUES (note, 'Colis abîmé');
    INSERT INTO valo.lvexclue (idlv) VALUES (note);
    INSERT INTO trace (date, situation, justification, idconteneur) VALUES (now(), 'LIV', 'CFM', colis);
    INSERT INTO tracereport (date, situation, justification, idlv) VALUES (now(), 'LIV', 'CFM', note);
    CALL facture.insere_lignefacture(note, 'R1', 'Ligne', 1, 100);
    IF (SELECT v.statutsuivi FROM vuelv v WHERE v.id = note) <> 3
       OR (SELECT v.options FROM vuelv v WHERE v.id = note) <> 'LSA#1#'
       OR (SELECT v.etatlitige FROM vuelv v WHERE v.id = note) <> 1
       OR (SELECT v.statutvalo FROM vuelv v WHERE v.id = note) <> 2 THEN
        RAISE EXCEPTION 'vuelv : état de suivi, options, litige ou valorisation inattendus';
    END IF;
    DELETE FROM lv WHERE id = note;
    IF EXISTS (SELECT 1 FROM conteneur WHERE idlv = note)
       OR EXISTS (SELECT 1 FROM commande WHERE idlv = note)
       OR EXISTS (SELECT 1 FROM optionlv WHERE idlv = note)
       OR EXISTS (SELECT 1 FROM demandesuppressionlv WHERE idlv = note)
       OR EXISTS (SELECT 1 FROM etapelitige WHERE idlv = note)
       OR EXISTS (SELECT 1 FROM valo.lvexclue WHERE idlv = note) THEN
        RAISE EXCEPTION 'La suppression d''une lettre de voiture laisse des lignes orphelines';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM trace WHERE situation = 'LIV' AND idconteneur IS NULL)
       OR NOT EXISTS (SELECT 1 FROM tracereport WHERE situation = 'LIV' AND idlv IS NULL)
       OR NOT EXISTS (SELECT 1 FROM facture.lignefacture WHERE reference = 'R1' AND idlv IS NULL) THEN
        RAISE EXCEPTION 'La suppression d''une lettre de voiture efface l''historique';
    END IF;

    -- A sender with notes cannot be deleted; without notes, everything of
    -- its account goes with it.
    INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux) VALUES (idexp, adr, adr, fl);
    BEGIN
        DELETE FROM tiers WHERE id = idexp;
        RAISE EXCEPTION 'Un expéditeur ayant des lettres de voiture a été supprimé';
    EXCEPTION WHEN foreign_key_violation THEN
        NULL;
    END;
    DELETE FROM lv WHERE idexpediteur = idexp;
    SELECT array_agg(c.idtiers) INTO carnet FROM contact c WHERE c.idexpediteur = idexp;
    -- Another sender, with a book entry of its own, whose party the first
    -- sender's book also names.
    INSERT INTO tiers (reference) VALUES ('VERIF-B');
    autre := currval('cle_tiers');
    INSERT INTO expediteur (idtiers, login, nomcomplet) VALUES (autre, 'verif_b', 'Autre expéditeur');
    INSERT INTO adresse (idtiers, nom) VALUES (autre, 'AUTRE EXPEDITEUR');
    INSERT INTO tiers (reference) VALUES ('VERIF-B-1');
    entreeautre := currval('cle_tiers');
    INSERT INTO contact (idtiers, idexpediteur) VALUES (entreeautre, autre);
    INSERT INTO particulier (idcontact, nom) VALUES (entreeautre, 'MARTIN');
    INSERT INTO adresse (idtiers, nom) VALUES (entreeautre, 'MARTIN');
    INSERT INTO contact (idtiers, idexpediteur) VALUES (autre, idexp);
    DELETE FROM tiers WHERE id = idexp;
    IF EXISTS (SELECT 1 FROM expediteur WHERE idtiers = idexp)
       OR EXISTS (SELECT 1 FROM adresse WHERE idtiers = idexp)
       OR EXISTS (SELECT 1 FROM flux WHERE idexpediteur = idexp)
       OR EXISTS (SELECT 1 FROM contact WHERE idexpediteur = idexp)
       OR EXISTS (SELECT 1 FROM contactprevenirencoursexpediteur WHERE idexpediteur = idexp)
       OR EXISTS (SELECT 1 FROM contactrapportnonconformite WHERE idexpediteur = idexp)
       OR EXISTS (SELECT 1 FROM message WHERE idexpediteur = idexp)
       OR EXISTS (SELECT 1 FROM marchandise WHERE idexpediteur = idexp)
       OR EXISTS (SELECT 1 FROM facture.expediteur WHERE idtiers = idexp)
       OR EXISTS (SELECT 1 FROM valo.expediteur WHERE idtiers = idexp)
       OR EXISTS (SELECT 1 FROM valo.tarif WHERE idexpediteur = idexp)
       OR EXISTS (SELECT 1 FROM journalconnexion WHERE idexpediteur = idexp) THEN
        RAISE EXCEPTION 'La suppression d''un expéditeur laisse des lignes orphelines';
    END IF;
    -- The sender's address book goes with it.
    IF cardinality(carnet) <> 2
       OR EXISTS (SELECT 1 FROM tiers WHERE id = ANY (carnet))
       OR EXISTS (SELECT 1 FROM particulier WHERE idcontact = ANY (carnet))
       OR EXISTS (SELECT 1 FROM entreprise WHERE idcontact = ANY (carnet))
       OR EXISTS (SELECT 1 FROM adresse WHERE idtiers = ANY (carnet)) THEN
        RAISE EXCEPTION 'La suppression d''un expéditeur laisse son carnet d''adresses';
    END IF;
    -- Nothing of the other sender goes: neither its account, named in the
    -- deleted sender's book, nor its own book.
    IF NOT EXISTS (SELECT 1 FROM expediteur WHERE idtiers = autre)
       OR NOT EXISTS (SELECT 1 FROM adresse WHERE idtiers = autre)
       OR NOT EXISTS (SELECT 1 FROM contact WHERE idtiers = entreeautre AND idexpediteur = autre)
       OR NOT EXISTS (SELECT 1 FROM particulier WHERE idcontact = entreeautre)
       OR NOT EXISTS (SELECT 1 FROM adresse WHERE idtiers = entreeautre) THEN
        RAISE EXCEPTION 'La suppression d''un expéditeur touche un autre expéditeur ou son carnet';
    END IF;
    -- An entry taken out of its book goes with its addresses.
    DELETE FROM contact WHERE idtiers = entreeautre;
    IF EXISTS (SELECT 1 FROM tiers WHERE id = entreeautre) OR EXISTS (SELECT 1 FROM adresse WHERE idtiers = entreeautre) THEN
        RAISE EXCEPTION 'Une entrée retirée du carnet reste';
    END IF;
END;
$$;

ROLLBACK;

\echo 'verifie.sql : schéma conforme'
