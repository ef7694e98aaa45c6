-- Statements of the business libraries, as they send them, run against a
-- freshly copied seeded carrier database (some scripts commit their own
-- transaction, so this file must run on a throw-away copy):
--   psql -X -v ON_ERROR_STOP=1 -v sel=<password salt> -d <copy> -f db/tests/requetes.sql
-- Each area runs its statements and checks their effect; the first
-- failing statement or check stops psql with a non-zero exit status.

\set ON_ERROR_STOP on
\set QUIET on
\encoding UTF8
\o /dev/null
SET client_min_messages = warning;

\if :{?sel}
\else
\echo 'requetes.sql : la variable psql sel (sel des mots de passe) est obligatoire : -v sel=...'
DO $$ BEGIN RAISE EXCEPTION 'variable psql sel absente'; END $$;
\endif

-- Call texts that carry array literals are built with format() and run
-- with \gexec, since psql does not substitute variables inside quotes.

-- Fails with the message when the condition is not true.
CREATE FUNCTION pg_temp.verifie(condition boolean, message text) RETURNS void
    LANGUAGE plpgsql SET search_path = pg_temp AS $$
BEGIN
    IF condition IS NOT TRUE THEN
        RAISE EXCEPTION 'Échec : %', message;
    END IF;
END;
$$;

-- The demo sender and the sender filter as the shipper library writes it
-- (login and the client-computed digest of salt + password).
SELECT e.idtiers AS idexp, md5(:'sel' || 'demo') AS empreinte,
       format('idexpediteur(%L, %L)', 'demo', md5(:'sel' || 'demo')) AS filtre
  FROM expediteur e WHERE e.login = 'demo' \gset

\echo '== Connexion de l''expéditeur'
SELECT idexpediteur('demo', :'empreinte', 'chargeur : 3.0.0.0 bavrin : 3.0.0.0 Pintral : 3.0.0.0') \gset login_
SELECT pg_temp.verifie(:login_idexpediteur = :idexp, 'connexionOK');
SELECT pg_temp.verifie((SELECT count(*) FROM (SELECT idexpediteur('demo', md5('faux'), 'v')) t) = 0,
                       'un mauvais mot de passe ne donne aucune ligne');
SELECT * FROM vueexpediteur WHERE id = :filtre \gset moi_
SELECT pg_temp.verifie(:'moi_nomcomplet' = 'Démo Expéditions', 'vueexpediteur par le filtre expéditeur');

\echo '== Tiers du dépôt : création, mise à jour, listes d''expéditeurs'
INSERT INTO contactprevenirencours(contact)
VALUES('0611223344') ON CONFLICT (contact) DO NOTHING;
SELECT id AS idcontact FROM contactprevenirencours WHERE contactprevenirencours.contact = '0611223344' \gset
INSERT INTO tiers (reference, telfixe, mail) VALUES ('EXP777', '0478112233', 'exp777@example.org');
INSERT INTO adresse (libelle, idtiers, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays) VALUES ('Siège', currval('cle_tiers'), '5 RUE DE LA REPUBLIQUE', '', '', '', '69002', 'LYON', 'fr');
INSERT INTO expediteur (idtiers, login, motdepasse, nomcomplet, referenceinovert, idadressedefaut, limitecolis, estutilisable, numerocontrat, estcontrolable, lvplanifiable, clotureauto1, clotureauto2, type, impressionenlevement, utiliseenlevement, impressionetiqenlevement, clotureautoenlevement, depotimpression, soustraitable, famille, compterattachement, rapportconsignation) VALUES (currval('cle_tiers') , 'exp777', 'a6f2e3a1f0c4d8b9e7a6b5c4d3e2f1a0', 'Établissements L''Hôte', NULL, currval('cle_adresse'), 0, 't', 'CT777', 'f', 't', 'NA', '16H00', 'Import', 'Dépôt', 'f', 'f', 'f', 1, 'f', 'Textile', 'Rhône', 'f');
INSERT INTO flux (libelle, idexpediteur, impression) VALUES('Messagerie', currval('cle_tiers'), 'Dépôt');
INSERT INTO contactprevenirencoursexpediteur(idexpediteur, idcontactprevenirencours) SELECT currval('cle_tiers'), contactprevenirencours.id FROM contactprevenirencours WHERE contactprevenirencours.id IN (:idcontact, :idcontact) ON CONFLICT (idexpediteur, idcontactprevenirencours) DO NOTHING;
INSERT INTO contactrapportnonconformite(idexpediteur, mail) VALUES(currval('cle_tiers'),'a@example.org'), (currval('cle_tiers'),'b@example.org') ON CONFLICT (idexpediteur, mail) DO NOTHING;
INSERT INTO facture.expediteur (idtiers, typefacturation, codeclient, raisonsociale, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays) VALUES (currval('cle_tiers'), 'Aucune', 'C777', 'L''Hôte SA', '5 RUE DE LA REPUBLIQUE', NULL, NULL, NULL, '69002', 'LYON', NULL);
INSERT INTO valo.expediteur(idtiers, tarifable) VALUES (currval('cle_tiers'), 'f') ON CONFLICT (idtiers) DO NOTHING;
SELECT id AS idexp2 FROM vueexpediteur WHERE reference = 'EXP777' \gset
SELECT pg_temp.verifie((SELECT contactprevenirencours = '0611223344' AND contactsrapportnonconformite = 'a@example.org b@example.org'
                          FROM vueexpediteur WHERE id = :idexp2), 'contacts de l''expéditeur créé');
UPDATE tiers SET reference = 'EXP777', mail = 'compta@example.org', telfixe = '0478112234' WHERE id = :idexp2;
UPDATE expediteur SET nomcomplet = 'Établissements L''Hôte', login = 'exp777', limitecolis = '10', estcontrolable = 'f', lvplanifiable = 't', utiliseenlevement = 'f', impressionetiqenlevement = 'f', clotureautoenlevement = 'f', type = 'Import', compterattachement = 'Rhône', famille = 'Textile', rapportconsignation = 't', referenceinovert = NULL, numerocontrat = 'CT777', clotureauto1 = '12H00', clotureauto2 = 'NA', impressionenlevement = 'Locale', depotimpression = 2, soustraitable = 't' WHERE idtiers = :idexp2;
INSERT INTO facture.expediteur (idtiers, typefacturation, codeclient, raisonsociale, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays) VALUES (:idexp2, 'Mensuelle', 'C777', 'L''Hôte SA', '5 RUE DE LA REPUBLIQUE', NULL, NULL, NULL, '69002', 'LYON', NULL) ON CONFLICT (idtiers) DO UPDATE SET  typefacturation = 'Mensuelle', codeclient ='C777', raisonsociale ='L''Hôte SA', ligne1 ='5 RUE DE LA REPUBLIQUE', ligne2 =NULL, ligne3 =NULL, ligne4 =NULL, codepostal ='69002', ville ='LYON', pays ='fr';
INSERT INTO valo.expediteur(idtiers, tarifable) VALUES (:idexp2, 't') ON CONFLICT (idtiers) DO UPDATE SET tarifable = EXCLUDED.tarifable;
UPDATE expediteur SET motdepasse = 'b1f2e3a1f0c4d8b9e7a6b5c4d3e2f1a0' WHERE idtiers = :idexp2;
SELECT pg_temp.verifie((SELECT typefacturation::text = 'Mensuelle' AND tarifable AND impressionenlevement::text = 'Locale'
                          FROM vueexpediteur WHERE id = :idexp2), 'mise à jour de l''expéditeur');
SELECT nomcomplet FROM vueexpediteur WHERE id = :idexp2;
SELECT idtiers, classe FROM expediteur WHERE idtiers IN (:idexp, :idexp2);
SELECT DISTINCT(adressestatique.nom) expediteur_nom FROM lv JOIN adressestatique ON adressestatique.id = lv.idadresseexpedition WHERE dateimpression IS NULL AND datecloture IS NOT NULL ORDER BY 1 ASC;
SELECT DISTINCT(nomcomplet) FROM vueexpediteur ORDER BY nomcomplet ASC;
SELECT nomcomplet FROM vueexpediteur WHERE id IN (SELECT idexpediteur FROM valo.tarif) ORDER BY nomcomplet ASC \gset avectarif_
SELECT pg_temp.verifie(:'avectarif_nomcomplet' = 'Démo Expéditions', 'ListeAvecTarifs');
SELECT * FROM vueexpediteur WHERE estutilisable = 't' ORDER BY nomcomplet;
SELECT * FROM vueexpediteur WHERE LOWER(nomcomplet) LIKE LOWER('%hôte%') OR LOWER(reference) LIKE LOWER('%hôte%') ORDER BY nomcomplet ASC;
SELECT * FROM vueexpediteur
WHERE (nomcomplet ILIKE '%l''h%' OR reference LIKE '%l''h%')
AND famille = 'Textile'
AND (compterattachement = '' OR compterattachement IS NULL OR compterattachement = 'Rhône')
AND type = 'Import'
AND estutilisable = 't'
ORDER BY nomcomplet ASC, nomcomplet ASC, reference ASC;
SELECT * FROM vueexpediteur WHERE reference = 'EXP001';
SELECT * FROM vueexpediteur WHERE estutilisable = 't' ORDER BY nomcomplet ASC;
UPDATE expediteur SET estutilisable = NOT estutilisable WHERE idtiers = :idexp2;
UPDATE expediteur SET estutilisable = 't' WHERE idtiers IN (:idexp2);
UPDATE expediteur SET type = 'Sous traitance' WHERE idtiers IN (:idexp2);
UPDATE expediteur SET famille = 'l''Est' WHERE idtiers IN (:idexp2);
UPDATE expediteur SET compterattachement = 'Isère' WHERE idtiers IN (:idexp2);
INSERT INTO message(idexpediteur, emetteur, fin, corps)SELECT idtiers, 'Transporteur' AS emetteur, NOW() + '1 month'::interval AS fin, 'Fermeture exceptionnelle le 15' AS corps FROM expediteur WHERE idtiers IN (:idexp, :idexp2);
SELECT COUNT(*) AS nblv FROM lv WHERE idexpediteur = :idexp;
SELECT unnest(enum_range(null::clotureauto)) AS cloture;
SELECT DISTINCT(famille) FROM expediteur WHERE COALESCE(famille, '') <> '';
SELECT DISTINCT(compterattachement) FROM expediteur WHERE COALESCE(compterattachement, '') <> '';
SELECT unnest(enum_range(null::facture.typefacturation)) AS typefacturation;
SELECT idtiers FROM expediteur WHERE nomcomplet = 'Démo Expéditions';
SELECT * FROM vueexpediteur WHERE impressionetiqenlevement = true AND id in (:idexp, :idexp2);
SELECT DISTINCT(contactsrapportnonconformite) FROM vueexpediteur WHERE id = :idexp;
SELECT * FROM intervenant
WHERE qualifiant = 'DP'
AND NOT EXISTS (SELECT * FROM soustraitance WHERE soustraitance.idemetteur = intervenant.id OR soustraitance.idrecepteur = intervenant.id);
SELECT * FROM vuemessage WHERE emetteur = 'Transporteur' AND idexpediteur = :idexp;
INSERT INTO message(idexpediteur, emetteur, type, corps, debut, fin)
VALUES(:idexp, 'Transporteur', 'Avertissement', 'Retard sur la région', '01/03/2024 08:00:00', '31/03/2024 18:00:00');
SELECT pg_temp.verifie((SELECT debut FROM message WHERE corps = 'Retard sur la région') = '2024-03-01 08:00:00',
                       'dates de message lues jour d''abord');
