-- Small, stable data set used by the tests and the demo. The password
-- digest of the demo login is computed from the salt given to the loader
-- (psql variable sel); the demo password itself is the documented value
-- 'demo'.

-- The carrier and one subcontractor.
INSERT INTO intervenant (qualifiant, siren, siret, nom1, adresseligne1, adresseligne2, codepostal, ville, pays)
VALUES ('TR', '900000001', '90000000100018', 'Transports Démo', '1 RUE DU DEPOT', 'ZI NORD', '69007', 'LYON', 'fr');

INSERT INTO parametres (cle, valeur)
VALUES ('idintervenant', currval('cle_intervenant')::text);

INSERT INTO intervenant (qualifiant, siren, siret, nom1, adresseligne1, adresseligne2, codepostal, ville, pays)
VALUES ('DP', '900000002', '90000000200016', 'Sous-traitant Démo', '8 CHEMIN DES VIGNES', '', '38000', 'GRENOBLE', 'fr');

INSERT INTO parametres (cle, valeur) VALUES
    ('nom', 'Transports Démo'),
    ('referenceinovert', 'TRDEMO'),
    ('creancier_lignevoie', '1 RUE DU DEPOT'),
    ('creancier_lignesup', 'ZI NORD'),
    ('creancier_codepostal', '69007'),
    ('creancier_ville', 'LYON'),
    ('tauxtva', '20');

-- The demo sender, login 'demo'.
INSERT INTO tiers (reference, telfixe, telport, fax, mail)
VALUES ('EXP001', '0472000001', '0600000001', '', 'contact@demo-expeditions.example');

INSERT INTO expediteur (idtiers, login, motdepasse, nomcomplet, referenceinovert, limitecolis,
                        estutilisable, numerocontrat, lvplanifiable, impressionenlevement)
VALUES (currval('cle_tiers'), 'demo', md5(:'sel' || 'demo'), 'Démo Expéditions', 'EXPDEMO001', 99,
        true, 'CTR-DEMO-0001', true, 'Locale');

INSERT INTO adresse (idtiers, libelle, nom, ligne1, ligne2, codepostal, ville, pays)
VALUES (currval('cle_tiers'), 'Siège', 'DEMO EXPEDITIONS', '12 AV JEAN JAURES', '', '69007', 'LYON', 'fr');

UPDATE expediteur SET idadressedefaut = currval('cle_adresse') WHERE idtiers = currval('cle_tiers');

INSERT INTO adresse (idtiers, libelle, nom, ligne1, ligne2, codepostal, ville, pays)
VALUES (currval('cle_tiers'), 'Entrepôt', 'DEMO EXPEDITIONS', '3 RUE DES ENTREPOTS', 'QUAI 2', '69200', 'VENISSIEUX', 'fr');

INSERT INTO flux (idexpediteur, libelle, impression) VALUES
    (currval('cle_tiers'), 'Messagerie', 'Dépôt'),
    (currval('cle_tiers'), 'Express', 'Locale');

INSERT INTO facture.expediteur (idtiers, typefacturation, codeclient, raisonsociale, ligne1, codepostal, ville)
VALUES (currval('cle_tiers'), 'Aucune', 'CLI-DEMO', 'Démo Expéditions', '12 AV JEAN JAURES', '69007', 'LYON');

INSERT INTO valo.expediteur (idtiers, tarifable) VALUES (currval('cle_tiers'), true);

INSERT INTO valo.tarif (reference, libelle, valeur, idexpediteur)
VALUES ('TARIF-STD', 'Tarif standard', 1250, currval('cle_tiers'));

INSERT INTO contactprevenirencours (contact) VALUES ('0600000002');
INSERT INTO contactprevenirencoursexpediteur (idexpediteur, idcontactprevenirencours)
VALUES (currval('cle_tiers'), currval('cle_contactprevenirencours'));

INSERT INTO contactrapportnonconformite (idexpediteur, mail)
VALUES (currval('cle_tiers'), 'qualite@demo-expeditions.example');

INSERT INTO message (idexpediteur, emetteur, type, corps, debut, fin)
VALUES (currval('cle_tiers'), 'Transporteur', 'Information',
        'Bienvenue sur le service d''expédition de Transports Démo.',
        '2020-01-01 00:00:00', '2099-12-31 23:59:59');

INSERT INTO marchandise (idexpediteur, libelle) VALUES
    (currval('cle_tiers'), 'Pièces détachées'),
    (currval('cle_tiers'), 'Textile');
INSERT INTO operateur (idexpediteur, libelle) VALUES (currval('cle_tiers'), 'Quai 1');
INSERT INTO instructions (idexpediteur, libelle) VALUES (currval('cle_tiers'), 'Livrer avant 12h');

