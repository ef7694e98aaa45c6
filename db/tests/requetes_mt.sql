-- Statements of the multi-carrier library, as it sends them, run against a
-- freshly copied seeded database in its multi-carrier form (the copy's
-- search path set to base, exp, ihm, public before connecting), so that
-- the bare names adresse, site, tournee and conteneur reach the base
-- objects:
--   psql -d postgres -c "CREATE DATABASE <copy> TEMPLATE zyl_modele"
--   psql -d postgres -c "ALTER DATABASE <copy> SET search_path = base, exp, ihm, public"
--   psql -X -v ON_ERROR_STOP=1 -v sel=<password salt> -d <copy> -f db/tests/requetes_mt.sql
-- Each area runs its statements and checks their effect; the first
-- failing statement or check stops psql with a non-zero exit status.

\set ON_ERROR_STOP on
\set QUIET on
\encoding UTF8
SET client_min_messages = warning;
\o /dev/null

-- Call texts built with format() are run with \gexec, since psql does not
-- substitute variables inside quotes.

-- Fails with the message when the condition is not true.
CREATE FUNCTION pg_temp.verifie(condition boolean, message text) RETURNS void
    LANGUAGE plpgsql SET search_path = pg_temp AS $$
BEGIN
    IF condition IS NOT TRUE THEN
        RAISE EXCEPTION 'Échec : %', message;
    END IF;
END;
$$;

SELECT pg_temp.verifie(current_setting('search_path') = 'base, exp, ihm, public',
                       'la base multi-transporteur doit avoir search_path = base, exp, ihm, public (obtenu : '
                       || current_setting('search_path') || ')');

\echo '== Paramètres et référentiel'
SELECT * FROM parametres;
SELECT pg_temp.verifie(EXISTS (SELECT 1 FROM parametres WHERE cle = 'nom'), 'paramètres lus sans schéma');
SELECT * FROM ihm.vuesite_expediteur \gset siteexp_
SELECT pg_temp.verifie(:'siteexp_adresse_ville' = 'VENISSIEUX' AND :'siteexp_contact_nom' = 'Service expédition',
                       'sites expéditeurs');
SELECT * FROM ihm.vuetransporteur ORDER BY nom;
SELECT * FROM ihm.vuetransporteur WHERE siret = '90000000400012' \gset tr_
SELECT * FROM ihm.vuetournee ORDER BY transporteur_nom, nom;
SELECT * FROM ihm.vuetournee WHERE nom <> 'RETOUR' ORDER BY transporteur_nom, nom;
SELECT * FROM ihm.vuetournee WHERE nom = 'RETOUR' ORDER BY transporteur_nom, nom;
SELECT * FROM ihm.vuetournee WHERE transporteur_siret = '90000000400012' AND nom = 'RAMASSE 1';
SELECT id AS idsiteclient FROM ihm.site_client LIMIT 1 \gset
SELECT * FROM ihm.tournee_defaut_by_site_client(:idsiteclient) \gset defaut_
SELECT pg_temp.verifie(:'defaut_transporteur_nom' || ' - ' || :'defaut_nom' = 'Transports Rapides - RAMASSE 1',
                       'tournée par défaut d''un site client');
SELECT pg_temp.verifie((SELECT count(*) FROM ihm.tournee_defaut_by_site_client(-1)) = 0, 'site sans tournée par défaut');