INSERT INTO jobpreremp (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, telephone, nbexemplaires) VALUES ('JOB1', 'L''ÉPICERIE', '1 PL BELLECOUR', '', '', '', '69002', 'LYON', 'fr', '0478000000', 2);
SELECT * FROM jobpreremp WHERE reference LIKE '%JOB%';
SELECT DISTINCT(contactprevenirencours_contact) FROM vuecontactprevenirencours WHERE COALESCE(contactprevenirencours_contact, '') <> '';
SELECT * FROM vuecontactprevenirencours WHERE idexpediteur = :idexp;
DELETE FROM contactprevenirencoursexpediteur WHERE idexpediteur IN (:idexp2) AND idcontactprevenirencours = (SELECT contactprevenirencours.id FROM contactprevenirencours WHERE contactprevenirencours.contact = '0611223344');
INSERT INTO contactrapportnonconformite(idexpediteur, mail) VALUES(:idexp, 'qualite@demo-expeditions.example') ON CONFLICT (idexpediteur, mail) DO NOTHING;
UPDATE contactrapportnonconformite SET mail = 'qualite2@demo-expeditions.example' WHERE idexpediteur = :idexp AND mail = 'qualite@demo-expeditions.example';

\echo '== Adresses et adresses figées'
SELECT * FROM vueadresse WHERE idtiers = :idexp;
SELECT * FROM vueadresse WHERE idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = :idexp)
AND LOWER(nomcomplet) LIKE '%l''atelier%'
ORDER BY nomcomplet ASC;
SELECT * FROM ban.normalizedline('12 avenue du Général de Gaulle résidence Saint-Exupéry bâtiment B');
SELECT pg_temp.verifie((SELECT normalizedline FROM ban.normalizedline('12 avenue du Général de Gaulle résidence Saint-Exupéry bâtiment B'))
                       = '12 AV DU GENERAL DE GAULLE RES ST-EXUP', 'normalisation d''une ligne d''adresse');
INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, nom) VALUES(:idexp, 'Dépôt sud', '12 AV DU GENERAL DE GAULLE RES ST-EXUP', '', '', '', '13001', 'MARSEILLE', 'fr', 'sud', 'DEMO SUD');
UPDATE adresse SET libelle = 'Dépôt Sud', ligne1 = '12 AV DU GENERAL DE GAULLE', ligne2 = '', ligne3 = '', ligne4 = '', codepostal = '13001', ville = 'MARSEILLE', tag = '', nom = 'DEMO SUD' WHERE id = currval('cle_adresse');
INSERT INTO adressestatique(reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle) VALUES('DEST002', 'L''ATELIER DU MEUBLE', '27 RTE DE GRENOBLE', '', '', '', '38100', 'GRENOBLE', 'fr', '', '0476000002', 'Atelier') ON CONFLICT (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle) DO NOTHING;
INSERT INTO adressestatique(reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle) VALUES('DEST002', 'L''ATELIER DU MEUBLE', '27 RTE DE GRENOBLE', '', '', '', '38100', 'GRENOBLE', 'fr', '', '0476000002', 'Atelier') ON CONFLICT (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle) DO NOTHING;
SELECT id AS iddest FROM adressestatique WHERE nom = 'L''ATELIER DU MEUBLE' AND reference = 'DEST002' AND ligne1 = '27 RTE DE GRENOBLE' AND ligne2 = '' AND ligne3 = '' AND ligne4 = '' AND codepostal = '38100' AND ville = 'GRENOBLE' AND pays = 'fr' AND tag = '' AND telephone = '0476000002' AND libelle = 'Atelier'
\gset
SELECT pg_temp.verifie((SELECT count(*) FROM adressestatique WHERE reference = 'DEST002') = 1, 'adresse figée unique');
INSERT INTO adressestatique(reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle) VALUES('EXP001', 'DEMO EXPEDITIONS', '12 AV JEAN JAURES', '', '', '', '69007', 'LYON', 'fr', '', '0472000001', 'Siège') ON CONFLICT (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle) DO NOTHING;
SELECT id AS idexpadr FROM adressestatique WHERE nom = 'DEMO EXPEDITIONS' AND reference = 'EXP001' AND ligne1 = '12 AV JEAN JAURES' AND ligne2 = '' AND ligne3 = '' AND ligne4 = '' AND codepostal = '69007' AND ville = 'LYON' AND pays = 'fr' AND tag = '' AND telephone = '0472000001' AND libelle = 'Siège' \gset

\echo '== Lettres de voiture du dépôt : flux et tournées figés, script de création'
SELECT id FROM fluxstatique WHERE libelle = 'Messagerie' AND impression = 'Dépôt';
INSERT INTO fluxstatique(libelle, impression) VALUES('Messagerie', 'Dépôt') ON CONFLICT DO NOTHING;
SELECT id AS idflux FROM fluxstatique WHERE libelle = 'Messagerie' AND impression = 'Dépôt' \gset
INSERT INTO tourneestatique(nom, type) VALUES('T01', 'Livraison'::tournee.type) ON CONFLICT DO NOTHING;
SELECT id AS idtourneeliv FROM tourneestatique WHERE nom = 'T01' AND type = 'Livraison'::tournee.type \gset
INSERT INTO tourneestatique(nom, type) VALUES('E01', 'Enlèvement'::tournee.type) ON CONFLICT DO NOTHING;
SELECT id AS idtourneeenl FROM tourneestatique WHERE nom = 'E01' AND type = 'Enlèvement'::tournee.type \gset
SELECT nextnumero('J') AS numero \gset lotdepot_
SELECT nextnumero('L') AS numero \gset lvdepot_
BEGIN; SET CONSTRAINTS trig_after_insert_lv_03_00_valorise DEFERRED;SET CONSTRAINTS trig_insert_or_delete_valorise_conteneur DEFERRED;INSERT INTO lv(contreremboursement, createur, datecloture, idadressedestination, idadresseexpedition, idexpediteur, idflux, idtourneeenlevement, idtourneelivraison, instructions, message, numero, numerolot, portdu, valeurdeclaree) VALUES(4550, 'Dépôt', '2024-03-04 17:30:00', :iddest, :idexpadr, :idexp, :idflux, :idtourneeenl, :idtourneeliv, 'Sonner deux fois', 'Fragile', :'lvdepot_numero', :'lotdepot_numero', 't', 10000);
INSERT INTO conteneur(idlv, poidsdeclare, marchandise) VALUES(currval('cle_lv'), 1001, 'Pièces détachées');
INSERT INTO conteneur(idlv, poidsdeclare, marchandise) VALUES(currval('cle_lv'), 1000, 'Pièces détachées');INSERT INTO commande(idlv, reference) VALUES(currval('cle_lv'), 'CMD-2024-001');CALL facture.insere_lignedefacture(:idexp, currval('cle_lv'), 1250, 'Transport express'::character varying );CALL cloture(:'lotdepot_numero');COMMIT;
SELECT id AS idlvdepot FROM lv WHERE numero = :'lvdepot_numero' \gset
SELECT pg_temp.verifie((SELECT nbcolis = 2 AND poidstotal = 2001 AND contreremboursement = 4550 AND tournee_nom = 'T01'
                               AND statutvalo = 1 AND flux = 'Messagerie' AND impression = 'Dépôt'::impression
                          FROM vuelv WHERE id = :idlvdepot), 'note créée par le dépôt');
SELECT pg_temp.verifie((SELECT puht = 1250 AND automatique FROM facture.lignefacture WHERE idlv = :idlvdepot), 'ligne de tarif');
SELECT pg_temp.verifie((SELECT nblv = 1 AND datecloture = '2024-03-04 17:30:00' FROM lotcloture WHERE numerolot = :'lotdepot_numero'),
                       'procédure de clôture du lot');
SELECT * FROM lv WHERE numero = :'lvdepot_numero';
SELECT * FROM vuelv WHERE numero = :'lvdepot_numero';
SELECT numero FROM lv WHERE numerolot = :'lotdepot_numero';
SELECT DISTINCT idexpediteur FROM lv WHERE datecloture BETWEEN '2024-03-04 00:00:00' AND '2024-03-04 17:30:00';
UPDATE lv SET datecloture = '2024-03-04 17:30:00' WHERE numerolot = :'lotdepot_numero';
CALL nouveaulotlv(:'lotdepot_numero');
SELECT pg_temp.verifie((SELECT complet FROM lotcloture WHERE numerolot = :'lotdepot_numero'), 'lot complet');
SELECT DISTINCT numero FROM lv WHERE id IN (SELECT idlv FROM commande WHERE reference = 'CMD-2024-001');

\echo '== Corrections et valorisation'
UPDATE lv SET contreremboursementcorrige = 3000 WHERE id = :idlvdepot;
UPDATE lv SET message = 'Très fragile' WHERE id = :idlvdepot;
UPDATE lv SET instructions = 'Appeler avant' WHERE id = :idlvdepot;
UPDATE lv SET idflux = :idflux WHERE id IN (:idlvdepot);
UPDATE lv SET idsoustraitance = NULL, idtourneelivraison = :idtourneeliv WHERE id IN (:idlvdepot) AND (idtourneelivraison <> :idtourneeliv OR idtourneelivraison IS NULL);
SELECT valo.lv_valorisable(:idlvdepot) AS valorisable;
INSERT INTO valo.lvexclue(idlv) VALUES(:idlvdepot);
SELECT pg_temp.verifie((SELECT statutvalo = 2 AND contreremboursement = 3000 FROM vuelv WHERE id = :idlvdepot)
                       AND NOT valo.lv_valorisable(:idlvdepot), 'exclusion de la valorisation');
DELETE FROM valo.lvexclue WHERE idlv = :idlvdepot;
CALL valo.raz_valorisation(:idlvdepot);
SELECT pg_temp.verifie((SELECT statutvalo FROM vuelv WHERE id = :idlvdepot) = 1
                       AND NOT EXISTS (SELECT 1 FROM facture.lignefacture WHERE idlv = :idlvdepot AND automatique),
                       'remise à zéro de la valorisation');

