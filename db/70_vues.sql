-- Views read by the programs, in dependency order, and the delivery-delay
-- function. Amount sums are cast to bigint (hundredths), weight sums are
-- bigint grams.

-- Parties ----------------------------------------------------------------

-- A sender account as the programs load it (never its password digest).
CREATE VIEW vueexpediteur AS
SELECT e.idtiers AS id,
       t.reference, t.telfixe, t.telport, t.fax, t.mail,
       e.idtiers, e.login, e.nomcomplet, e.referenceinovert, e.idadressedefaut,
       e.limitecolis, e.estutilisable, e.numerocontrat, e.estcontrolable, e.lvplanifiable,
       e.utiliseenlevement, e.impressionetiqenlevement, e.clotureautoenlevement,
       e.soustraitable, e.rapportconsignation, e.tagadresse, e.clotureauto1, e.clotureauto2,
       e.type, e.impressionenlevement, e.depotimpression, e.famille, e.compterattachement,
       e.classe,
       a.libelle, a.ligne1, a.ligne2, a.ligne3, a.ligne4, a.codepostal, a.ville, a.pays,
       crnc.mails AS contactsrapportnonconformite,
       crnc.mails AS contactsrapportarrivage,
       cpe.contacts AS contactprevenirencours,
       fe.typefacturation, fe.codeclient, fe.raisonsociale,
       fe.ligne1 AS facturation_ligne1, fe.ligne2 AS facturation_ligne2,
       fe.ligne3 AS facturation_ligne3, fe.ligne4 AS facturation_ligne4,
       fe.codepostal AS facturation_codepostal, fe.ville AS facturation_ville,
       fe.pays AS facturation_pays,
       COALESCE(ve.tarifable, false) AS tarifable
  FROM expediteur e
  JOIN tiers t ON t.id = e.idtiers
  LEFT JOIN adresse a ON a.id = e.idadressedefaut
  LEFT JOIN facture.expediteur fe ON fe.idtiers = e.idtiers
  LEFT JOIN valo.expediteur ve ON ve.idtiers = e.idtiers
  LEFT JOIN LATERAL (SELECT string_agg(c.mail, ' ' ORDER BY c.mail) AS mails
                       FROM contactrapportnonconformite c
                      WHERE c.idexpediteur = e.idtiers) crnc ON true
  LEFT JOIN LATERAL (SELECT string_agg(cp.contact, '#' ORDER BY cp.contact) AS contacts
                       FROM contactprevenirencoursexpediteur ce
                       JOIN contactprevenirencours cp ON cp.id = ce.idcontactprevenirencours
                      WHERE ce.idexpediteur = e.idtiers) cpe ON true;

-- Display name of a party: a sender's full name, else the address-book
-- name (person: civility, last and first name; company: company name).
CREATE VIEW vuenomtiers AS
SELECT t.id AS idtiers,
       COALESCE(e.nomcomplet,
                CASE WHEN p.idcontact IS NOT NULL
                     THEN concat_ws(' ', NULLIF(p.civilite, ''), NULLIF(p.nom, ''), NULLIF(p.prenom, ''))
                     ELSE en.raisonsociale END)::text AS nomcomplet
  FROM tiers t
  LEFT JOIN expediteur e ON e.idtiers = t.id
  LEFT JOIN particulier p ON p.idcontact = t.id
  LEFT JOIN entreprise en ON en.idcontact = t.id;

-- Addresses of parties, with whether each is its sender's default one.
CREATE VIEW vueadresse AS
SELECT a.id, a.idtiers, a.libelle, a.nom, a.ligne1, a.ligne2, a.ligne3, a.ligne4,
       a.codepostal, a.ville, a.pays, a.tag,
       COALESCE(a.id = e.idadressedefaut, false) AS defaut,
       t.reference,
       t.telfixe AS telephone,
       n.nomcomplet
  FROM adresse a
  JOIN tiers t ON t.id = a.idtiers
  LEFT JOIN expediteur e ON e.idtiers = a.idtiers
  LEFT JOIN vuenomtiers n ON n.idtiers = a.idtiers;