\echo '== Import d''une unité de manutention : adresses, transporteur, tournée, consignation'
SELECT id FROM exp.adresse WHERE exp.adresse.nom =  'DEMO EXPEDITIONS' AND exp.adresse.ligne1 = '3 RUE DES ENTREPOTS' AND exp.adresse.ligne2 = '' AND exp.adresse.ligne3 = '' AND exp.adresse.codepostal = '69200' AND exp.adresse.ville = 'VENISSIEUX' AND exp.adresse.pays = 'fr' AND exp.adresse.tag = '' AND exp.adresse.contact_nom = 'Service expédition' AND exp.adresse.contact_telephone = '0472000001' AND exp.adresse.contact_email = 'expedition@demo-expeditions.example';
SELECT exp.adresse_de(ARRAY['DEMO EXPEDITIONS', '3 RUE DES ENTREPOTS', '', '', '69200', 'VENISSIEUX', 'fr', '', 'Service expédition', '0472000001', 'expedition@demo-expeditions.example']::text[]) AS idexped \gset
SELECT pg_temp.verifie(:idexped = (SELECT id FROM exp.adresse WHERE exp.adresse.nom =  'DEMO EXPEDITIONS' AND exp.adresse.ligne1 = '3 RUE DES ENTREPOTS' AND exp.adresse.ligne2 = '' AND exp.adresse.ligne3 = '' AND exp.adresse.codepostal = '69200' AND exp.adresse.ville = 'VENISSIEUX' AND exp.adresse.pays = 'fr' AND exp.adresse.tag = '' AND exp.adresse.contact_nom = 'Service expédition' AND exp.adresse.contact_telephone = '0472000001' AND exp.adresse.contact_email = 'expedition@demo-expeditions.example'),
                       'adresse insérée puis trouvée');
SELECT pg_temp.verifie(exp.adresse_de(ARRAY['DEMO EXPEDITIONS', '3 RUE DES ENTREPOTS', '', '', '69200', 'VENISSIEUX', 'fr', '', 'Service expédition', '0472000001', 'expedition@demo-expeditions.example']::text[]) = :idexped
                       AND (SELECT count(*) FROM exp.adresse) = 1, 'adresse insérée une fois');
SELECT id AS iddest FROM exp.adresse WHERE exp.adresse.nom =  'L''ISLE GOURMANDE' AND exp.adresse.ligne1 = '2 PL DU MARCHE' AND exp.adresse.ligne2 = '' AND exp.adresse.ligne3 = '' AND exp.adresse.codepostal = '95290' AND exp.adresse.ville = 'L''ISLE-ADAM' AND exp.adresse.pays = 'fr' AND exp.adresse.tag = '' AND exp.adresse.contact_nom = '' AND exp.adresse.contact_telephone = '' AND exp.adresse.contact_email = '';
SELECT exp.adresse_de(ARRAY['L''ISLE GOURMANDE', '2 PL DU MARCHE', '', '', '95290', 'L''ISLE-ADAM', 'fr', '', '', '', '']::text[]) AS iddest \gset
SELECT exp.adresse_de(ARRAY['TRANSPORTS RAPIDES', '5 RUE DU PORT', '', '', '13002', 'MARSEILLE', 'fr', '', '', '', '']::text[]) AS idadrtr \gset
-- An import file's locks, before its first row, held to its commit: the
-- addresses it names that do not exist yet, then its rounds, each once.
BEGIN;
SELECT exp.verrouille_adresses(ARRAY['L''ISLE GOURMANDE', '2 PL DU MARCHE', '', '', '95290', 'L''ISLE-ADAM', 'fr', '', '', '', '',
                                     'NOUVELLE', '1 RUE', '', '', '13002', 'MARSEILLE', 'fr', '', '', '', '']::text[]);
SELECT pg_temp.verifie((SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()
                         AND classid::integer = hashtext('exp.adresse')
                         AND objid::integer = exp.cle_adresse(ARRAY['NOUVELLE', '1 RUE', '', '', '13002', 'MARSEILLE', 'fr', '', '', '', ''])) = 1
                       AND (SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()
                             AND classid::integer = hashtext('exp.adresse')) = 1,
                       'verrou des seules adresses à créer');
INSERT INTO exp.transporteur(nom, siren, siret, numerocontrat, idadresse)VALUES('Transports Rapides', '900000004', '90000000400012', 'CT-RAP-0001', :idadrtr)ON CONFLICT DO NOTHING;
INSERT INTO exp.transporteur(nom, siren, siret, numerocontrat, idadresse)VALUES('Transports Rapides', '900000004', '90000000400012', 'CT-RAP-0001', :idadrtr)ON CONFLICT DO NOTHING;
SELECT id AS idtransp FROM exp.transporteur WHERE nom = 'Transports Rapides'AND siren = '900000004'AND siret = '90000000400012'AND numerocontrat = 'CT-RAP-0001'AND idadresse = :idadrtr \gset
SELECT pg_temp.verifie((SELECT count(*) FROM exp.transporteur) = 1, 'transporteur inséré une fois');
SELECT id FROM exp.tournee WHERE nom = 'RAMASSE 1' AND idtransporteur = :idtransp;
SELECT exp.verrouille_tournees(:idtransp, ARRAY['RAMASSE 1', 'RAMASSE 2', 'RAMASSE 1']);
SELECT pg_temp.verifie((SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()
                         AND classid::integer = hashtext('exp.tournee')) = 2, 'un verrou par tournée');