\echo '== Listes de lettres de voiture du dépôt'
SELECT COUNT(*) AS nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal)::bigint AS poidstotal, SUM(ges)::bigint AS carbonationTotal FROM vuelv 
WHERE datecloture BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'
AND datecloture::TIME BETWEEN '08:00:00' AND '18:00:00'
AND idexpediteur = :idexp
AND SUBSTR(destinataire_codepostal, 1, 2) IN ('38', '69', '')
AND SUBSTR(expediteur_codepostal, 1, 2) IN ('69')
AND LOWER(expediteur_nom) LIKE '%demo%'
AND flux = 'Messagerie'
AND LOWER(destinataire_nom) LIKE '%l''atelier%'
AND (EXISTS (SELECT * FROM commande WHERE LOWER(reference) LIKE '%cmd%' AND commande.idlv = vuelv.id) OR LOWER(numero) LIKE '%cmd%')
AND LOWER(tourneelivraison_nom) LIKE '%t0%'
AND LOWER(tourneeenlevement_nom) LIKE '%e0%'
AND statutsuivi = 0
AND contreremboursement <> 0
AND valeurdeclaree <> 0
AND portdu = true
AND dateimpression IS NULL
AND (UNACCENT(LOWER(destinataire_ville)) LIKE UNACCENT('%grenoble%')  OR (destinataire_codepostal) LIKE '%grenoble%')
AND poidstotal BETWEEN 1000.000000 AND 5000.000000
AND LOWER(marchandises) LIKE '%pièces%'
AND ( statutvalo = 0 or statutvalo = 1)
AND (etatlitige = 1 OR etatlitige = 2 OR etatlitige = 3 OR etatlitige = 0)
AND createur = 'Dépôt'
AND (LOWER(conditionscontrat_libelle) LIKE '%%' OR LOWER(conditionscontrat_code) LIKE '%%' OR conditionscontrat_code IS NULL)
AND LOWER(UNACCENT(dernieretrace_acteur)) LIKE LOWER(UNACCENT('%%')) IS NOT FALSE \gset totaux_
SELECT pg_temp.verifie(:totaux_nblv = 1 AND :totaux_nbconteneurs = 2 AND :totaux_poidstotal = 2001, 'filtre complet du dépôt');
SELECT * FROM vuelv
WHERE idexpediteur = :idexp
AND flux = 'Messagerie'
ORDER BY destinataire_nom ASC, id DESC LIMIT 50 OFFSET 10;
SELECT *, 'Période de mars' AS criteres FROM vuelv
WHERE idexpediteur = :idexp
AND datecloture BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'
AND poidstotal BETWEEN 0 AND 100000
AND flux = 'Messagerie'
AND marchandises LIKE 'Pièces%'
AND (contreremboursement <> 0 OR valeurdeclaree <> 0) ORDER BY id ASC;
SELECT COUNT(*) AS nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal)::bigint AS poidstotal FROM vuelv WHERE vuelv.id = ANY(ARRAY(SELECT lv.id FROM lv WHERE lv.numero ILIKE '%L01%' OR lv.referenceinovert ILIKE '%L01%' UNION SELECT conteneur.idlv AS id FROM conteneur WHERE conteneur.numero ILIKE '%L01%'));
SELECT * FROM vuelv WHERE vuelv.id = ANY(ARRAY(SELECT lv.id FROM lv WHERE lv.numero ILIKE '%C01%' OR lv.referenceinovert ILIKE '%C01%' UNION SELECT conteneur.idlv AS id FROM conteneur WHERE conteneur.numero ILIKE '%C01%'))
ORDER BY vuelv.numero ASC LIMIT 20;
SELECT * FROM delaislivraison.delaislivraison('2024-03-01 00:00:00', '2024-03-31 23:59:59', 0, 'J+2'::delaislivraison.delaislivraison, NOW()::TIMESTAMP WITHOUT TIME ZONE)
ORDER BY delaislivraison.datecloture DESC LIMIT 20;
SELECT COUNT(*) as nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal) AS poidstotal, COUNT(*) FILTER (WHERE etatdelaislivraison = 0) AS nblvenretard, COUNT(*) FILTER (WHERE etatdelaislivraison = 1) AS nblvdanslesdelais, COUNT(*) FILTER (WHERE etatdelaislivraison = 2) AS nblvencours FROM delaislivraison.delaislivraison('2024-03-01 00:00:00', '2024-03-31 23:59:59', :idexp, 'J+2'::delaislivraison.delaislivraison, NOW()::TIMESTAMP WITHOUT TIME ZONE) \gset delais_
SELECT pg_temp.verifie(:delais_nblv = 1 AND :delais_nblvenretard = 1, 'délais de livraison : note non livrée, échéance dépassée');
SELECT unnest(enum_range(null, null::delaislivraison.delaislivraison)) AS delaislivraison;
SELECT DISTINCT(instructions) FROM lv WHERE idexpediteur = :idexp AND instructions <> '';
SELECT DISTINCT(marchandise) FROM lv JOIN conteneur ON conteneur.idlv = lv.id WHERE idexpediteur = :idexp AND marchandise <> '';
SELECT DISTINCT(fluxstatique.libelle) FROM lv JOIN fluxstatique ON fluxstatique.id = lv.idflux WHERE idexpediteur = :idexp AND fluxstatique.libelle <> '' AND lv.datecloture BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59';
SELECT DISTINCT libelle FROM flux WHERE idexpediteur = :idexp ORDER BY libelle;
SELECT DISTINCT conditionscontrat.libelle FROM lv JOIN conditionscontrat ON conditionscontrat.code = lv.conditionscontrat WHERE conditionscontrat.libelle <> '' AND idexpediteur = :idexp ORDER BY libelle;
SELECT DISTINCT(dernieretrace_acteur) FROM vuelv WHERE idexpediteur = :idexp ORDER BY dernieretrace_acteur;

\echo '== Impressions du dépôt, lots, consignations'
SELECT * FROM vuelv WHERE dateimpression IS NULL AND datecloture IS NOT NULL  AND contreremboursement <> 0  AND idexpediteur IN (SELECT idtiers FROM expediteur WHERE depotImpression = 1) AND impression = 'Dépôt'::impression AND expediteur_nom = 'DEMO EXPEDITIONS' AND (tournee IS NULL OR tournee NOT IN ('T99')) AND flux NOT IN ('Express') AND dernieretrace_justification IN ('MQP', 'MQT', 'MQD')
ORDER BY destinataire_nom ASC;
SELECT * FROM vuelv WHERE dateimpression IS NULL AND datecloture IS NOT NULL AND idexpediteur IN (SELECT idtiers FROM expediteur WHERE depotImpression = 1) AND impression = 'Dépôt'::impression AND (tournee_nom IN ('T01') OR tournee_nom IS NULL)
ORDER BY id ASC;
SELECT * FROM vuelv WHERE numerolot = :'lotdepot_numero' ORDER BY id ASC;
WITH lot AS
(
	SELECT COUNT(*) nblv, numerolot, datecloture, idflux, idexpediteur FROM lv
	WHERE datecloture IS NOT NULL AND numerolot IS NOT NULL AND idexpediteur IN	(
		SELECT idtiers FROM expediteur
		WHERE depotimpression = 1
		AND LOWER(expediteur.nomcomplet) LIKE LOWER('%démo%')
	)
	AND idflux IN (SELECT id FROM fluxstatique WHERE impression = 'Dépôt')
	GROUP BY numerolot, datecloture, idflux, idexpediteur
	ORDER BY numerolot DESC
	LIMIT 10
)
SELECT lot.numerolot, lot.nblv, lot.datecloture, expediteur.nomcomplet expediteur, fluxstatique.impression FROM lot
JOIN expediteur ON expediteur.idtiers = lot.idexpediteur
JOIN fluxstatique ON fluxstatique.id = lot.idflux
ORDER BY numerolot DESC;
SELECT COUNT(DISTINCT numerolot) nbconsignations FROM lv
JOIN expediteur ON expediteur.idtiers = lv.idexpediteur
WHERE datecloture BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'
AND LOWER(nomcomplet) LIKE LOWER('%démo%')
AND LOWER(numero) LIKE LOWER('%0%')
AND type = 'Standard' \gset conso_
SELECT * FROM vueconsignation
WHERE datecloture BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'
AND LOWER(nomcomplet) LIKE LOWER('%démo%')
AND type = 'Standard'
ORDER BY datecloture DESC LIMIT 10;
SELECT pg_temp.verifie((SELECT count(*) FROM vueconsignation) = (SELECT COUNT(DISTINCT numerolot) FROM lv JOIN expediteur ON expediteur.idtiers = lv.idexpediteur),
                       'consignations : total et liste sans filtre');

\echo '== Colis, flux, lignes de facture, litiges'
SELECT id AS idcolis, numero AS numcolis FROM conteneur WHERE idlv = :idlvdepot ORDER BY id LIMIT 1 \gset
UPDATE conteneur SET poidsconstate = 1200 WHERE id = :idcolis;
UPDATE conteneur SET marchandise = 'Pièces moteur' WHERE id = :idcolis;
CALL modificationpoids(:idlvdepot);
SELECT pg_temp.verifie((SELECT poidstotal = 2200 AND poidstotalconstate = 1200 FROM vuelv WHERE id = :idlvdepot), 'poids constaté');
SELECT * FROM vueconteneur WHERE idlv IN (:idlvdepot) ORDER BY idlv, id;
SELECT * FROM vueconteneur WHERE lv_numero = :'lvdepot_numero';
SELECT * FROM vueconteneur WHERE numero = :'numcolis';
SELECT DISTINCT numero FROM lv WHERE id IN (SELECT idlv FROM conteneur WHERE numero = :'numcolis');
SELECT * FROM vueflux WHERE idtiers = :idexp ORDER BY libelle ASC;
INSERT INTO flux(libelle, impression, idexpediteur)
VALUES('Palettes', 'Locale', :idexp);
UPDATE flux SET libelle = 'Palettes lourdes'
WHERE id = currval('cle_flux');
DELETE FROM flux WHERE id = currval('cle_flux');
CALL facture.insere_lignefacture(:idlvdepot, 'HAYON'::character varying, 'Livraison avec hayon'::character varying, 2, 1500);
SELECT * FROM facture.vuelignefacture WHERE facture.vuelignefacture.lv_id = :idlvdepot ORDER BY libelle ASC;
SELECT id AS idligne FROM facture.lignefacture WHERE idlv = :idlvdepot AND reference = 'HAYON' \gset
CALL facture.modification_lignefacture(:idlvdepot, :idligne, 'HAYON'::character varying, 'Hayon'::character varying, 3, 1500);
SELECT pg_temp.verifie((SELECT quantite = 3 AND montantht = 4500 AND valeur = 1500 FROM facture.vuelignefacture WHERE id = :idligne),
                       'modification d''une ligne de facture');
CALL facture.suppression_lignefacture('{}'::INTEGER[]);
SELECT format($t$CALL facture.suppression_lignefacture('{{%s, %s}}'::INTEGER[]);$t$, :idlvdepot, :idligne) \gexec
SELECT pg_temp.verifie(NOT EXISTS (SELECT 1 FROM facture.lignefacture WHERE id = :idligne), 'suppression d''une ligne de facture');
SELECT pg_temp.verifie((SELECT array_agg(routine || ' ' || argument ORDER BY id) FROM appelroutine WHERE routine LIKE 'facture.%')
                       = ARRAY['facture.insere_lignedefacture ' || :idexp || ' ' || :idlvdepot || ' 1250 Transport express',
                               'facture.insere_lignefacture ' || :idlvdepot || ' HAYON Livraison avec hayon 2 1500',
                               'facture.modification_lignefacture ' || :idlvdepot || ' ' || :idligne || ' HAYON Hayon 3 1500',
                               'facture.suppression_lignefacture {}',
                               'facture.suppression_lignefacture {{' || :idlvdepot || ',' || :idligne || '}}'],
                       'appels des procédures de facturation enregistrés');
-- Invalid inputs are refused and leave nothing behind.
DO $$
DECLARE
    note bigint := (SELECT max(id) FROM lv);
BEGIN
    BEGIN
        CALL facture.insere_lignedefacture(-1, note, 100, NULL);
        RAISE EXCEPTION 'une ligne de tarif a été acceptée pour un autre expéditeur';
    EXCEPTION WHEN raise_exception THEN
        IF SQLERRM NOT LIKE '%n''appartient pas%' THEN RAISE; END IF;
    END;
    BEGIN
        CALL facture.suppression_lignefacture('{1, 2, 3}'::INTEGER[]);
        RAISE EXCEPTION 'un tableau sans paires a été accepté';
    EXCEPTION WHEN raise_exception THEN
        IF SQLERRM NOT LIKE 'Paires%' THEN RAISE; END IF;
    END;