-- Address book: one row per entry, with its first address.
CREATE VIEW vuecarnet AS
SELECT t.id, c.idexpediteur,
       CASE WHEN p.idcontact IS NOT NULL THEN 'particulier' ELSE 'entreprise' END AS type,
       t.reference, n.nomcomplet,
       t.telfixe, t.telport, t.fax, t.mail,
       p.civilite, p.nom, p.prenom,
       en.statut, en.raisonsociale, en.siren,
       a.id AS idadresse, a.libelle, a.ligne1, a.ligne2, a.ligne3, a.ligne4,
       a.codepostal, a.ville, a.pays, a.tag
  FROM contact c
  JOIN tiers t ON t.id = c.idtiers
  LEFT JOIN particulier p ON p.idcontact = t.id
  LEFT JOIN entreprise en ON en.idcontact = t.id
  LEFT JOIN vuenomtiers n ON n.idtiers = t.id
  LEFT JOIN LATERAL (SELECT ad.* FROM adresse ad WHERE ad.idtiers = t.id ORDER BY ad.id LIMIT 1) a ON true;

CREATE VIEW vuecontactprevenirencours AS
SELECT ce.idexpediteur, ce.idcontactprevenirencours,
       cp.contact AS contactprevenirencours_contact
  FROM contactprevenirencoursexpediteur ce
  JOIN contactprevenirencours cp ON cp.id = ce.idcontactprevenirencours;

CREATE VIEW vuemessage AS
SELECT m.id, m.idexpediteur, m.emetteur, m.type, m.corps, m.debut, m.fin
  FROM message m;

-- Notes ------------------------------------------------------------------