COMMIT;
SELECT exp.tournee_de(:idtransp, 'RAMASSE 1') AS id \gset tournee_
SELECT pg_temp.verifie(exp.tournee_de(:idtransp, 'RAMASSE 1') = :tournee_id
                       AND (SELECT count(*) FROM exp.tournee) = 1, 'tournée insérée une fois');
SELECT exp.consignation_ouverte(:tournee_id) AS idconsignation \gset
SELECT pg_temp.verifie(exp.consignation_ouverte(:tournee_id) = :idconsignation, 'une consignation ouverte par tournée');
SELECT ot.id FROM exp.ot
JOIN exp.consignation ON consignation.id = ot.idconsignation WHERE consignation.datecloture IS NULL AND
idadresseexpedition = :idexped AND
idadressedestination = :iddest AND
idconsignation = :idconsignation AND
portdu = 'f'
ORDER BY id DESC;
INSERT INTO exp.ot(idadresseexpedition, idadressedestination, idconsignation, portdu, contreremboursement, valeurdeclaree, message, instructions, referencedestinataire)
VALUES(:idexped, :iddest, :idconsignation, 'f', 1250, 0, 'Fragile', 'Quai 2', 'CLI-REF-1');

INSERT INTO exp.um(idot, poids, marchandise, operateur, codebarres) VALUES(currval('exp.ot_id_seq'), 2500, 'Épicerie fine', 'Quai 1', '0123456789012');
INSERT INTO exp.reference(idum, libelle) VALUES(currval('exp.um_id_seq'), 'CMD-1');
SELECT currval('exp.ot_id_seq') AS id \gset ot_
SELECT ot.id FROM exp.ot
JOIN exp.consignation ON consignation.id = ot.idconsignation WHERE consignation.datecloture IS NULL AND
idadresseexpedition = :idexped AND
idadressedestination = :iddest AND
idconsignation = :idconsignation AND
portdu = 'f'
ORDER BY id DESC \gset candidat_
SELECT pg_temp.verifie(:candidat_id = :ot_id, 'ordre de transport candidat au groupage');
UPDATE exp.ot SET valeurdeclaree = COALESCE(valeurdeclaree, 0) + COALESCE(NULL, 0) WHERE id = :ot_id;
UPDATE exp.ot SET contreremboursement = COALESCE(contreremboursement, 0) + COALESCE(300, 0) WHERE id = :ot_id;
UPDATE exp.ot SET instructions = 'Autre' WHERE id = :ot_id AND COALESCE(instructions, '') = '';
UPDATE exp.ot SET message = 'Autre' WHERE id = :ot_id AND COALESCE(message, '') = '';
INSERT INTO exp.um(idot, poids, marchandise, operateur, codebarres) VALUES(:ot_id, 1200, 'Épicerie fine', 'Quai 1', '0123456789029');
INSERT INTO exp.reference(idum, libelle) VALUES(currval('exp.um_id_seq'), 'CMD-2');
DO $$ BEGIN
    BEGIN
        UPDATE exp.ot SET valeurdeclaree = valeurdeclaree + NULL WHERE id = currval('exp.ot_id_seq');
        RAISE EXCEPTION 'un montant NULL a effacé le total de l''ordre';
    EXCEPTION WHEN not_null_violation THEN NULL;
    END;
END $$;
SELECT * FROM exp.vueot WHERE id = :ot_id \gset vueot_
SELECT pg_temp.verifie(:vueot_um_nb = 2 AND :vueot_poids = 3700 AND :vueot_contreremboursement = 1550
                       AND :'vueot_message' = 'Fragile' AND :'vueot_reference_libelles' = 'CMD-1 CMD-2'
                       AND :'vueot_destinataire_ville' = 'L''ISLE-ADAM' AND :'vueot_statutsuivi' = '',
                       'ordre de transport groupé');