END $$;
INSERT INTO etapelitige(idlv, observation, dateobservation, rapporteur)
VALUES(:idlvdepot, 'Colis abîmé à la livraison', '2024-03-05 10:00:00', 'Jean Dupont');
INSERT INTO etapelitige(idlv, observation, rapporteur)
VALUES(:idlvdepot, 'Fermeture du dossier litige : avoir émis', 'Service client');
SELECT * FROM vueetapelitige WHERE vueetapelitige.idlv = :idlvdepot ORDER BY datecreation;
SELECT pg_temp.verifie((SELECT etatlitige FROM vuelv WHERE id = :idlvdepot) = 3, 'litige fermé');

\echo '== Tournées, zones et villes'
INSERT INTO tournee.tournee (nom, groupe, type) VALUES ('T02', 'Sud', 'Livraison');
UPDATE tournee.tournee SET nom = 'T02', groupe = NULL, type = 'Livraison' WHERE id = currval('tournee.tournee_id_seq');
SELECT id AS idt02 FROM tournee.tournee WHERE nom = 'T02' \gset
SELECT * FROM tournee.tournee ORDER BY nom ASC;
SELECT DISTINCT nom FROM tournee.tournee WHERE tournee.type = 'Livraison'::tournee.type ORDER BY nom;
SELECT DISTINCT groupe FROM tournee.tournee ORDER BY groupe;
INSERT INTO tournee.zone(pays, departement, codepostal, ville)
VALUES('fr', '38', '38100', 'GRENOBLE')
ON CONFLICT DO NOTHING;
INSERT INTO tournee.zonetournee(idzone, plagecloture, idtournee)
SELECT zone.id, '[14:00,18:00)', :idt02 FROM tournee.zone
WHERE pays = 'fr' AND departement = '38' AND codepostal = '38100' AND ville = 'GRENOBLE' AND rue = '' AND numero = '';
SELECT DISTINCT plagecloture FROM tournee.zonetournee WHERE idtournee = :idt02 ORDER BY plagecloture;
SELECT tournee.zone.* FROM tournee.zonetournee
JOIN tournee.zone ON zone.id = zonetournee.idzone
WHERE idtournee = :idt02
 AND plagecloture = '[14:00:00,18:00:00)'
AND pays || ' ' || departement || ' ' || codepostal || ' ' || UNACCENT(ville) || ' ' || numero || ' ' || UNACCENT(rue)  ILIKE UNACCENT('%grenoble%')
ORDER BY departement, codepostal, ville, rue, numero;
SELECT tournee.ville.* FROM tournee.villetournee
JOIN tournee.ville ON ville.id = villetournee.idville
WHERE idtournee = (SELECT id FROM tournee.tournee WHERE nom = 'T01')
 AND plagecloture = '[08:00,12:00)'
AND codepostal || ' ' || ville ILIKE '%lyon%'
ORDER BY codepostal, ville;
SELECT *, tournee_groupe AS groupe, tournee_nom AS nom FROM tournee.vuezonetournee WHERE plagecloture && '[15:00,16:00)' AND tournee_type = 'Livraison'::tournee.type AND LOWER(pays) = LOWER('FR') AND departement = '38' AND codepostal = '38100' AND LOWER(UNACCENT(ville)) = LOWER(UNACCENT('Grenoble')) AND LOWER(UNACCENT(rue)) = LOWER(UNACCENT('')) AND LOWER(numero) = LOWER('') \gset zone_
SELECT pg_temp.verifie(:'zone_nom' = 'T02', 'recherche de zone par chevauchement');
UPDATE tournee.zonetournee SET plagecloture = '[13:00,17:00)' WHERE idtournee = :idt02 AND plagecloture = '[14:00,18:00)';
INSERT INTO tournee.zonetournee(idzone, plagecloture, idtournee)
SELECT idzone, '[17:00,19:00)', idtournee FROM tournee.zonetournee
WHERE idtournee = :idt02 AND plagecloture = '[13:00,17:00)';
DELETE FROM tournee.zonetournee WHERE plagecloture = '[17:00,19:00)' AND idtournee = :idt02;
SELECT UNACCENT(ville) as ville_sans_accent, * FROM tournee.vuezonetournee;
BEGIN;
DELETE FROM tournee.zonetournee WHERE idzone = :zone_zone_id;
INSERT INTO tournee.zonetournee (idzone, idtournee, plagecloture) VALUES (:zone_zone_id, (SELECT id FROM tournee.tournee WHERE nom = 'T01'), '[08:00,12:00)');COMMIT;
DELETE FROM tournee.zonetournee
WHERE idtournee = :idt02
AND plagecloture = '[13:00,17:00)'
AND idzone IN (:zone_zone_id);
SELECT * FROM tourneestatique ORDER BY nom ASC;
SELECT DISTINCT nom FROM tourneestatique WHERE tourneestatique.type = 'Enlèvement'::tournee.type ORDER BY nom;
UPDATE lv SET idtournee = :idtourneeenl WHERE idtournee = :idtourneeliv AND datecloture >= '2024-03-01 00:00:00' AND datecloture <= '2024-03-31 23:59:59';
SELECT synctourneelv(id) FROM lv WHERE datecloture >= '2024-03-01 00:00:00' AND datecloture <= '2024-03-31 23:59:59' AND idtournee = :idtourneeenl;
SELECT pg_temp.verifie((SELECT idtournee FROM lv WHERE id = :idlvdepot) = :idtourneeliv, 'recalcul de la tournée d''une note');
DELETE FROM tournee.tournee WHERE id = :idt02;

\echo '== Sous-traitance'
SELECT id AS idst FROM intervenant WHERE qualifiant = 'DP' \gset
SELECT format($t$CALL send_scontr('{%s}'::INTEGER[], %s);$t$, :idlvdepot, :idst) \gexec
CALL send_pickup('{}'::INTEGER[], :idst);
SELECT pg_temp.verifie((SELECT s.type = 'Scontr' AND s.idrecepteur = :idst AND s.idtournee = :idtourneeliv
                          FROM lv l JOIN soustraitance s ON s.id = l.idsoustraitance WHERE l.id = :idlvdepot),
                       'sous-traitance des notes');
SELECT * FROM vuesoustraitance
WHERE datedepart >= '2024-01-01 00:00:00'
AND LOWER(recepteur_nom1) LIKE '%sous-traitant%'
AND LOWER(tournee) LIKE '%t0%'

ORDER BY datedepart DESC \gset st_
SELECT pg_temp.verifie(:st_nblv = 1, 'liste des sous-traitances');
SELECT * FROM vuesoustraitance WHERE dateimpression IS NULL;
SELECT * FROM vuelvsoustraitance WHERE idsoustraitance = :st_id ORDER BY destinataire_nom ASC;
UPDATE soustraitance SET dateimpression = NOW() WHERE id IN (:st_id);
UPDATE lv SET dateimpression = NOW() WHERE dateimpression IS NULL AND idsoustraitance IN (:st_id);
SELECT format($t$CALL send_scontr(%s, '{%s}'::CHARACTER VARYING[]);$t$, :idst, :'st_numero') \gexec
CALL send_pickup('{}'::CHARACTER VARYING[]);
SELECT pg_temp.verifie((SELECT dateenvoi IS NOT NULL FROM soustraitance WHERE id = :st_id), 'renvoi des messages');
SELECT pg_temp.verifie((SELECT count(*) FROM appelroutine WHERE routine IN ('send_scontr', 'send_pickup')) = 4,
                       'appels des procédures de sous-traitance enregistrés');

\echo '== Import de lettres de voiture du dépôt'
SELECT nextnumero('J') AS numero \gset lotimport_
INSERT INTO lv(contreremboursementdeclare, idadressedestination, idadresseexpedition, idexpediteur, idflux, instructions, message, numerolot, portdu, referenceinovert, regime, tag, valeurdeclaree) VALUES(0, :iddest, :idexpadr, :idexp, :idflux, '', '', :'lotimport_numero', 'f', 'INV-1', 'Express', '', 0);
INSERT INTO conteneur(idlv, numero, poidsdeclare, marchandise) VALUES(currval('cle_lv'), 'X01ABC0001', 2500, 'Textile');
INSERT INTO optionlv(idlv, idoption, quantite) VALUES(currval('cle_lv'), idoption('HAY'), '2');
INSERT INTO commande(reference, idlv) VALUES('CMD-IMP-1', currval('cle_lv'));
INSERT INTO tracereport(date, situation, justification, idacteur, idlv) VALUES(NOW(), 'COM', 'CFM', id_acteur(transporteur_nomcommercial()) ,currval('cle_lv'));
CALL nouvelimportlv(currval('cle_lv'));
SELECT pg_temp.verifie((SELECT options = 'HAY#2#' AND nbcolis = 1 FROM vuelv WHERE numerolot = :'lotimport_numero'), 'note importée');
SELECT pg_temp.verifie((SELECT a.nom FROM tracereport r JOIN acteurstatique a ON a.id = r.idacteur
                         WHERE r.idlv = currval('cle_lv')) = 'Transports Démo', 'acteur transporteur de l''import');
DELETE FROM lv WHERE numerolot = :'lotimport_numero' AND NOT EXISTS (SELECT * FROM conteneur WHERE idlv = lv.id);
DO $$ BEGIN
    BEGIN
        INSERT INTO optionlv(idlv, idoption, quantite) VALUES(currval('cle_lv'), idoption('ZZZ'), '1');
        RAISE EXCEPTION 'idoption d''un code inconnu aurait dû échouer';
    EXCEPTION WHEN raise_exception THEN
        IF SQLERRM <> 'Option inconnue : ZZZ' THEN RAISE; END IF;
    END;
END $$;

\echo '== Expéditeur : saisie avec groupage'
SELECT id AS idexpadr2 FROM adressestatique WHERE reference = 'EXP001' AND libelle = 'Siège' \gset
SELECT id FROM lv
WHERE datecloture IS NULL  AND
dateclotureprevue <= NOW() AND
idadresseexpedition = :idexpadr2 AND
idadressedestination = :iddest AND
idflux = :idflux AND
idexpediteur = :filtre AND
portdu = 'f' AND
((SELECT limitecolis FROM expediteur WHERE expediteur.idtiers = :filtre) >= (SELECT COUNT(*) FROM conteneur WHERE conteneur.idlv = lv.id) + 2) 
 AND ((SELECT STRING_AGG(option.code, ',' ORDER BY option.code) FROM optionlv JOIN option ON optionlv.idoption = option.id WHERE optionlv.idlv = lv.id)  =('HAY,LSA')::text)

 ORDER BY (SELECT COUNT(*) FROM conteneur WHERE conteneur.idlv = lv.id) DESC;
INSERT INTO lv (portdu, contreremboursementdeclare, valeurdeclaree, idflux, idadresseexpedition, idadressedestination, idexpediteur, message, instructions) VALUES ('f', 1500, 0, :idflux, :idexpadr2, :iddest, :filtre, 'Fragile', 'Quai 3');
INSERT INTO conteneur(idlv, poidsdeclare, marchandise, operateur, tag) VALUES(currval('cle_lv'), 334, 'Textile', 'Quai 1', 'x#imprimante1');
INSERT INTO conteneur(idlv, poidsdeclare, marchandise, operateur, tag) VALUES(currval('cle_lv'), 333, 'Textile', 'Quai 1', 'x#imprimante1');
INSERT INTO conteneur(idlv, poidsdeclare, marchandise, operateur, tag) VALUES(currval('cle_lv'), 333, 'Textile', 'Quai 1', 'x#imprimante1');
INSERT INTO commande(idlv, reference) VALUES(currval('cle_lv'), 'REF-A');INSERT INTO optionlv(idlv, idoption) VALUES(currval('cle_lv'), idoption('HAY'));
INSERT INTO optionlv(idlv, idoption) VALUES(currval('cle_lv'), idoption('LSA'));