-- One row per note. The cash-on-delivery amount is the corrected amount
-- when set, else the depot's amount when not zero, else the declared one.
-- statutsuivi comes from the newest parcel event: 0 none, 1 taken over
-- (ECH/CFM), 2 under way (other confirmation), 3 delivered (LIV/CFM),
-- 4 incident (any other justification). etatlitige: 0 no dispute, 1 one
-- step, 2 several steps, 3 closed.
CREATE VIEW vuelv AS
SELECT l.id, l.numero, l.numerolot, l.idexpediteur,
       l.idadresseexpedition, l.idadressedestination, l.idflux,
       l.idtourneelivraison, l.idtourneeenlevement, l.idtournee, l.idsoustraitance,
       l.portdu, l.valeurdeclaree,
       COALESCE(l.contreremboursementcorrige,
                CASE WHEN l.contreremboursement <> 0 THEN l.contreremboursement
                     ELSE l.contreremboursementdeclare END) AS contreremboursement,
       l.contreremboursementdeclare, l.contreremboursementcorrige,
       l.instructions, l.message,
       l.datecreation, l.dateclotureprevue, l.datecloture, l.dateimpression, l.datemodification,
       l.createur, l.tag, l.regime, l.url, l.naturechargement, l.instructionsservice,
       l.referencecommande, l.referenceinovert, l.conditionscontrat, l.statutvalo, l.ges,
       fs.libelle AS flux, fs.impression,
       ts.nom AS tournee, ts.nom AS tournee_nom,
       tl.nom AS tourneelivraison_nom, te.nom AS tourneeenlevement_nom,
       ae.reference AS expediteur_reference, ae.nom AS expediteur_nom,
       ae.ligne1 AS expediteur_ligne1, ae.ligne2 AS expediteur_ligne2,
       ae.ligne3 AS expediteur_ligne3, ae.ligne4 AS expediteur_ligne4,
       ae.codepostal AS expediteur_codepostal, ae.ville AS expediteur_ville,
       ae.pays AS expediteur_pays, ae.tag AS expediteur_tag,
       ae.telephone AS expediteur_telephone, ae.libelle AS expediteur_libelle,
       ad.reference AS destinataire_reference, ad.nom AS destinataire_nom,
       ad.ligne1 AS destinataire_ligne1, ad.ligne2 AS destinataire_ligne2,
       ad.ligne3 AS destinataire_ligne3, ad.ligne4 AS destinataire_ligne4,
       ad.codepostal AS destinataire_codepostal, ad.ville AS destinataire_ville,
       ad.pays AS destinataire_pays, ad.tag AS destinataire_tag,
       ad.telephone AS destinataire_telephone, ad.libelle AS destinataire_libelle,
       co.nbcolis, co.poidstotal, co.poidstotaldeclare, co.poidstotalconstate, co.marchandises,
       op.options,
       CASE WHEN dt.situation IS NULL THEN 0
            WHEN dt.justification <> 'CFM' THEN 4
            WHEN dt.situation = 'LIV' THEN 3
            WHEN dt.situation = 'ECH' THEN 1
            ELSE 2 END AS statutsuivi,
       dt.acteur AS dernieretrace_acteur,
       dt.justification AS dernieretrace_justification,
       CASE WHEN li.nb = 0 THEN 0
            WHEN li.ferme THEN 3
            WHEN li.nb = 1 THEN 1
            ELSE 2 END AS etatlitige,
       cc.code AS conditionscontrat_code,
       cc.libelle AS conditionscontrat_libelle
  FROM lv l
  JOIN fluxstatique fs ON fs.id = l.idflux
  JOIN adressestatique ae ON ae.id = l.idadresseexpedition
  JOIN adressestatique ad ON ad.id = l.idadressedestination
  LEFT JOIN tourneestatique ts ON ts.id = l.idtournee
  LEFT JOIN tourneestatique tl ON tl.id = l.idtourneelivraison
  LEFT JOIN tourneestatique te ON te.id = l.idtourneeenlevement
  LEFT JOIN conditionscontrat cc ON cc.code = l.conditionscontrat
  LEFT JOIN LATERAL (SELECT count(*) AS nbcolis,
                            COALESCE(sum(COALESCE(c.poidsconstate, c.poidsdeclare)), 0)::bigint AS poidstotal,
                            COALESCE(sum(c.poidsdeclare), 0)::bigint AS poidstotaldeclare,
                            sum(c.poidsconstate)::bigint AS poidstotalconstate,
                            COALESCE(string_agg(DISTINCT c.marchandise, ', ' ORDER BY c.marchandise)
                                     FILTER (WHERE c.marchandise <> ''), '') AS marchandises
                       FROM conteneur c
                      WHERE c.idlv = l.id) co ON true
  LEFT JOIN LATERAL (SELECT COALESCE(string_agg(o.code || '#' || ol.quantite || '#', ''
                                                ORDER BY o.code COLLATE "C"), '') AS options
                       FROM optionlv ol
                       JOIN option o ON o.id = ol.idoption
                      WHERE ol.idlv = l.id) op ON true
  LEFT JOIN LATERAL (SELECT t.situation, t.justification, a.nom AS acteur
                       FROM trace t
                       JOIN conteneur c ON c.id = t.idconteneur
                       LEFT JOIN acteurstatique a ON a.id = t.idacteur
                      WHERE c.idlv = l.id
                      ORDER BY t.date DESC, t.datesaisie DESC, t.id DESC
                      LIMIT 1) dt ON true
  LEFT JOIN LATERAL (SELECT count(*) AS nb,
                            COALESCE(bool_or(e.observation LIKE 'Fermeture du dossier litige%'), false) AS ferme
                       FROM etapelitige e
                      WHERE e.idlv = l.id) li ON true;