\echo '== Étiquettes et marques d''impression'
-- A label selection loads the units it chooses with the other units of
-- their orders, which the library numbers.
WITH choisies AS (SELECT vueum.id, vueum.idot FROM exp.vueum JOIN exp.ot ON vueum.idot = ot.id JOIN exp.consignation ON consignation.id = ot.idconsignation JOIN base.tournee ON tournee.id = consignation.idtournee WHERE vueum.dateimpression IS NULL AND vueum.consignation_datecloture IS NULL AND tournee.nom <> 'RETOUR')
SELECT vueum.*, vueum.id IN (SELECT id FROM choisies) AS choisie FROM exp.vueum
WHERE vueum.idot IN (SELECT idot FROM choisies)
ORDER BY vueum.idot ASC, vueum.id ASC;
WITH choisies AS (SELECT id, idot FROM exp.vueum WHERE dateimpression IS NULL AND consignation_datecloture IS NULL)
SELECT vueum.*, vueum.id IN (SELECT id FROM choisies) AS choisie FROM exp.vueum
WHERE vueum.idot IN (SELECT idot FROM choisies)
ORDER BY vueum.idot ASC, vueum.id ASC;
SELECT count(*) AS nb, count(*) FILTER (WHERE choisie) AS choisies,
       max(codebarres) FILTER (WHERE choisie) AS codebarres, max(tournee_nom) AS tournee_nom FROM (
WITH choisies AS (SELECT vueum.id, vueum.idot FROM exp.vueum JOIN exp.ot ON vueum.idot = ot.id JOIN exp.consignation ON consignation.id = ot.idconsignation JOIN base.tournee ON tournee.id = consignation.idtournee WHERE vueum.dateimpression IS NULL AND vueum.consignation_datecloture IS NULL AND vueum.id IN (SELECT idum FROM exp.reference WHERE libelle = 'CMD-2') AND tournee.nom <> 'RETOUR')
SELECT vueum.*, vueum.id IN (SELECT id FROM choisies) AS choisie FROM exp.vueum
WHERE vueum.idot IN (SELECT idot FROM choisies)
ORDER BY vueum.idot ASC, vueum.id ASC
) t \gset refum_
SELECT pg_temp.verifie(:refum_nb = 2 AND :refum_choisies = 1 AND :'refum_codebarres' = '0123456789029'
                       AND :'refum_tournee_nom' = 'RAMASSE 1', 'sélection par référence, avec son ordre entier');
WITH choisies AS (SELECT id, idot FROM exp.vueum WHERE dateimpression IS NULL AND consignation_datecloture IS NULL AND id IN (SELECT idum FROM exp.reference WHERE libelle = 'CMD-1'))
SELECT vueum.*, vueum.id IN (SELECT id FROM choisies) AS choisie FROM exp.vueum
WHERE vueum.idot IN (SELECT idot FROM choisies)
ORDER BY vueum.idot ASC, vueum.id ASC;
SELECT count(*) FILTER (WHERE choisie) AS nb FROM (WITH choisies AS (SELECT id, idot FROM exp.vueum
WHERE dateimpression IS NULL
AND consignation_datecloture IS NULL
AND transporteur_siret = '90000000400012')
SELECT vueum.*, vueum.id IN (SELECT id FROM choisies) AS choisie FROM exp.vueum
WHERE vueum.idot IN (SELECT idot FROM choisies)
ORDER BY vueum.idot ASC, vueum.id ASC) t \gset nonimpr_
SELECT pg_temp.verifie(:nonimpr_nb = 2, 'unités à imprimer d''un transporteur');
SELECT * FROM exp.vueum WHERE idot = :ot_id ORDER BY id ASC;
UPDATE exp.um SET dateimpression = NOW() WHERE id IN (SELECT id FROM exp.um WHERE idot = :ot_id);
SELECT * FROM exp.vueot WHERE idconsignation = :idconsignation
ORDER BY destinataire_nom ASC;
UPDATE exp.ot SET dateimpression = NOW() WHERE id IN (:ot_id);