SELECT currval('cle_lv') AS cle \gset saisie_
SELECT id FROM lv
WHERE datecloture IS NULL  AND
dateclotureprevue <= NOW() AND
idadresseexpedition = :idexpadr2 AND
idadressedestination = :iddest AND
idflux = :idflux AND
idexpediteur = :filtre AND
portdu = 'f' AND
((SELECT limitecolis FROM expediteur WHERE expediteur.idtiers = :filtre) >= (SELECT COUNT(*) FROM conteneur WHERE conteneur.idlv = lv.id) + 1) 
 AND ((SELECT STRING_AGG(option.code, ',' ORDER BY option.code) FROM optionlv JOIN option ON optionlv.idoption = option.id WHERE optionlv.idlv = lv.id)  =('HAY,LSA')::text)

 ORDER BY (SELECT COUNT(*) FROM conteneur WHERE conteneur.idlv = lv.id) DESC \gset groupage_
SELECT pg_temp.verifie(:groupage_id = :saisie_cle, 'requête de groupage');
UPDATE lv SET instructions = 'Autre' WHERE id = :groupage_id AND COALESCE(instructions, '') = '';
UPDATE lv SET message = 'Autre' WHERE id = :groupage_id AND COALESCE(message, '') = '';
UPDATE lv SET valeurdeclaree = valeurdeclaree + 0 WHERE id = :groupage_id;
UPDATE lv SET contreremboursementdeclare = contreremboursementdeclare + 500 WHERE id = :groupage_id;
INSERT INTO conteneur(idlv, poidsdeclare, marchandise) VALUES(:groupage_id, 1000, 'Textile');
INSERT INTO commande(idlv, reference) VALUES(:groupage_id, 'REF-A') ON CONFLICT DO NOTHING;
INSERT INTO commande(idlv, reference) VALUES(:groupage_id, 'REF-B') ON CONFLICT DO NOTHING;INSERT INTO optionlv(idlv, idoption) VALUES(:groupage_id, idoption('HAY'))ON CONFLICT DO NOTHING;
SELECT pg_temp.verifie((SELECT nbcolis = 4 AND contreremboursement = 2000 AND message = 'Fragile' AND options = 'HAY#1#LSA#1#'
                          FROM vuelv WHERE id = :groupage_id), 'groupage sur la note ouverte');
DO $$ BEGIN
    BEGIN
        INSERT INTO commande(idlv, reference) VALUES(currval('cle_lv'), 'REF-A');
        RAISE EXCEPTION 'une référence de commande en double aurait dû être refusée';
    EXCEPTION WHEN unique_violation THEN NULL;
    END;
END $$;

\echo '== Expéditeur : colis et étiquettes'
SELECT * FROM vueconteneur WHERE idlv = :groupage_id ORDER BY id ASC;
SELECT * FROM vueconteneur WHERE lv_datecloture IS NULL ORDER BY idlv ASC, id ASC;
SELECT * FROM vueconteneur WHERE idlv IN
(
	SELECT lv.id
	FROM lv
	JOIN fluxstatique ON fluxstatique.id = lv.idflux
	WHERE idexpediteur =
	:filtre
	AND datecloture IS NULL
	AND fluxstatique.libelle <> 'Enlèvement'
	AND EXISTS
	(
		SELECT * FROM conteneur
		WHERE conteneur.idlv = lv.id AND
		conteneur.dateimpression IS NULL
	)
) ORDER BY idlv ASC, id ASC;
SELECT DISTINCT REVERSE(SPLIT_PART(REVERSE(conteneur.tag), '#', 1)) as nom_imprimante FROM conteneur JOIN lv ON conteneur.idlv = lv.id WHERE lv.idexpediteur = :filtre AND conteneur.dateimpression IS NULL AND COALESCE(REVERSE(SPLIT_PART(REVERSE(conteneur.tag), '#', 1)), '') <> '' AND POSITION('#' IN conteneur.tag) <> 0 \gset imp_
SELECT pg_temp.verifie(:'imp_nom_imprimante' = 'imprimante1', 'imprimantes des colis');
SELECT *FROM vueconteneur WHERE idlv IN (SELECT DISTINCT conteneur.idlv FROM conteneur JOIN lv ON conteneur.idlv = lv.id WHERE lv.idexpediteur = :filtre
 AND conteneur.dateimpression IS NULL AND REVERSE(SPLIT_PART(REVERSE(conteneur.tag), '#', 1)) = 'imprimante1') ORDER BY idlv ASC, id ASC;
UPDATE conteneur SET tag = REVERSE(SUBSTRING(REVERSE(tag), POSITION('#' IN REVERSE(tag)) + 1, LENGTH(tag))) WHERE id IN(SELECT id FROM conteneur WHERE idlv = :groupage_id);
SELECT pg_temp.verifie((SELECT count(*) FROM conteneur WHERE idlv = :groupage_id AND tag = 'x') = 3, 'nettoyage des étiquettes');
UPDATE conteneur SET dateimpression = NOW() WHERE dateimpression IS NULL AND idlv = :groupage_id RETURNING id;
SELECT idlv, numero, marchandise, COALESCE(poidsconstate, poidsdeclare) AS poids FROM conteneur WHERE idlv IN (:groupage_id) ORDER BY id;
SELECT DISTINCT numero FROM lv WHERE id IN (SELECT idlv FROM conteneur WHERE numero = (SELECT min(numero) FROM conteneur WHERE idlv = :groupage_id));

\echo '== Expéditeur : listes, clôture, journal'
SELECT * FROM vuelv WHERE datecloture IS NULL AND idexpediteur = :filtre AND flux = 'Messagerie' AND dateclotureprevue <= NOW() AND destinataire_codepostal LIKE '38%' AND (LOWER(destinataire_nom) LIKE '%atelier%' OR LOWER(destinataire_reference) LIKE '%atelier%')
ORDER BY destinataire_nom ASC;
SELECT DISTINCT fluxstatique.libelle AS flux FROM lv
JOIN fluxstatique ON fluxstatique.id = lv.idflux
WHERE datecloture IS NULL AND
lv.idexpediteur = :filtre
ORDER BY flux ASC;
SELECT * FROM vuelv WHERE flux = 'Enlèvement' AND idexpediteur = :filtre ORDER BY id DESC LIMIT 1;
SELECT * FROM vuelv WHERE id = :groupage_id;
UPDATE lv SET dateclotureprevue = '2020-01-01', datemodification = NOW() WHERE idexpediteur = :filtre AND id IN (:groupage_id);
-- Closing: one block per group of flow and sending address, numbered and
-- handed to the closing procedure only when notes of the group were
-- closed. The first group has no due note.
SELECT format($t$DO $zyl1$ BEGIN UPDATE lv SET numerolot = (SELECT nextnumero('J')) WHERE idexpediteur = %s AND dateclotureprevue < NOW() AND id IN (-1) AND datecloture = NOW(); IF FOUND THEN CALL cloture(currentnumero('J')); END IF; END $zyl1$;$t$, :'filtre') \gexec
SELECT pg_temp.verifie(NOT EXISTS (SELECT 1 FROM appelroutine WHERE routine = 'cloture' AND argument IS NULL)
                       AND currentnumero('J') = :'lotimport_numero',
                       'un groupe sans note échue ne tire pas de numéro et n''appelle pas la clôture');
BEGIN;
UPDATE lv SET datecloture = NOW() WHERE idexpediteur = :filtre AND dateclotureprevue < NOW() AND id IN (:groupage_id) AND datecloture IS NULL;
SELECT format($t$DO $zyl1$ BEGIN UPDATE lv SET numerolot = (SELECT nextnumero('J')) WHERE idexpediteur = %s AND dateclotureprevue < NOW() AND id IN (%s) AND datecloture = NOW(); IF FOUND THEN CALL cloture(currentnumero('J')); END IF; END $zyl1$;$t$, :'filtre', :groupage_id) \gexec
COMMIT;
SELECT numerolot AS lotexp, datecloture AS datecloture FROM lv WHERE id = :groupage_id \gset clos_
SELECT pg_temp.verifie(:'clos_lotexp' = currentnumero('J')
                       AND (SELECT nblv FROM lotcloture WHERE numerolot = :'clos_lotexp') = 1, 'clôture et numéro de lot');
SELECT * FROM vueLV
WHERE datecloture IS NOT NULL AND id IN (:groupage_id) ORDER BY SUBSTR(destinataire_codepostal, 1, 2) ASC, poidstotal DESC;
SELECT * FROM vueLV
WHERE idflux = :idflux AND
date_trunc('second', datecloture) = date_trunc('second', :'clos_datecloture'::timestamp) AND
idexpediteur = :filtre
 ORDER BY destinataire_nom;
SELECT t.datecloture AS date, nblv, idflux, fluxstatique.libelle AS flux, fluxstatique.impression FROM
(SELECT date_trunc('second', datecloture) AS datecloture, idflux, COUNT(*) AS nblv
FROM lv
WHERE datecloture IS NOT NULL AND
idexpediteur = :filtre
GROUP BY 1, 2
ORDER BY 1 DESC
LIMIT 10) t
JOIN fluxstatique ON fluxstatique.id = t.idflux
ORDER BY 1 DESC, 4;
SELECT COUNT(*) AS nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal) AS poidstotal FROM vuelv WHERE
	datecloture IS NOT NULL AND
	 idexpediteur = :filtre AND datecloture BETWEEN '2020-01-01 00:00:00' AND '2099-12-31 23:59:59' AND
	(destinataire_reference ILIKE '%DEST%' OR LOWER(destinataire_nom) LIKE '%atelier%') AND
	flux = 'Messagerie' AND (EXISTS (SELECT * FROM commande WHERE LOWER(reference) LIKE '%ref%' AND commande.idlv = vuelv.id) OR LOWER(numero) LIKE '%ref%') AND LOWER(expediteur_nom) LIKE '%demo%' AND LOWER(marchandises) LIKE '%textile%' AND SUBSTR(destinataire_codepostal, 1, 2) IN ('38') AND poidstotal BETWEEN 1000.000000 AND 9000.000000 AND contreremboursement <> 0 \gset hist_
SELECT pg_temp.verifie(:hist_nblv = 1 AND :hist_nbconteneurs = 4, 'recherche des notes clôturées');
UPDATE lv SET dateimpression = NOW() WHERE idexpediteur = :filtre AND id IN (:groupage_id);
INSERT INTO demandesuppressionlv(idlv, motif)
SELECT id, 'Envoi annulé par le client'
FROM lv
WHERE id IN (:groupage_id) AND datecloture IS NOT NULL AND lv.id NOT IN (SELECT idlv FROM demandesuppressionlv) AND idexpediteur = :filtre;
SELECT id FROM fluxstatique WHERE libelle = 'Express' AND impression = 'Locale';
INSERT INTO fluxstatique(libelle, impression) VALUES('Express', 'Locale');
UPDATE lv SET idflux = (SELECT id FROM fluxstatique WHERE libelle = 'Express' AND impression = 'Locale') WHERE id IN (:groupage_id) AND idexpediteur = :filtre;
DELETE FROM lv WHERE idexpediteur = :filtre
AND datecloture IS NULL
AND id IN (-1);
SELECT * FROM vuedemandesuppressionlv
ORDER BY datedemande DESC;
SELECT pg_temp.verifie((SELECT motif FROM vuedemandesuppressionlv WHERE idlv = :groupage_id) = 'Envoi annulé par le client',
                       'demande de suppression');