-- Parcels with the data of their note and its addresses.
CREATE VIEW vueconteneur AS
SELECT c.id, c.idlv, c.numero, c.poidsdeclare, c.poidsconstate, c.marchandise,
       c.operateur, c.tag, c.dateimpression,
       v.numero AS lv_numero, v.numerolot AS lv_numerolot, v.datecloture AS lv_datecloture,
       v.dateclotureprevue AS lv_dateclotureprevue, v.valeurdeclaree AS lv_valeurdeclaree,
       v.contreremboursement AS lv_contreremboursement, v.portdu AS lv_portdu,
       v.instructions AS lv_instructions, v.message AS lv_message,
       v.idexpediteur, v.flux,
       v.expediteur_reference, v.expediteur_nom, v.expediteur_ligne1, v.expediteur_ligne2,
       v.expediteur_ligne3, v.expediteur_ligne4, v.expediteur_codepostal, v.expediteur_ville,
       v.expediteur_pays, v.expediteur_tag, v.expediteur_telephone, v.expediteur_libelle,
       v.destinataire_reference, v.destinataire_nom, v.destinataire_ligne1, v.destinataire_ligne2,
       v.destinataire_ligne3, v.destinataire_ligne4, v.destinataire_codepostal, v.destinataire_ville,
       v.destinataire_pays, v.destinataire_tag, v.destinataire_telephone, v.destinataire_libelle,
       dt.dernieretrace,
       (c.poidsdeclare / 1000.0)::numeric(10,3) AS poidsdeclareenkg,
       (c.poidsconstate / 1000.0)::numeric(10,3) AS poidsconstateenkg
  FROM conteneur c
  JOIN vuelv v ON v.id = c.idlv
  LEFT JOIN LATERAL (SELECT t.situation || t.justification AS dernieretrace
                       FROM trace t
                      WHERE t.idconteneur = c.id
                      ORDER BY t.date DESC, t.datesaisie DESC, t.id DESC
                      LIMIT 1) dt ON true;

-- Flows of senders (the owner under both names).
CREATE VIEW vueflux AS
SELECT f.id, f.idexpediteur, f.idexpediteur AS idtiers, f.libelle, f.impression
  FROM flux f;

CREATE VIEW vuedemandesuppressionlv AS
SELECT d.idlv, d.motif, d.datedemande,
       v.numero, v.poidstotal, v.nbcolis, v.datecloture,
       v.expediteur_nom, v.destinataire_nom, v.idexpediteur
  FROM demandesuppressionlv d
  JOIN vuelv v ON v.id = d.idlv;

CREATE VIEW vueetapelitige AS
SELECT e.id, e.idlv, e.observation, e.dateobservation, e.rapporteur, e.datecreation,
       l.numero AS reference
  FROM etapelitige e
  JOIN lv l ON l.id = e.idlv;

-- One row per batch number.
CREATE VIEW vueconsignation AS
SELECT b.numerolot AS numero, b.datecloture, b.idexpediteur,
       e.nomcomplet, e.type, e.rapportconsignation,
       b.nblv, b.nbcolis, b.poidstotal
  FROM (SELECT l.numerolot,
               max(l.datecloture) AS datecloture,
               min(l.idexpediteur) AS idexpediteur,
               count(*) AS nblv,
               COALESCE(sum(co.nbcolis), 0)::bigint AS nbcolis,
               COALESCE(sum(co.poids), 0)::bigint AS poidstotal
          FROM lv l
          LEFT JOIN LATERAL (SELECT count(*) AS nbcolis,
                                    sum(COALESCE(c.poidsconstate, c.poidsdeclare)) AS poids
                               FROM conteneur c
                              WHERE c.idlv = l.id) co ON true
         WHERE l.numerolot IS NOT NULL
         GROUP BY l.numerolot) b
  JOIN expediteur e ON e.idtiers = b.idexpediteur;

-- Subcontracting ---------------------------------------------------------