\echo '== Unités de manutention : listes, corrections, numéro d''ordre'
SELECT * FROM exp.vueum WHERE idot IN (:ot_id) ORDER BY idot ASC, id ASC;
SELECT * FROM exp.vueum WHERE consignation_datecloture IS NULL ORDER BY idot ASC, id ASC;
SELECT DISTINCT numero FROM exp.ot WHERE id IN (SELECT idot FROM conteneur WHERE numero = '0123456789029') \gset numot_
SELECT pg_temp.verifie(:'numot_numero' = (SELECT numero FROM exp.ot WHERE id = :ot_id), 'numéro d''ordre par code-barres (conteneur sans schéma)');
UPDATE exp.um SET poids = 1300 WHERE id = (SELECT max(id) FROM exp.um);
UPDATE exp.um SET marchandise = 'Épicerie' WHERE id = (SELECT max(id) FROM exp.um);
SELECT idot, codebarres, marchandise, poids FROM exp.um WHERE idot IN (:ot_id) ORDER BY idot, id;
SELECT * FROM exp.reference WHERE idum = (SELECT max(id) FROM exp.um);
INSERT INTO exp.reference(idum, libelle) VALUES((SELECT max(id) FROM exp.um), 'CMD-3');
DELETE FROM exp.reference WHERE id IN (currval('exp.reference_id_seq'));

\echo '== Listes d''ordres de transport et de consignations'
SELECT * FROM exp.vueot WHERE consignation_datecloture IS NULL AND transporteur_nom || ' - ' || tournee_nom ILIKE '%rapides - ramasse%' AND destinataire_codepostal LIKE '95%' AND (destinataire_nom ILIKE '%l''isle%' OR referencedestinataire ILIKE '%l''isle%') AND reference_libelles ILIKE '%CMD%'
ORDER BY destinataire_nom ASC;
SELECT * FROM exp.vuetournee WHERE id IN (SELECT DISTINCT idtournee FROM exp.consignation WHERE datecloture IS NULL) ORDER BY transporteur_nom, nom;

\echo '== Clôture, suppression'
INSERT INTO exp.ot(idadresseexpedition, idadressedestination, idconsignation, portdu, contreremboursement, valeurdeclaree)
VALUES(:idexped, :idexped, :idconsignation, 't', 0, 5000);

INSERT INTO exp.um(idot, poids, marchandise, operateur) VALUES(currval('exp.ot_id_seq'), 800, 'Retour', '');
SELECT pg_temp.verifie((SELECT codebarres = '' FROM exp.um WHERE id = currval('exp.um_id_seq')), 'code-barres absent stocké vide');
INSERT INTO exp.um(idot, poids) VALUES(currval('exp.ot_id_seq'), 0);
SELECT pg_temp.verifie((SELECT marchandise = '' AND operateur = '' AND codebarres = '' FROM exp.um WHERE id = currval('exp.um_id_seq')),
                       'textes absents d''une unité stockés vides');
DELETE FROM exp.um WHERE id = currval('exp.um_id_seq');
SELECT currval('exp.ot_id_seq') AS idot2 \gset
INSERT INTO exp.consignation(idtournee)
SELECT id
FROM (VALUES(:tournee_id)) AS tournee(id)
WHERE EXISTS (SELECT * FROM exp.ot WHERE id NOT IN (:ot_id) AND idconsignation = :idconsignation) AND EXISTS (SELECT 1 FROM exp.consignation WHERE id = :idconsignation AND datecloture IS NULL);
UPDATE exp.ot SET idconsignation = currval('exp.consignation_id_seq')
WHERE idconsignation = :idconsignation AND ot.id NOT IN (:ot_id) AND EXISTS (SELECT 1 FROM exp.consignation WHERE id = :idconsignation AND datecloture IS NULL);UPDATE exp.consignation SET datecloture = NOW() WHERE id = :idconsignation AND datecloture IS NULL;
SELECT pg_temp.verifie((SELECT datecloture IS NOT NULL FROM exp.consignation WHERE id = :idconsignation)
                       AND (SELECT idconsignation FROM exp.ot WHERE id = :idot2) = currval('exp.consignation_id_seq')
                       AND (SELECT datecloture IS NULL FROM exp.consignation WHERE id = currval('exp.consignation_id_seq')),
                       'clôture d''une consignation');