-- Address book of the demo sender: one person, one company.
INSERT INTO tiers (reference, telfixe, telport, fax, mail)
VALUES ('DEST001', '0478000001', '0611000001', '', 'jean.dupont@example.org');
INSERT INTO contact (idtiers, idexpediteur)
VALUES (currval('cle_tiers'), (SELECT idtiers FROM expediteur WHERE login = 'demo'));
INSERT INTO particulier (idcontact, civilite, nom, prenom)
VALUES (currval('cle_tiers'), 'M.', 'DUPONT', 'Jean');
INSERT INTO adresse (idtiers, libelle, nom, ligne1, codepostal, ville, pays)
VALUES (currval('cle_tiers'), 'Domicile', 'JEAN DUPONT', '4 RUE VICTOR HUGO', '69002', 'LYON', 'fr');

INSERT INTO tiers (reference, telfixe, telport, fax, mail)
VALUES ('DEST002', '0476000002', '', '0476000003', 'commandes@atelier-meuble.example');
INSERT INTO contact (idtiers, idexpediteur)
VALUES (currval('cle_tiers'), (SELECT idtiers FROM expediteur WHERE login = 'demo'));
INSERT INTO entreprise (idcontact, statut, raisonsociale, siren)
VALUES (currval('cle_tiers'), 'SARL', 'L''Atelier du Meuble', '900000003');
INSERT INTO adresse (idtiers, libelle, nom, ligne1, codepostal, ville, pays)
VALUES (currval('cle_tiers'), 'Atelier', 'L''ATELIER DU MEUBLE', '27 RTE DE GRENOBLE', '38100', 'GRENOBLE', 'fr');

-- One delivery round with a postcode zone in the morning slot.
INSERT INTO tournee.tournee (nom, groupe, type) VALUES ('T01', 'Nord', 'Livraison');
INSERT INTO tournee.zone (pays, departement, codepostal) VALUES ('fr', '69', '69007');
INSERT INTO tournee.zonetournee (idzone, idtournee, plagecloture)
VALUES (currval('tournee.zone_id_seq'), currval('tournee.tournee_id_seq'), '[08:00,12:00)');
INSERT INTO tournee.ville (codepostal, ville) VALUES ('69007', 'LYON');
INSERT INTO tournee.villetournee (idville, idtournee, plagecloture)
VALUES (currval('tournee.ville_id_seq'), currval('tournee.tournee_id_seq'), '[08:00,12:00)');
INSERT INTO tourneestatique (nom, type) VALUES ('T01', 'Livraison');

-- Tracking actors: the carrier.
INSERT INTO acteur (libelle, type) VALUES ('Transports Démo', 'Transporteur');
INSERT INTO acteurstatique (nom) VALUES ('Transports Démo');

-- Multi-carrier reference data: one carrier with its rounds, one shipper
-- site, one customer whose default site is collected by 'RAMASSE 1'.
INSERT INTO base.adresse (nom, ligne1, ligne2, ligne3, codepostal, ville, pays)
VALUES ('TRANSPORTS RAPIDES', '5 RUE DU PORT', '', '', '13002', 'MARSEILLE', 'fr');
INSERT INTO ihm.transporteur (nom, siren, siret, numerocontrat, idadresse)
VALUES ('Transports Rapides', '900000004', '90000000400012', 'CT-RAP-0001', currval('base.adresse_id_seq'));
INSERT INTO ihm.tournee (nom, idtransporteur) VALUES
    ('RAMASSE 1', currval('ihm.transporteur_id_seq')),
    ('RETOUR', currval('ihm.transporteur_id_seq'));

INSERT INTO ihm.adresse_site (nom, ligne1, codepostal, ville, pays, contact_nom, contact_telephone, contact_email)
VALUES ('DEMO EXPEDITIONS', '3 RUE DES ENTREPOTS', '69200', 'VENISSIEUX', 'fr',
        'Service expédition', '0472000001', 'expedition@demo-expeditions.example');
INSERT INTO ihm.site_expediteur (nom, idadresse) VALUES ('Entrepôt Vénissieux', currval('base.adresse_id_seq'));

INSERT INTO ihm.client (reference, nom) VALUES ('CLI001', 'Client Démo');
INSERT INTO ihm.adresse_site (nom, ligne1, codepostal, ville, pays, contact_nom)
VALUES ('CLIENT DEMO', '9 BD DE LA LIBERATION', '13001', 'MARSEILLE', 'fr', 'Accueil');
INSERT INTO ihm.site_client (nom, idadresse, idclient, idtourneedefaut)
VALUES ('Magasin', currval('base.adresse_id_seq'), currval('ihm.client_id_seq'),
        (SELECT t.id FROM ihm.tournee t WHERE t.nom = 'RAMASSE 1'));
UPDATE ihm.client SET idsiteclientdefaut = currval('base.site_id_seq') WHERE id = currval('ihm.client_id_seq');