CREATE VIEW vuesoustraitance AS
SELECT s.id, s.numero, s.type,
       s.idemetteur, em.nom1 AS emetteur_nom1,
       s.idrecepteur, re.nom1 AS recepteur_nom1,
       ts.nom AS tournee,
       s.datedepart, s.dateimpression, s.dateenvoi,
       (SELECT count(*) FROM lv l WHERE l.idsoustraitance = s.id) AS nblv
  FROM soustraitance s
  JOIN intervenant em ON em.id = s.idemetteur
  JOIN intervenant re ON re.id = s.idrecepteur
  LEFT JOIN tourneestatique ts ON ts.id = s.idtournee;

CREATE VIEW vuelvsoustraitance AS
SELECT v.*
  FROM vuelv v
 WHERE v.idsoustraitance IS NOT NULL;

-- Rounds -----------------------------------------------------------------

CREATE VIEW tournee.vuezonetournee AS
SELECT t.id AS tournee_id, t.nom AS tournee_nom, t.groupe AS tournee_groupe, t.type AS tournee_type,
       z.id AS zone_id, zt.plagecloture,
       z.pays, z.departement, z.codepostal, z.ville, z.rue, z.numero
  FROM tournee.zonetournee zt
  JOIN tournee.tournee t ON t.id = zt.idtournee
  JOIN tournee.zone z ON z.id = zt.idzone;

-- Invoicing and prices -----------------------------------------------------

-- Invoices with their totals (hundredths; amounts with tax rounded per line).
CREATE VIEW facture.vuefacture AS
SELECT f.id, f.numero, f.etat, f.idexpediteur,
       e.nomcomplet AS debiteurnomcomplet,
       f.datecreation, f.dateemission,
       COALESCE(tot.montantht, 0)::bigint AS montantht,
       COALESCE(tot.montantttc, 0)::bigint AS montantttc
  FROM facture.facture f
  JOIN public.expediteur e ON e.idtiers = f.idexpediteur
  LEFT JOIN LATERAL (SELECT sum(lf.puht * lf.quantite) AS montantht,
                            sum(round(lf.puht * lf.quantite * (1 + lf.tauxtva / 100))) AS montantttc
                       FROM facture.lignefacture lf
                      WHERE lf.idfacture = f.id) tot ON true;

-- Invoice lines of notes, with their invoice, the invoice totals, and the
-- debtor and creditor address blocks. Lines not yet invoiced have no
-- invoice columns.
CREATE VIEW facture.vuelignefacture AS
SELECT lf.id, lf.idlv AS lv_id, lf.idfacture AS facture_id, f.numero AS facture_numero,
       lf.reference, lf.libelle, lf.quantite,
       lf.puht AS valeur, lf.puht, lf.tauxtva, lf.automatique,
       (lf.puht * lf.quantite)::bigint AS montantht,
       round(lf.puht * lf.quantite * (1 + lf.tauxtva / 100))::bigint AS montantttc,
       vf.montantht AS totalht, vf.montantttc AS totalttc,
       fe.ligne1 AS debiteurlignevoie, fe.ligne2 AS debiteurlignesup,
       fe.codepostal AS debiteurcodepostal, fe.ville AS debiteurville,
       cr.lignevoie AS creancierlignevoie, cr.lignesup AS creancierlignesup,
       cr.codepostal AS creanciercodepostal, cr.ville AS creancierville
  FROM facture.lignefacture lf
  LEFT JOIN facture.facture f ON f.id = lf.idfacture
  LEFT JOIN facture.vuefacture vf ON vf.id = lf.idfacture
  LEFT JOIN public.lv l ON l.id = lf.idlv
  LEFT JOIN facture.expediteur fe ON fe.idtiers = COALESCE(f.idexpediteur, l.idexpediteur)
  CROSS JOIN (SELECT max(p.valeur) FILTER (WHERE p.cle = 'creancier_lignevoie') AS lignevoie,
                     max(p.valeur) FILTER (WHERE p.cle = 'creancier_lignesup') AS lignesup,
                     max(p.valeur) FILTER (WHERE p.cle = 'creancier_codepostal') AS codepostal,
                     max(p.valeur) FILTER (WHERE p.cle = 'creancier_ville') AS ville
                FROM public.parametres p) cr;