SELECT COUNT(*) AS nbot, SUM(um_nb) AS nbum, SUM(poids) AS poidstotal FROM exp.vueot WHERE
	consignation_datecloture IS NOT NULL AND
	consignation_datecloture BETWEEN '2000-01-01 00:00:00' AND '2099-12-31 23:59:59' AND (destinataire_nom ILIKE '%isle%' OR referencedestinataire ILIKE '%isle%') AND
	transporteur_nom || ' - ' || tournee_nom ILIKE '%ramasse%' AND
	(reference_libelles ILIKE '%CMD%' OR numero ILIKE '%CMD%' OR EXISTS (SELECT * FROM exp.um WHERE exp.um.idot = vueot.id AND numero ILIKE '%CMD%')) AND marchandises ILIKE '%épicerie%' \gset clot_
SELECT pg_temp.verifie(:clot_nbot = 1 AND :clot_nbum = 2 AND :clot_poidstotal = 3800, 'liste des ordres clôturés');
SELECT * FROM exp.vueot WHERE
	consignation_datecloture IS NOT NULL
	ORDER BY numero DESC LIMIT 10 OFFSET 0;
SELECT * FROM exp.vueconsignation WHERE datecloture IS NOT NULL ORDER BY datecloture DESC LIMIT 5;
SELECT COUNT(*) AS nbconsignation, SUM(ot_nb) AS ot_nb FROM exp.vueconsignation WHERE
	datecloture IS NOT NULL AND
	datecloture BETWEEN '2000-01-01 00:00:00' AND '2099-12-31 23:59:59' AND
	transporteur_nom ILIKE '%rapides%' AND
	tournee_nom ILIKE '%ramasse%' AND
	reference ILIKE '%%' \gset cons_
SELECT pg_temp.verifie(:cons_nbconsignation = 1 AND :cons_ot_nb = 1, 'liste des consignations clôturées');
SELECT * FROM exp.vueconsignation WHERE
	datecloture IS NOT NULL
	ORDER BY datecloture DESC LIMIT 10;
DELETE FROM exp.ot WHERE id IN (:idot2) RETURNING idconsignation \gset suppr_
DELETE FROM exp.consignation WHERE id IN (:suppr_idconsignation) AND NOT EXISTS (SELECT * FROM exp.ot WHERE ot.idconsignation = consignation.id);
SELECT pg_temp.verifie(NOT EXISTS (SELECT 1 FROM exp.um WHERE idot = :idot2)
                       AND NOT EXISTS (SELECT 1 FROM exp.consignation WHERE id = :suppr_idconsignation),
                       'suppression d''un ordre et de sa consignation vide');

\echo '== Clients et sites'
SELECT * FROM ihm.vueclient
WHERE adresse_pays = 'fr'
AND adresse_codepostal LIKE '13%'
AND adresse_ville ILIKE '%marseille%'
AND (reference ILIKE '%cli%' OR nom ILIKE '%cli%')
ORDER BY nom ASC;
INSERT INTO ihm.client(reference, nom) VALUES('CLI002', 'L''Épicerie du Port');
INSERT INTO ihm.adresse_site(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom, contact_telephone, contact_email) VALUES('EPICERIE DU PORT', '1 QUAI DU PORT', '', '', '13002', 'MARSEILLE', 'fr', '', 'Paul', '0491000000', 'paul@example.org');INSERT INTO ihm.site_client(nom, idadresse, idclient) VALUES('Boutique', currval('base.adresse_id_seq'), currval('ihm.client_id_seq'));UPDATE ihm.client SET idsiteclientdefaut = currval('base.site_id_seq') WHERE id = currval('ihm.client_id_seq');
SELECT * FROM ihm.vueclient WHERE reference = 'CLI002' \gset cli_
SELECT pg_temp.verifie(:'cli_adresse_ville' = 'MARSEILLE' AND :'cli_adresse_contact_nom' = 'Paul' AND :'cli_site_nom' = 'Boutique',
                       'client créé avec son site par défaut');