\echo '== Expéditeur : profil, listes de libellés, messages, paramètres'
UPDATE tiers SET fax = '0472000009', mail = 'contact@demo-expeditions.example', telfixe = '0472000001', telport = '0600000001' WHERE id = :filtre;
UPDATE expediteur SET nomcomplet = 'Démo Expéditions', numerocontrat = 'CTR-DEMO-0001' WHERE idtiers = :filtre;
UPDATE expediteur SET idadressedefaut = (SELECT min(id) FROM adresse WHERE idtiers = :idexp) WHERE idtiers = :idexp AND EXISTS (SELECT 1 FROM adresse WHERE id = (SELECT min(id) FROM adresse WHERE idtiers = :idexp) AND (idtiers = :idexp OR idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = :idexp)));
SELECT * FROM vueadresse WHERE vueadresse.id IN (SELECT vuecarnet.idadresse FROM vuecarnet WHERE idexpediteur = :filtre);
SELECT * FROM marchandise WHERE idexpediteur = :filtre ORDER BY libelle;
INSERT INTO marchandise(libelle, idexpediteur)
SELECT 'Électroménager', :filtre AS idexpediteur
EXCEPT SELECT libelle, idexpediteur FROM marchandise;
INSERT INTO marchandise(libelle, idexpediteur)
SELECT 'Électroménager', :filtre AS idexpediteur
EXCEPT SELECT libelle, idexpediteur FROM marchandise;
SELECT pg_temp.verifie((SELECT count(*) FROM marchandise WHERE libelle = 'Électroménager') = 1, 'ajout d''un libellé');
SELECT libelle FROM instructions WHERE idexpediteur = :filtre;
DELETE FROM operateur WHERE idexpediteur = :filtre;
INSERT INTO operateur(libelle, idexpediteur) VALUES('Quai 2', :filtre);
DELETE FROM marchandise WHERE libelle = 'Électroménager' AND idexpediteur = :filtre;
SELECT * FROM vueflux WHERE idtiers = :filtre;
SELECT * FROM vuemessage WHERE NOW() >= debut AND (fin >= NOW() OR fin IS NULL) AND idexpediteur = :filtre ORDER BY debut DESC LIMIT 1 \gset msg_
UPDATE message SET fin = NOW() WHERE id = :msg_id AND idexpediteur = :filtre;
SELECT valeur FROM parametres WHERE cle = 'referenceinovert';
SELECT valeur FROM parametres WHERE cle = 'nom';

\echo '== Expéditeur : adresses, références de commande, carnet d''adresses'
INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, nom) VALUES(:idexp, 'Quai nord', '1 ALL DES PEUPLIERS', '', '', '', '69009', 'LYON', 'fr', 'nord', 'DEMO NORD');
UPDATE adresse SET libelle = 'Quai Nord', ligne1 = '1 ALL DES PEUPLIERS', ligne2 = '', ligne3 = '', ligne4 = '', codepostal = '69009', ville = 'LYON', pays = 'fr', tag = 'nord', nom = 'DEMO NORD' WHERE id = currval('cle_adresse') AND (idtiers = :filtre OR idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = :filtre));
DELETE FROM adresse WHERE id = currval('cle_adresse') AND (idtiers = :filtre OR idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = :filtre));
SELECT * FROM commande WHERE idlv = :groupage_id ORDER BY reference;
INSERT INTO commande(idlv, reference) SELECT :groupage_id, 'REF-C' WHERE EXISTS (SELECT 1 FROM lv WHERE id = :groupage_id AND idexpediteur = :filtre);
DELETE FROM commande WHERE id IN (SELECT id FROM commande WHERE reference = 'REF-C') AND idlv IN (SELECT id FROM lv WHERE idexpediteur = :filtre);
SELECT DISTINCT numero FROM lv WHERE id IN (SELECT idlv FROM commande WHERE reference = 'REF-A');
SELECT * FROM vuecarnet WHERE idexpediteur = :filtre AND pays = 'fr' AND ville = 'LYON' AND SUBSTR(codepostal, 1, 2) = '69'
ORDER BY nomcomplet ASC;
SELECT DISTINCT(ville) FROM vuecarnet
WHERE idexpediteur = :filtre;
SELECT DISTINCT(pays) FROM vuecarnet
WHERE idexpediteur = :filtre;
INSERT INTO tiers(reference, telfixe, mail) VALUES('DEST003', '0450000000', 'anne@example.org');
INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag)
VALUES(currval('cle_tiers'), 'Maison', '3 CHE DES ALPAGES', '', '', '', '74000', 'ANNECY', 'fr', '');
INSERT INTO contact(idtiers, idexpediteur) VALUES(currval('cle_tiers'), :filtre);
INSERT INTO particulier(idcontact, nom, prenom, civilite) VALUES(currval('cle_tiers'), 'MARTIN', 'Anne', 'Mme');
SELECT id AS iddest3 FROM vuecarnet WHERE reference = 'DEST003' \gset
SELECT pg_temp.verifie((SELECT type = 'particulier' AND nomcomplet = 'Mme MARTIN Anne' AND idadresse IS NOT NULL
                          FROM vuecarnet WHERE id = :iddest3), 'entrée de carnet créée');
UPDATE tiers SET reference = 'DEST003', fax = '', telfixe = '0450000001', telport = '', mail = '' WHERE id = :iddest3 AND id IN (SELECT idtiers FROM contact WHERE idexpediteur = :filtre);
UPDATE particulier SET nom = 'MARTIN', prenom = 'Anne', civilite = NULL WHERE idcontact = :iddest3 AND idcontact IN (SELECT idtiers FROM contact WHERE idexpediteur = :filtre);
INSERT INTO tiers(reference) VALUES('DEST004');
INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag)
VALUES(currval('cle_tiers'), 'Usine', 'ZI DES BROTTEAUX', '', '', '', '01000', 'BOURG-EN-BRESSE', 'fr', '');
INSERT INTO contact(idtiers, idexpediteur) VALUES(currval('cle_tiers'), :filtre);
INSERT INTO entreprise(idcontact, statut, raisonsociale, siren) VALUES(currval('cle_tiers'), 'SA', 'BRESSE INDUSTRIE', '900000005');
UPDATE entreprise SET statut = 'SAS', raisonsociale = 'BRESSE INDUSTRIE', siren = '900000005' WHERE idcontact = currval('cle_tiers') AND idcontact IN (SELECT idtiers FROM contact WHERE idexpediteur = :filtre);
DELETE FROM tiers WHERE id  IN (:iddest3) AND id IN (SELECT idtiers FROM contact WHERE idexpediteur = :filtre);
SELECT pg_temp.verifie(NOT EXISTS (SELECT 1 FROM vuecarnet WHERE id = :iddest3) AND NOT EXISTS (SELECT 1 FROM adresse WHERE idtiers = :iddest3),
                       'suppression d''une entrée de carnet');

\echo '== Suivi : événements de colis et rapports de lettre de voiture'
SELECT * FROM acteur ORDER BY libelle ASC;
SELECT * FROM acteurstatique WHERE nom = 'Livreur Martin';
INSERT INTO acteurstatique(nom) SELECT 'Livreur Martin' AS nom EXCEPT SELECT nom FROM acteurstatique;
INSERT INTO acteurstatique(nom) SELECT 'Livreur Martin' AS nom EXCEPT SELECT nom FROM acteurstatique;
SELECT pg_temp.verifie((SELECT count(*) FROM acteurstatique WHERE nom = 'Livreur Martin') = 1, 'acteur ajouté une fois');
UPDATE visibilitetypetrace SET visibilite = 'Invisible'
 WHERE id IN (7, 8);
SELECT * FROM visibilitetypetrace WHERE visibilite = 'Visible' ORDER BY id ASC;
SELECT * FROM visibilitetypetracereport WHERE visibilite = 'Visible' ORDER BY id ASC;
UPDATE visibilitetypetracereport SET visibilite = 'Visible'
 WHERE id IN (7)
;
SELECT min(numero) AS numcolis2 FROM conteneur WHERE idlv = :groupage_id \gset
INSERT INTO trace(date, situation, justification, note, idacteur, idconteneur, latitude, longitude, reference) VALUES('2024-03-05 09:12:00', 'ECH', 'CFM', 'Pris en charge au quai', id_acteur('Livreur Martin'), (SELECT id FROM conteneur WHERE numero = :'numcolis2' ORDER BY id DESC LIMIT 1), 45764043, 4835659, :'numcolis2');
INSERT INTO trace(date, situation, justification, note, idacteur, idconteneur) SELECT '2024-03-05 15:40:00' AS date, 'LIV' AS situation, 'CFM' AS justification, 'Remis en main propre' AS note, (SELECT id FROM acteurstatique WHERE acteurstatique.nom = 'Livreur Martin' LIMIT 1) AS idacteur, conteneur.id AS idconteneur FROM conteneur WHERE conteneur.idlv = :groupage_id;
SELECT nextval('trace_lot'::regclass) AS numerolot \gset scan_
INSERT INTO trace(situation,justification, note, idacteur, date, idconteneur, idtraceur, reference, latitude, longitude, lot) VALUES('LIV', 'ABS', 'Absent, avis déposé', id_acteur('Livreur Martin'), '2024-03-06 11:00:00', (SELECT id FROM conteneur WHERE numero = 'INCONNU-1' ORDER BY id DESC LIMIT 1), traceur.id_traceur(CURRENT_USER::character varying,'Ordinateur'::character varying, null::character varying, 'Linux 6.1.0 64 bits'::character varying, null::character varying, 'PINTRAL'::character varying,'3.0.0.0'::character varying), 'INCONNU-1', 45000000, 5000000, :'scan_numerolot');
INSERT INTO trace(situation,justification, note, idacteur, date, idconteneur, idtraceur, lot) VALUES('ECH', 'MQP', 'Manque un colis', id_acteur('Livreur Martin'), '2024-03-06 12:00:00', (SELECT id FROM conteneur WHERE numero = :'numcolis2' ORDER BY id DESC LIMIT 1), traceur.id_traceur(CURRENT_USER::character varying,'Ordinateur'::character varying, null::character varying, 'Linux 6.1.0 64 bits'::character varying, null::character varying, 'PINTRAL'::character varying,'3.0.0.0'::character varying), :'scan_numerolot');
CALL korvum.pointagetosuivi(:scan_numerolot);
SELECT pg_temp.verifie((SELECT count(*) FROM traceur.traceur) = 1, 'un seul traceur pour la même expression');
SELECT * FROM vuetrace WHERE vuetrace.idconteneur = (SELECT id FROM conteneur WHERE numero = :'numcolis2' ORDER BY id DESC LIMIT 1)
UNION ALL
SELECT * FROM vuetracecreation WHERE vuetracecreation.idconteneur = (SELECT id FROM conteneur WHERE numero = :'numcolis2' ORDER BY id DESC LIMIT 1)
UNION ALL
SELECT * FROM vuetracecloture WHERE vuetracecloture.idconteneur = (SELECT id FROM conteneur WHERE numero = :'numcolis2' ORDER BY id DESC LIMIT 1)
UNION ALL
SELECT * FROM vuetraceimpression WHERE vuetraceimpression.idconteneur = (SELECT id FROM conteneur WHERE numero = :'numcolis2' ORDER BY id DESC LIMIT 1) ORDER BY conteneur_numero ASC, date DESC;
SELECT * FROM vuetrace WHERE vuetrace.lv_id = :groupage_id
UNION ALL
SELECT * FROM vuetracecreation WHERE vuetracecreation.lv_id = :groupage_id
UNION ALL
SELECT * FROM vuetraceimpression WHERE vuetraceimpression.lv_id = :groupage_id
UNION ALL
SELECT * FROM vuetracecloture WHERE vuetracecloture.lv_id = :groupage_id ORDER BY conteneur_numero ASC, date DESC;
SELECT COUNT(*) AS nbtracesencours FROM vuetrace
WHERE date BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'
AND reference LIKE '%INCONNU%'
AND acteur = 'Livreur Martin'
AND LOWER(type) LIKE '%absent%'
AND idconteneur IS NULL \gset tr_
SELECT pg_temp.verifie(:tr_nbtracesencours = 1, 'événement sans colis');
SELECT * FROM vuetrace
WHERE date BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'
AND idconteneur IS NULL ORDER BY date DESC LIMIT 20 \gset trsans_
UPDATE trace SET reference = 'INCONNU-2' WHERE idconteneur IS NULL AND id = :trsans_id;
SELECT pg_temp.verifie((SELECT statutsuivi = 4 AND dernieretrace_justification = 'MQP' AND dernieretrace_acteur = 'Livreur Martin'
                          FROM vuelv WHERE id = :groupage_id), 'état de suivi de la note');