CREATE VIEW valo.vuetarif AS
SELECT t.id, t.reference, t.libelle, t.valeur, t.idexpediteur,
       e.nomcomplet AS expediteur
  FROM valo.tarif t
  JOIN public.expediteur e ON e.idtiers = t.idexpediteur;

-- Delivery instructions ----------------------------------------------------

CREATE VIEW vueconsignelivraison AS
SELECT ced.id,
       ced.id AS idconsigneexpediteurdestinataire,
       ced.idconsignelivraison, ced.idexpediteur, ced.idadresse,
       ced.autorisationdepose, ced.cle,
       cl.numero, cl.description,
       e.nomcomplet AS expediteur_nomcomplet,
       a.nom AS destinataire_nom, a.ville AS destinataire_ville,
       a.codepostal AS destinataire_codepostal
  FROM consigneexpediteurdestinataire ced
  JOIN consignelivraison cl ON cl.id = ced.idconsignelivraison
  JOIN adressestatique a ON a.id = ced.idadresse
  LEFT JOIN expediteur e ON e.idtiers = ced.idexpediteur;

-- Tracking -------------------------------------------------------------------

-- Parcel events. The four event views have the same columns in the same
-- order, so that they can be combined with UNION ALL. type is the event
-- type's label, or its codes when the type is unknown.
CREATE VIEW vuetrace AS
SELECT t.id, c.idlv AS lv_id, t.idconteneur, c.numero AS conteneur_numero,
       t.date, t.datesaisie, t.situation, t.justification,
       COALESCE(vt.libelle, t.situation || t.justification) AS type,
       t.note, t.reference, t.lot, t.latitude, t.longitude,
       t.idacteur, a.nom AS acteur, t.idtraceur
  FROM trace t
  LEFT JOIN conteneur c ON c.id = t.idconteneur
  LEFT JOIN acteurstatique a ON a.id = t.idacteur
  LEFT JOIN visibilitetypetrace vt ON vt.situation = t.situation AND vt.justification = t.justification;

-- Synthetic events of every parcel: creation, printing and closing of its
-- note. They carry no situation, so they show as "no tracking".
CREATE VIEW vuetracecreation AS
SELECT NULL::integer AS id, c.idlv AS lv_id, c.id AS idconteneur, c.numero AS conteneur_numero,
       l.datecreation AS date, NULL::timestamp AS datesaisie, NULL::text AS situation,
       'CRE'::text AS justification, 'Création'::text AS type,
       NULL::varchar(255) AS note, NULL::text AS reference, NULL::text AS lot,
       NULL::integer AS latitude, NULL::integer AS longitude,
       NULL::integer AS idacteur, NULL::varchar(50) AS acteur, NULL::integer AS idtraceur
  FROM conteneur c
  JOIN lv l ON l.id = c.idlv;

CREATE VIEW vuetraceimpression AS
SELECT NULL::integer AS id, c.idlv AS lv_id, c.id AS idconteneur, c.numero AS conteneur_numero,
       l.dateimpression AS date, NULL::timestamp AS datesaisie, NULL::text AS situation,
       'IMP'::text AS justification, 'Impression'::text AS type,
       NULL::varchar(255) AS note, NULL::text AS reference, NULL::text AS lot,
       NULL::integer AS latitude, NULL::integer AS longitude,
       NULL::integer AS idacteur, NULL::varchar(50) AS acteur, NULL::integer AS idtraceur
  FROM conteneur c
  JOIN lv l ON l.id = c.idlv
 WHERE l.dateimpression IS NOT NULL;