UPDATE ihm.client SET reference = 'CLI002', nom = 'L''Épicerie du Vieux-Port' WHERE id = :cli_id
\g
SELECT * FROM ihm.vuesite_client WHERE idclient = :cli_id
\g
INSERT INTO ihm.adresse_site(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom, contact_telephone, contact_email) VALUES('EPICERIE ENTREPOT', '8 BD DE PARIS', '', '', '13003', 'MARSEILLE', 'fr', '', '', '', '');
INSERT INTO ihm.site_client(nom, idadresse, idclient) VALUES('Entrepôt', currval('base.adresse_id_seq'), :cli_id);
SELECT currval('base.site_id_seq') AS idsite2, currval('base.adresse_id_seq') AS idadr2 \gset
UPDATE ihm.client SET idsiteclientdefaut = :idsite2 WHERE id = :cli_id
\g
SELECT pg_temp.verifie((SELECT defaut FROM ihm.vuesite_client WHERE id = :idsite2), 'site client par défaut');
UPDATE base.site SET nom = 'Entrepôt nord' WHERE id = :idsite2;
UPDATE base.adresse SET nom = 'EPICERIE ENTREPOT', ligne1 = '8 BD DE PARIS', ligne2 = '', ligne3 = '', codepostal = '13003', ville = 'MARSEILLE', pays = 'fr', tag = 'nord', contact_nom = 'Luc', contact_telephone = '0491000001', contact_email = 'luc@example.org' WHERE id = :idadr2;
SELECT pg_temp.verifie((SELECT nom = 'Entrepôt nord' AND adresse_tag = 'nord' AND contact_nom = 'Luc' FROM ihm.vuesite_client WHERE id = :idsite2),
                       'mise à jour d''un site client');
UPDATE base.site SET nom = 'Entrepôt Nord' WHERE id = :idsite2;
UPDATE adresse SET nom = 'EPICERIE ENTREPOT', ligne1 = '8 BD DE PARIS', ligne2 = '', ligne3 = '', codepostal = '13003', ville = 'MARSEILLE', pays = 'fr', tag = 'nord', contact_nom = 'Luc', contact_telephone = '0491000001', contact_email = 'luc@example.org' WHERE id = :idadr2;
SELECT * FROM ihm.vuesite_expediteur
\g

\echo '== Noms de 50 caractères : client, adresse de son site, site expéditeur'
SELECT 'Société Coopérative des Épiceries Fines de Corrèze' AS nom \gset long_
SELECT pg_temp.verifie(length(:'long_nom') = 50, 'nom de 50 caractères');
INSERT INTO ihm.client(reference, nom) VALUES('CLI050', :'long_nom');
INSERT INTO ihm.adresse_site(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom, contact_telephone, contact_email) VALUES(:'long_nom', '9 RUE DU PORT', '', '', '13002', 'MARSEILLE', 'fr', '', '', '', '');INSERT INTO ihm.site_client(nom, idadresse, idclient) VALUES('Siège', currval('base.adresse_id_seq'), currval('ihm.client_id_seq'));UPDATE ihm.client SET idsiteclientdefaut = currval('base.site_id_seq') WHERE id = currval('ihm.client_id_seq');
SELECT pg_temp.verifie((SELECT nom = :'long_nom' AND adresse_nom = :'long_nom' FROM ihm.vueclient WHERE reference = 'CLI050'),
                       'client et adresse de son site au nom de 50 caractères');
UPDATE base.site SET nom = :'long_nom' WHERE id = (SELECT min(id) FROM ihm.site_expediteur);
SELECT nom AS sitenom, adresse_ligne1 AS ligne1, adresse_codepostal AS codepostal, adresse_ville AS ville, adresse_pays AS pays
  FROM ihm.vuesite_expediteur ORDER BY id LIMIT 1 \gset site_