SELECT SUM(count) <> 0 AS numeroexiste FROM (
SELECT COUNT(*) FROM conteneur WHERE numero = :'numcolis2'
UNION ALL
SELECT COUNT(*) FROM lv WHERE numero = :'numcolis2'
UNION ALL
SELECT COUNT(*) FROM lv WHERE numerolot = :'numcolis2') t \gset
SELECT pg_temp.verifie(:'numeroexiste'::boolean, 'numéro existant');
INSERT INTO tracereport(date, situation, justification, note, nbanomalies, idacteur, idlv) VALUES('2024-03-05 16:00:00', 'LIV', 'CFM', 'Livré complet', 0, id_acteur('Livreur Martin'), (SELECT id FROM lv WHERE numero = (SELECT numero FROM lv WHERE id = :groupage_id) ORDER BY id DESC LIMIT 1));
INSERT INTO tracereport(situation, justification, note, idacteur, idtraceur, idlv, nbanomalies, date, reference, lot) VALUES('POD', 'CFM', 'Signature', id_acteur('Livreur Martin'), traceur.id_traceur(CURRENT_USER::character varying,'Ordinateur'::character varying, null::character varying, 'Linux 6.1.0 64 bits'::character varying, null::character varying, 'PINTRAL'::character varying,'3.0.0.0'::character varying), (SELECT lv.id FROM lv WHERE lv.numero = 'L01INCONNU' ORDER BY id DESC LIMIT 1), 0, NOW(), 'L01INCONNU', 'livraisons_20240305');
SELECT * FROM vuetracereport WHERE vuetracereport.idlv = :groupage_id ORDER BY date DESC, datesaisie DESC, id DESC \gset rap_
SELECT pg_temp.verifie(:rap_statutsuivi = 3 AND :'rap_acteur' = 'Livreur Martin' AND :rap_poidstotal = 2000, 'rapport de la note');
SELECT COUNT(*) AS nbtracereportencours FROM tracereport JOIN acteurstatique ON acteurstatique.id = tracereport.idacteur
WHERE tracereport.date BETWEEN '2024-01-01 00:00:00' AND '2099-12-31 23:59:59'
AND tracereport.reference LIKE '%INCONNU%'
AND tracereport.idacteur = id_acteur('Livreur Martin')
AND LOWER(tracereport.situation || tracereport.justification) LIKE '%pod%'
AND tracereport.idlv IS NULL
AND tracereport.situation != 'COM' \gset rapl_
SELECT pg_temp.verifie(:rapl_nbtracereportencours = 1, 'liste filtrée des rapports');
SELECT acteurstatique.nom AS acteur, tracereport.* FROM tracereport JOIN acteurstatique ON acteurstatique.id = tracereport.idacteur
WHERE tracereport.idlv IS NULL ORDER BY date DESC LIMIT 10;
UPDATE tracereport SET reference = 'L01INCONNU2' WHERE idlv IS NULL AND id = (SELECT max(id) FROM tracereport);

\echo '== Suivi : rapports'
SELECT acteurstatique.nom, COUNT(*) nbtraces FROM tracereport
JOIN acteurstatique ON acteurstatique.id = tracereport.idacteur
WHERE tracereport.date BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'
AND tracereport.situation || tracereport.justification LIKE '%LIV%'
GROUP BY acteurstatique.nom ORDER BY 2 DESC;
WITH tournee AS
(
	SELECT tourneestatique.nom AS nomtournee, COALESCE(acteurstatique.nom, 'non scanné') nomacteurlivraison, COUNT(*) nb FROM tracereport
	RIGHT OUTER JOIN lv ON lv.id = tracereport.idlv
	JOIN tourneestatique ON tourneestatique.id = lv.idtournee
	LEFT OUTER JOIN acteurstatique ON acteurstatique.id = tracereport.idacteur
	WHERE lv.datecloture BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'
AND ((tracereport.situation = 'LIV' AND tracereport.justification = 'CFM') OR tracereport.id IS NULL)	GROUP BY 1, 2
	ORDER BY 1
)
SELECT nomtournee, 'Acteur ' || nomacteurlivraison || ' : ' || nb || ' / ' || SUM(nb) OVER (PARTITION BY nomtournee) || ' (' || (nb / SUM(nb) OVER (PARTITION BY nomtournee) * 100)::numeric(10, 2) || ' %)' livreur FROM tournee \gset liv_
SELECT pg_temp.verifie(:'liv_nomtournee' = 'T01', 'livreurs par tournée');
SELECT trace.id IS NULL, lv.numero numerolv, lv.referenceinovert, conteneur.*, trace.*, acteurstatique.*, adressestatique.nom || ' - ' || adressestatique.ville AS destinataire, 
adressestatique.ligne1 AS destinataire_ligne1, 
(COALESCE(conteneur.poidsdeclare, conteneur.poidsconstate)::double precision / 1000)::numeric(10, 3)::text || ' kg' AS poidsenkg,
lv.numerolot, expediteur.nomcomplet,
array_to_string(ARRAY(SELECT DISTINCT commande.reference FROM commande WHERE commande.idlv = lv.id), ', ') AS references
FROM lv
JOIN expediteur ON expediteur.idtiers = lv.idexpediteur
JOIN conteneur ON conteneur.idlv = lv.id
JOIN adressestatique ON adressestatique.id = lv.idadressedestination
LEFT JOIN trace ON trace.idconteneur = conteneur.id
AND trace.situation = 'LIV'
LEFT JOIN acteurstatique ON acteurstatique.id = trace.idacteur
WHERE NOT EXISTS (SELECT * FROM trace t2 WHERE t2.id <> trace.id AND t2.idconteneur = trace.idconteneur AND t2.datesaisie > trace.datesaisie AND t2.situation = trace.situation)
AND numerolot = :'clos_lotexp' ORDER BY 1 DESC, lv.id;
SELECT lv.numero numerolv, lv.referenceinovert, conteneur.*, trace.*, acteurstatique.*, adressestatique.nom || ' - ' || adressestatique.ville AS destinataire, 
(COALESCE(conteneur.poidsdeclare, conteneur.poidsconstate)::double precision / 1000)::numeric(10, 3)::text || ' kg' AS poidsenkg,
lv.numerolot, expediteur.nomcomplet,
emetteur.id AS emetteur_id,
emetteur.qualifiant AS emetteur_qualifiant,
emetteur.siren AS emetteur_siren,
emetteur.siret AS emetteur_siret,
emetteur.nom1 AS emetteur_nom1,
emetteur.adresseligne1 AS emetteur_adresseligne1,
emetteur.adresseligne2 AS emetteur_adresseligne2,
emetteur.codepostal AS emetteur_codepostal,
emetteur.ville AS emetteur_ville,
emetteur.pays AS emetteur_pays,
recepteur.id AS recepteur_id,
recepteur.qualifiant AS recepteur_qualifiant,
recepteur.siren AS recepteur_siren,
recepteur.siret AS recepteur_siret,
recepteur.nom1 AS recepteur_nom1,
recepteur.adresseligne1 AS recepteur_adresseligne1,
recepteur.adresseligne2 AS recepteur_adresseligne2,
recepteur.codepostal AS recepteur_codepostal,
recepteur.ville AS recepteur_ville,
recepteur.pays AS recepteur_pays
,soustraitance.numero AS soustraitance_numero
FROM lv
JOIN soustraitance ON soustraitance.id = lv.idsoustraitance
JOIN intervenant emetteur ON emetteur.id = soustraitance.idemetteur
JOIN intervenant recepteur ON recepteur.id = soustraitance.idrecepteur
JOIN expediteur ON expediteur.idtiers = lv.idexpediteur
JOIN conteneur ON conteneur.idlv = lv.id
JOIN adressestatique ON adressestatique.id = lv.idadressedestination
LEFT JOIN trace ON trace.idconteneur = conteneur.id AND trace.situation = ''
LEFT JOIN acteurstatique ON acteurstatique.id = trace.idacteur
WHERE soustraitance.numero = :'st_numero' ORDER BY lv.id;
WITH conteneurLIVCFM AS (
SELECT conteneur.id, numerolot, datecloture, EXISTS(SELECT * FROM trace WHERE idconteneur = conteneur.id AND trace.situation = 'LIV' AND trace.justification = 'CFM') LIVCFM
FROM conteneur
JOIN lv ON lv.id = conteneur.idlv
WHERE lv.datecloture IS NOT NULL
AND lv.datecloture BETWEEN '2020-01-01 00:00:00' AND '2099-12-31 23:59:59'
AND idexpediteur IN (SELECT idtiers FROM expediteur WHERE nomcomplet = 'Démo Expéditions')
) SELECT numerolot consignation, datecloture, count(*) total, count(*) FILTER (WHERE livcfm) livcfm FROM conteneurLIVCFM
GROUP BY numerolot, datecloture
ORDER BY datecloture ASC;
SELECT expediteur.nomcomplet AS expediteur_nomcomplet, datecloture, COUNT(*) AS nbcolis, COUNT(trace.id) AS nbcolisscannes, 
ROUND(COUNT(trace.id)::float * 100 / COUNT (*))::integer AS pourcentage, string_agg(DISTINCT acteurstatique.nom, ', ') as acteurs FROM lv
JOIN expediteur ON expediteur.idtiers = lv.idexpediteur
JOIN conteneur ON conteneur.idlv = lv.id
LEFT OUTER JOIN trace ON trace.idconteneur = conteneur.id
LEFT OUTER JOIN acteurstatique ON acteurstatique.id = trace.idacteur
WHERE lv.datecloture IS NOT NULL
AND lv.datecloture BETWEEN '2020-01-01 00:00:00' AND '2099-12-31 23:59:59'
AND expediteur.nomcomplet LIKE '%Démo%'
AND ((trace.situation = 'ECH' AND trace.justification = 'CFM') OR trace.id IS NULL)
GROUP BY expediteur.nomcomplet, datecloture ORDER BY datecloture DESC;
DELETE FROM trace WHERE id IN (:trsans_id);
DELETE FROM tracereport WHERE id IN ((SELECT max(id) FROM tracereport));