CREATE VIEW vuetracecloture AS
SELECT NULL::integer AS id, c.idlv AS lv_id, c.id AS idconteneur, c.numero AS conteneur_numero,
       l.datecloture AS date, NULL::timestamp AS datesaisie, NULL::text AS situation,
       'CLO'::text AS justification, 'Clôture'::text AS type,
       NULL::varchar(255) AS note, NULL::text AS reference, NULL::text AS lot,
       NULL::integer AS latitude, NULL::integer AS longitude,
       NULL::integer AS idacteur, NULL::varchar(50) AS acteur, NULL::integer AS idtraceur
  FROM conteneur c
  JOIN lv l ON l.id = c.idlv
 WHERE l.datecloture IS NOT NULL;

-- Note reports with the actor's name, the note's number and weight, and
-- the tracking state of the report on the scale of vuelv.
CREATE VIEW vuetracereport AS
SELECT r.id, r.date, r.datesaisie, r.situation, r.justification, r.note, r.reference, r.lot,
       r.nbanomalies, r.idacteur, r.idlv, r.idtraceur,
       a.nom AS acteur,
       l.numero,
       CASE WHEN r.idlv IS NOT NULL THEN
           (SELECT COALESCE(sum(COALESCE(c.poidsconstate, c.poidsdeclare)), 0)
              FROM conteneur c WHERE c.idlv = r.idlv)::bigint
       END AS poidstotal,
       CASE WHEN r.justification <> 'CFM' THEN 4
            WHEN r.situation = 'LIV' THEN 3
            WHEN r.situation = 'ECH' THEN 1
            ELSE 2 END AS statutsuivi
  FROM tracereport r
  LEFT JOIN acteurstatique a ON a.id = r.idacteur
  LEFT JOIN lv l ON l.id = r.idlv;

-- Delivery delays ------------------------------------------------------------

-- Row type of the delay function: a note of vuelv and its delay state.
CREATE VIEW delaislivraison.lvdelai AS
SELECT v.*, NULL::integer AS etatdelaislivraison
  FROM public.vuelv v
 WHERE false;

-- Notes closed between debut and fin (of one sender, or of every sender
-- when idexpediteur <= 0) with their delay state against the promised
-- delay 'J+N': 1 delivered within N days of the closing, 0 delivered later
-- or still undelivered past the deadline at maintenant, 2 under way.
-- Delivery is the first LIV/CFM parcel event or note report.
CREATE FUNCTION delaislivraison.delaislivraison(debut timestamp, fin timestamp, idexpediteur integer,
                                                delai delaislivraison.delaislivraison,
                                                maintenant timestamp)
    RETURNS SETOF delaislivraison.lvdelai
    LANGUAGE sql STABLE
    SET search_path = delaislivraison, public, pg_temp
AS $$
    SELECT v.*,
           CASE WHEN liv.date IS NOT NULL AND liv.date <= echeance.date THEN 1
                WHEN liv.date IS NOT NULL THEN 0
                WHEN delaislivraison.maintenant > echeance.date THEN 0
                ELSE 2 END AS etatdelaislivraison
      FROM public.vuelv v
     CROSS JOIN LATERAL (SELECT v.datecloture
                                + make_interval(days => substr(delaislivraison.delai::text, 3)::integer) AS date) echeance
      LEFT JOIN LATERAL (SELECT min(d.date) AS date
                           FROM (SELECT t.date
                                   FROM public.trace t
                                   JOIN public.conteneur c ON c.id = t.idconteneur
                                  WHERE c.idlv = v.id AND t.situation = 'LIV' AND t.justification = 'CFM'
                                 UNION ALL
                                 SELECT r.date
                                   FROM public.tracereport r
                                  WHERE r.idlv = v.id AND r.situation = 'LIV' AND r.justification = 'CFM') d) liv ON true
     WHERE v.datecloture BETWEEN delaislivraison.debut AND delaislivraison.fin
       AND (delaislivraison.idexpediteur <= 0 OR v.idexpediteur = delaislivraison.idexpediteur);
$$;
