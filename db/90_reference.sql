-- Reference data that the programs rely on, present in every database.

INSERT INTO parametres (cle, valeur) VALUES
    ('version', '8'),
    ('codesite', '01');

INSERT INTO params (param, valeur) VALUES
    ('autoriseimportcsv', '1');

-- Delivery options offered by the entry forms.
INSERT INTO option (code, libelle) VALUES
    ('LSA', 'Livraison samedi'),
    ('HAY', 'Livraison avec hayon'),
    ('CHA', 'Livraison sur chantier');

-- Contract conditions.
INSERT INTO conditionscontrat (code, libelle) VALUES
    ('STD', 'Conditions générales'),
    ('EXP', 'Express'),
    ('MES', 'Messagerie');

-- Parcel event types and note report types, with their labels.
INSERT INTO visibilitetypetrace (situation, justification, libelle, visibilite) VALUES
    ('ECH', 'CFM', 'Pris en charge', 'Visible'),
    ('LIV', 'CFM', 'Livré', 'Visible'),
    ('LIV', 'ABS', 'Destinataire absent', 'Visible'),
    ('ECH', 'MQP', 'Colis manquant partiel', 'Visible'),
    ('ECH', 'MQT', 'Colis manquant total', 'Visible'),
    ('ECH', 'MQD', 'Colis manquant détérioré', 'Visible'),
    ('COM', 'CFM', 'Commentaire', 'Visible'),
    ('POD', 'CFM', 'Preuve de livraison', 'Visible');

INSERT INTO visibilitetypetracereport (situation, justification, libelle, visibilite) VALUES
    ('ECH', 'CFM', 'Pris en charge', 'Visible'),
    ('LIV', 'CFM', 'Livré', 'Visible'),
    ('LIV', 'ABS', 'Destinataire absent', 'Visible'),
    ('ECH', 'MQP', 'Colis manquant partiel', 'Visible'),
    ('ECH', 'MQT', 'Colis manquant total', 'Visible'),
    ('ECH', 'MQD', 'Colis manquant détérioré', 'Visible'),
    ('COM', 'CFM', 'Commentaire', 'Visible'),
    ('POD', 'CFM', 'Preuve de livraison', 'Visible');