\echo '== Consignes de livraison'
SELECT id FROM consignelivraison WHERE description ILIKE 'Déposer chez le voisin';
INSERT INTO consignelivraison(description) VALUES('Déposer chez le voisin') RETURNING id \gset consigne_
INSERT INTO consignelivraison(description) VALUES('50% à l''étage') RETURNING id;
SELECT id FROM consignelivraison WHERE description ILIKE '50\% à l''étage';
UPDATE consignelivraison SET description = 'Déposer chez le voisin de palier' WHERE id = :consigne_id;
SELECT * FROM consignelivraison 
WHERE numero = 1
AND description ILIKE '%voisin%' ORDER BY numero ASC;
SELECT DISTINCT description FROM consignelivraison;
SELECT format($t$CALL insere_consigneexpediteurdestinataire('{%s, %s}'::INTEGER[] , '{%s}', %s, 't', 'f');$t$, :idexp, :idexp2, :iddest, :consigne_id) \gexec
SELECT format($t$CALL insere_consigneexpediteurdestinataire('{NULL}'::INTEGER[] , '{%s, %s}', %s, 'f', 't');$t$, :iddest, :idexpadr, :consigne_id) \gexec
SELECT format($t$CALL insere_consigneexpediteurdestinataire('{NULL}'::INTEGER[] , '{%s}', %s, 't', 't');$t$, :iddest, :consigne_id) \gexec
SELECT pg_temp.verifie((SELECT count(*) FROM consigneexpediteurdestinataire) = 4
                       AND (SELECT autorisationdepose AND cle FROM consigneexpediteurdestinataire WHERE idexpediteur IS NULL AND idadresse = :iddest),
                       'liens consigne/expéditeur/adresse');
INSERT INTO consigneexpediteurdestinataire(idconsignelivraison, idexpediteur, idadresse, autorisationdepose, cle) VALUES(:consigne_id, :idexp, :idexpadr, 'f', 'f');
SELECT COUNT(*) AS nbconsignes FROM vueconsignelivraison 
WHERE idexpediteur = :idexp
AND autorisationdepose = 't'
AND numero = 1
AND description ILIKE '%voisin%'
AND destinataire_nom ILIKE '%atelier%'
AND destinataire_ville ILIKE '%grenoble%'
AND destinataire_codepostal LIKE '38%';
SELECT * FROM vueconsignelivraison 
WHERE idexpediteur IS NULL
ORDER BY numero ASC LIMIT 10;
UPDATE consigneexpediteurdestinataire SET idconsignelivraison = :consigne_id WHERE idadresse = :iddest AND (idconsignelivraison <> :consigne_id OR idconsignelivraison IS NULL);
UPDATE consigneexpediteurdestinataire SET autorisationdepose = 'f' WHERE id IN ((SELECT min(id) FROM consigneexpediteurdestinataire));
UPDATE consigneexpediteurdestinataire SET cle = 't' WHERE id IN ((SELECT min(id) FROM consigneexpediteurdestinataire));
SELECT * FROM vueconsignelivraison ORDER BY numero ASC;
DO $$ BEGIN
    BEGIN
        DELETE FROM consignelivraison WHERE id = (SELECT min(id) FROM consignelivraison);
        RAISE EXCEPTION 'une consigne utilisée a été supprimée';
    EXCEPTION WHEN foreign_key_violation THEN NULL;
    END;
END $$;
DELETE FROM consigneexpediteurdestinataire WHERE id IN ((SELECT max(id) FROM consigneexpediteurdestinataire));
SELECT DISTINCT dest.*, dest.id AS id FROM lv JOIN fluxstatique ON lv.idflux = fluxstatique.id JOIN adressestatique dest ON CASE WHEN fluxstatique.libelle = 'Enlèvement' THEN lv.idadresseexpedition ELSE lv.idadressedestination END = dest.id  WHERE lv.idexpediteur IN (:idexp) ORDER BY nom ASC;

\echo '== Facturation et tarifs'
CALL facture.insere_lignefacture(:idlvdepot, 'PORT'::character varying, 'Port payé'::character varying, 1, 1250);
INSERT INTO facture.facture (numero, idexpediteur) VALUES ('F2024-0001', :idexp);
UPDATE facture.lignefacture SET idfacture = currval('facture.facture_id_seq') WHERE idlv = :idlvdepot;
SELECT * FROM facture.vuefacture
WHERE datecreation >= '2024-01-01 00:00:00'
AND debiteurnomcomplet ILIKE '%démo%'
AND etat = 'Brouillon'
ORDER BY debiteurnomcomplet ASC, id DESC;
SELECT DISTINCT(debiteurnomcomplet) FROM facture.vuefacture WHERE COALESCE(debiteurnomcomplet, '') <> '';
SELECT * FROM facture.vuelignefacture WHERE facture_id IN (currval('facture.facture_id_seq')) ORDER BY reference ASC \gset lf_
SELECT pg_temp.verifie(:'lf_creancierville' = 'LYON' AND :'lf_debiteurville' = 'LYON' AND :'lf_facture_numero' = 'F2024-0001',
                       'blocs débiteur et créancier des lignes de facture');
UPDATE facture.facture SET etat = 'Émise', dateemission = NOW() WHERE id = currval('facture.facture_id_seq');
DO $$
DECLARE
    ligne record;
BEGIN
    SELECT lf.id, lf.idlv INTO ligne FROM facture.lignefacture lf
     WHERE lf.idfacture = currval('facture.facture_id_seq') LIMIT 1;
    BEGIN
        CALL facture.modification_lignefacture(ligne.idlv, ligne.id, 'X'::character varying, 'X'::character varying, 1, 1);
        RAISE EXCEPTION 'une ligne facturée a été modifiée';
    EXCEPTION WHEN raise_exception THEN
        IF SQLERRM <> 'Ligne déjà facturée' THEN RAISE; END IF;
    END;
END $$;
DELETE FROM facture.facture WHERE id = currval('facture.facture_id_seq') AND etat = 'Brouillon';
SELECT pg_temp.verifie(EXISTS (SELECT 1 FROM facture.facture WHERE id = currval('facture.facture_id_seq')), 'une facture émise reste');
INSERT INTO valo.tarif (reference, libelle, valeur, idexpediteur) VALUES ('TARIF-PAL', 'Palette', 4500, :idexp);
UPDATE valo.tarif SET reference = 'TARIF-PAL', libelle = 'Palette standard', valeur = 4600, idexpediteur = :idexp WHERE id = currval('valo.tarif_id_seq');
SELECT * FROM valo.vuetarif
WHERE expediteur ILIKE '%démo%' ORDER BY reference ASC;
 UPDATE valo.tarif SET valeur = valeur + valeur * 10/100  WHERE id IN (currval('valo.tarif_id_seq'));
 UPDATE valo.tarif SET valeur = valeur + 2.5 *100 WHERE id IN (currval('valo.tarif_id_seq'));
WITH selection AS (SELECT id, valeur FROM valo.tarif WHERE id IN (currval('valo.tarif_id_seq'))),
hors AS (SELECT valeur FROM selection WHERE ROUND(valeur::NUMERIC, -1) NOT BETWEEN -9223372036854775808 AND 9223372036854775807 ORDER BY id LIMIT 1),
arrondis AS (UPDATE valo.tarif SET valeur = ROUND(valeur::NUMERIC, -1)::BIGINT WHERE id IN (SELECT id FROM selection) AND NOT EXISTS (SELECT FROM hors))
SELECT valeur FROM hors;
SELECT pg_temp.verifie((SELECT valeur FROM valo.tarif WHERE id = currval('valo.tarif_id_seq')) = 5310, 'modifications de tarif en masse');
DO $$ BEGIN
    BEGIN
        INSERT INTO valo.tarif (reference, libelle, valeur, idexpediteur) VALUES ('T0', 'Sans expéditeur', 100, 0);
        RAISE EXCEPTION 'un tarif sans expéditeur a été accepté';
    EXCEPTION WHEN foreign_key_violation THEN NULL;
    END;
END $$;
DELETE FROM valo.tarif WHERE id = currval('valo.tarif_id_seq');

\echo '== Suppression d''un expéditeur sans lettre de voiture'
DELETE FROM tiers WHERE id = :idexp2;
SELECT pg_temp.verifie(NOT EXISTS (SELECT 1 FROM expediteur WHERE idtiers = :idexp2), 'suppression d''un expéditeur');
DO $$ BEGIN
    BEGIN
        DELETE FROM tiers WHERE id = (SELECT idtiers FROM expediteur WHERE login = 'demo');
        RAISE EXCEPTION 'un expéditeur ayant des lettres de voiture a été supprimé';
    EXCEPTION WHEN foreign_key_violation THEN NULL;
    END;
END $$;

\echo '== Routines : une entrée invalide chacune'
-- A batch closing without a number only records the call.
SELECT count(*) AS nblots FROM lotcloture \gset avant_
CALL cloture(NULL);
SELECT pg_temp.verifie((SELECT count(*) FROM lotcloture) = :avant_nblots
                       AND EXISTS (SELECT 1 FROM appelroutine WHERE routine = 'cloture' AND argument IS NULL),
                       'clôture sans numéro de lot');
-- An actor needs a name.
DO $$ BEGIN
    BEGIN
        PERFORM id_acteur(NULL);
        RAISE EXCEPTION 'id_acteur(NULL) aurait dû échouer';
    EXCEPTION WHEN not_null_violation THEN NULL;
    END;
END $$;
-- A tracer known by nothing is still one tracer.
SELECT traceur.id_traceur(NULL, NULL, NULL, NULL, NULL, NULL, NULL) AS premier \gset traceurnul_
SELECT traceur.id_traceur(NULL, NULL, NULL, NULL, NULL, NULL, NULL) AS second \gset traceurnul_
SELECT pg_temp.verifie(:traceurnul_premier = :traceurnul_second
                       AND (SELECT count(*) FROM traceur.traceur
                             WHERE num_nonnulls(utilisateur, typeposte, nomposte, systeme, adresse, produit, version) = 0) = 1,
                       'traceur sans aucune valeur');
-- No line to normalise: none back, the call recorded.
SELECT normalizedline IS NULL AS vide FROM ban.normalizedline(NULL) \gset lignenulle_
SELECT pg_temp.verifie(:'lignenulle_vide'::boolean
                       AND EXISTS (SELECT 1 FROM appelroutine WHERE routine = 'ban.normalizedline' AND argument IS NULL),
                       'normalisation d''une ligne absente');
-- A note that does not exist: no round, and nothing excludes it.
SELECT pg_temp.verifie(synctourneelv(-1) IS NULL, 'tournée d''une note inexistante');
SELECT pg_temp.verifie(valo.lv_valorisable(-1), 'valorisation d''une note inexistante');

\echo '== Suivi : références et lots longs'
SELECT repeat('R', 120) AS reference, 'import_' || repeat('x', 193) AS lot \gset long_
INSERT INTO tracereport(date, situation, justification, reference, lot) VALUES(NOW(), 'POD', 'CFM', :'long_reference', :'long_lot');
INSERT INTO trace(date, situation, justification, reference, lot) VALUES(NOW(), 'LIV', 'CFM', :'long_reference', :'long_lot');
SELECT pg_temp.verifie((SELECT length(lot) = 200 AND reference = :'long_reference' FROM tracereport WHERE id = currval('cle_tracereport'))
                       AND (SELECT length(lot) = 200 AND reference = :'long_reference' FROM trace WHERE id = currval('cle_trace')),
                       'référence et lot de suivi gardés entiers');

\echo 'requetes.sql : toutes les requêtes ont abouti'