SELECT exp.adresse_de(ARRAY[:'site_sitenom', :'site_ligne1', '', '', :'site_codepostal', :'site_ville', :'site_pays', '', '', '', '']::text[]);
SELECT id AS idexplong FROM exp.adresse WHERE exp.adresse.nom =  :'site_sitenom' AND exp.adresse.ligne1 = :'site_ligne1' AND exp.adresse.ligne2 = '' AND exp.adresse.ligne3 = '' AND exp.adresse.codepostal = :'site_codepostal' AND exp.adresse.ville = :'site_ville' AND exp.adresse.pays = :'site_pays' AND exp.adresse.tag = '' AND exp.adresse.contact_nom = '' AND exp.adresse.contact_telephone = '' AND exp.adresse.contact_email = '' \gset
SELECT pg_temp.verifie((SELECT nom FROM exp.adresse WHERE id = :idexplong) = :'long_nom', 'expédition au nom d''un site de 50 caractères');

\echo '== Adresses de base (noms sans schéma)'
INSERT INTO adresse(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag)
SELECT adresse.nom, adresse.ligne1, adresse.ligne2, adresse.ligne3, adresse.codepostal, adresse.ville, adresse.pays, tag FROM adresse
JOIN site ON site.idadresse = adresse.id
WHERE site.id = :idsite2
RETURNING id \gset copie_
SELECT pg_temp.verifie(EXISTS (SELECT 1 FROM ONLY base.adresse WHERE id = :copie_id AND tag = 'nord' AND contact_nom = ''),
                       'copie de l''adresse d''un site dans base.adresse');
SELECT adresse.* FROM adresse
JOIN site ON site.idadresse = adresse.id
WHERE site.id = :idsite2 \gset
SELECT adresse.id FROM adresse
LEFT JOIN site ON site.idadresse = adresse.id
WHERE site.id IS NULL AND adresse.nom =  'EPICERIE ENTREPOT' AND adresse.ligne1 = '8 BD DE PARIS' AND adresse.ligne2 = '' AND adresse.ligne3 = '' AND adresse.codepostal = '13003' AND adresse.ville = 'MARSEILLE' AND adresse.pays = 'fr' AND adresse.tag = 'nord' \gset libre_
SELECT pg_temp.verifie(:libre_id = :copie_id, 'adresse libre retrouvée par ses valeurs');
SELECT adresse.id FROM adresse
LEFT JOIN site ON site.idadresse = adresse.id
WHERE site.id IS NULL AND adresse.nom =  'L''OUSTAU' AND adresse.ligne1 = '4 TRAVERSE DU MOULIN' AND adresse.ligne2 = '' AND adresse.ligne3 = '' AND adresse.codepostal = '13008' AND adresse.ville = 'MARSEILLE' AND adresse.pays = 'fr' AND adresse.tag = '';
INSERT INTO adresse(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag)
VALUES('L''OUSTAU', '4 TRAVERSE DU MOULIN', '', '', '13008', 'MARSEILLE', 'fr', '');
INSERT INTO adresse(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom, contact_telephone, contact_email)
VALUES('DEPOT SUD', '1 CHE DU LITTORAL', '', '', '13016', 'MARSEILLE', 'fr', '', 'Accueil', '', '');
DELETE FROM base.site WHERE id = :idsite2
\g
SELECT pg_temp.verifie(NOT EXISTS (SELECT 1 FROM site WHERE id = :idsite2) AND EXISTS (SELECT 1 FROM adresse WHERE id = :idadr2)
                       AND (SELECT idsiteclientdefaut FROM ihm.client WHERE id = :cli_id) IS NULL,
                       'suppression d''un site : son adresse reste libre');
SELECT id AS idcli1 FROM ihm.client WHERE reference = 'CLI001' \gset
SELECT format('DELETE FROM ihm.client WHERE id  IN (%s,%s);', least(:idcli1, :cli_id), greatest(:idcli1, :cli_id)) \gexec
SELECT pg_temp.verifie(NOT EXISTS (SELECT 1 FROM ihm.site_client WHERE idclient IN (:cli_id, :idcli1))
                       AND EXISTS (SELECT 1 FROM ihm.site_expediteur),
                       'suppression de clients (dont un site par défaut) et de leurs sites');

\echo 'requetes_mt.sql : toutes les requêtes ont abouti'
