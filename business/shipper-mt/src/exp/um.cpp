#include "zyl/quirel/exp/um.h"

#include <set>

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/bd/entiersql.h"
#include "zyl/importcsv.h"
#include "zyl/except.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/nombrecellule.h"
#include "zyl/observateur.h"
#include "zyl/quirel/exp/ot.h"
#include "zyl/quirel/ihm/siteexpediteur.h"
#include "zyl/quirel/ihm/transporteur.h"
#include "zyl/stringutils.h"

namespace zyl::quirel::exp {

namespace {

// The loader of every list of units.
metier::ListeObjets charge(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& sql) {
  return metier::ChargeListe<um>(base, sql, nullptr);
}

bool nonImprime(metier::Objet const& unite) { return unite.get(L"dateimpression").DateTime().EstNulle(); }

int ordreDe(metier::Objet const& unite) { return static_cast<int>(unite.get(L"idot").Entier()); }

// Numbers each run of consecutive units of one order: "position" from 1,
// and the run's length in the field total.
void numeroteParOrdre(metier::ListeObjets& ums, std::wstring const& total) {
  if (ums.empty()) return;
  int ordre = ordreDe(*ums.front());
  int position = 1;
  for (auto const& unite : ums) {
    int const sien = ordreDe(*unite);
    if (sien != ordre) {
      ordre = sien;
      position = 1;
    }
    unite->set(L"position", Variant(position++));
  }
  ordre = ordreDe(*ums.back());
  Variant longueur = ums.back()->get(L"position");
  for (auto unite = ums.rbegin(); unite != ums.rend(); ++unite) {
    int const sien = ordreDe(**unite);
    if (sien != ordre) {
      ordre = sien;
      longueur = (*unite)->get(L"position");
    }
    (*unite)->set(total, longueur);
  }
}

}  // namespace

um::um(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

void um::FixeTypeReels() {
  metier::Objet::FixeTypeReels();
  champs[L"ot_valeurdeclaree"].Convertit(Variant::tMonnaie);
  champs[L"ot_contreremboursement"].Convertit(Variant::tMonnaie);
}

void um::CreeChampsCalcules() {
  champs[L"destinataire_departement"] = Variant(champs[L"destinataire_codepostal"].Chaine().substr(0, 2));
  champs[L"poidsenkg"] = metier::PoidsEnKg(champs[L"poids"]);
}

std::wstring um::Label() const { return get(L"numero").Chaine(); }

std::wstring um::NomType() const { return L"exp.um"; }

void um::calculePositions(metier::ListeObjets& ums) { numeroteParOrdre(ums, L"nbumtotal"); }

metier::ListeObjets um::ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base, bool sansRetour) {
  metier::ListeObjets ums = charge(
      base, sansRetour
                ? L"SELECT vueum.* FROM exp.vueum JOIN exp.ot ON vueum.idot = ot.id JOIN exp.consignation ON "
                  L"consignation.id = ot.idconsignation JOIN base.tournee ON tournee.id = consignation.idtournee "
                  L"WHERE vueum.dateimpression IS NULL AND vueum.consignation_datecloture IS NULL AND tournee.nom <> "
                  L"'RETOUR' ORDER BY vueum.idot ASC, vueum.id ASC"
                : L"SELECT * FROM exp.vueum WHERE dateimpression IS NULL AND consignation_datecloture IS NULL ORDER "
                  L"BY idot ASC, id ASC");
  calculePositions(ums);
  return ums;
}

metier::ListeObjets um::ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference,
                                       bool sansRetour) {
  std::wstring const libelle = base->EchappeChaine(reference);
  metier::ListeObjets ums = charge(
      base, sansRetour ? L"SELECT vueum.* FROM exp.vueum JOIN exp.ot ON vueum.idot = ot.id "
                         L"JOIN exp.consignation ON consignation.id = ot.idconsignation "
                         L"JOIN base.tournee ON tournee.id = consignation.idtournee "
                         L"WHERE vueum.dateimpression IS NULL AND vueum.consignation_datecloture IS NULL AND "
                         L"vueum.id IN (SELECT idum FROM exp.reference WHERE libelle = '" +
                             libelle + L"') AND tournee.nom <> 'RETOUR' ORDER BY vueum.idot ASC, vueum.id ASC"
                       : L"SELECT * FROM exp.vueum WHERE dateimpression IS NULL AND consignation_datecloture IS NULL "
                         L"AND id IN (SELECT idum FROM exp.reference WHERE libelle = '" +
                             libelle + L"') ORDER BY idot ASC, id ASC");
  calculePositions(ums);
  return ums;
}

metier::ListeObjets um::nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret) {
  std::wstring sql = L"SELECT * FROM exp.vueum\n\nWHERE dateimpression IS NULL\nAND consignation_datecloture IS NULL";
  // No SIRET: the units of every carrier.
  if (!siret.empty()) sql += L"\nAND transporteur_siret = " + texteSQL(*base, siret);
  sql += L"\nORDER BY idot ASC, id ASC;";
  metier::ListeObjets const charges = charge(base, sql);

  // Groups follow the runs of one order; each unit still to print gets its
  // rank in its group and the group's size.
  metier::ListeObjets resultat;
  std::size_t debut = 0;
  while (debut < charges.size()) {
    std::size_t fin = debut + 1;
    while (fin < charges.size() && ordreDe(*charges[fin]) == ordreDe(*charges[debut])) ++fin;
    int const taille = static_cast<int>(fin - debut);
    for (std::size_t i = debut; i < fin; ++i) {
      if (!nonImprime(*charges[i])) continue;
      charges[i]->set(L"position", Variant(static_cast<int>(i - debut) + 1));
      charges[i]->set(L"nbumtotal", Variant(taille));
      resultat.push_back(charges[i]);
    }
    debut = fin;
  }
  return resultat;
}

metier::ListeObjets um::nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, int idot) {
  metier::ListeObjets const charges =
      charge(base, L"SELECT * FROM exp.vueum WHERE idot = " + std::to_wstring(idot) + L" ORDER BY id ASC;");
  // Numbered among all the order's units, so that the labels keep their
  // place ("3 of 5").
  int const total = static_cast<int>(charges.size());
  metier::ListeObjets resultat;
  for (std::size_t i = 0; i < charges.size(); ++i) {
    charges[i]->set(L"position", Variant(static_cast<int>(i) + 1));
    charges[i]->set(L"nbumtotal", Variant(total));
    if (nonImprime(*charges[i])) resultat.push_back(charges[i]);
  }
  return resultat;
}

void um::AffecteDateImpression(metier::ListeObjets const& ums) {
  if (ums.empty()) return;
  ums.front()->getBase()->ExecSQL(L"UPDATE exp.um SET dateimpression = NOW() WHERE id IN (" + bd::ListeIds(ums) + L");");
}

metier::ListeObjets um::reserveImpression(metier::ListeObjets const& ums) {
  if (ums.empty()) return {};
  boost::shared_ptr<bd::Vue> const vue = ums.front()->getBase()->OpenSQL(
      L"UPDATE exp.um SET dateimpression = NOW() WHERE id IN (" + bd::ListeIds(ums) +
      L") AND dateimpression IS NULL RETURNING id;");
  std::set<long long> reservees;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) reservees.insert(vue->ValeurColonne(L"id").Entier());
  metier::ListeObjets resultat;
  for (auto const& unite : ums) {
    if (reservees.count(bd::EntierSQL(unite->get(L"id"))) != 0) resultat.push_back(unite);
  }
  return resultat;
}

metier::ListeObjets um::Liste(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ots) {
  if (ots.empty()) return {};
  return charge(base, L"SELECT * FROM exp.vueum WHERE idot IN (" + bd::ListeIds(ots) + L") ORDER BY id ASC;");
}

metier::ListeObjets um::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idot) {
  metier::ListeObjets ums =
      charge(base, L"SELECT * FROM exp.vueum WHERE idot = " + std::to_wstring(idot) + L" ORDER BY id ASC;");
  int const total = static_cast<int>(ums.size());
  for (std::size_t i = 0; i < ums.size(); ++i) {
    ums[i]->set(L"nbumtotal", Variant(total));
    ums[i]->set(L"position", Variant(static_cast<int>(i) + 1));
  }
  return ums;
}

metier::ListeObjets um::ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base) {
  metier::ListeObjets ums =
      charge(base, L"SELECT * FROM exp.vueum WHERE consignation_datecloture IS NULL ORDER BY idot ASC, id ASC;");
  numeroteParOrdre(ums, L"nbum");
  return ums;
}

bool um::numeroOT(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numeroColis, std::wstring& numero) {
  boost::shared_ptr<bd::Vue> const vue =
      base->OpenSQL(L"SELECT DISTINCT numero FROM exp.ot WHERE id IN (SELECT idot FROM conteneur WHERE numero = " +
                    texteSQL(*base, numeroColis) + L");");
  if (vue->NombreLignes() <= 0) return false;
  numero = vue->ValeurColonne(L"numero").Chaine();
  return true;
}

void um::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ums) {
  if (ums.empty()) return;
  base->ExecSQL(L"DELETE FROM exp.um WHERE id IN (" + bd::ListeIdsPourEcriture(ums, L"um", L"eraseListe") + L");");
}

std::wstring um::requetePoids(long long id, int poids) {
  return L"UPDATE exp.um SET poids = " + std::to_wstring(poids) + L" WHERE id = " + std::to_wstring(id) + L";";
}

std::wstring um::requeteMarchandise(long long id, std::wstring const& marchandiseEchappee) {
  return L"UPDATE exp.um SET marchandise = '" + marchandiseEchappee + L"' WHERE id = " + std::to_wstring(id) + L";";
}

void um::corrigePoids(metier::ListeObjets const& ums, int poids) {
  if (ums.empty()) return;
  std::wstring script;
  for (auto const& unite : ums) {
    script += requetePoids(bd::EntierIdPourEcriture(*unite, L"um", L"corrigePoids"), poids) + L"\n";
  }
  ums.front()->getBase()->ExecSQL(script);
}

void um::corrigeMarchandise(metier::ListeObjets const& ums, std::wstring const& marchandise) {
  if (ums.empty()) return;
  std::wstring script;
  for (auto const& unite : ums) {
    script +=
        requeteMarchandise(bd::EntierIdPourEcriture(*unite, L"um", L"corrigeMarchandise"),
                           unite->getBase()->EchappeChaine(marchandise)) +
        L"\n";
  }
  ums.front()->getBase()->ExecSQL(script);
}

std::map<int, metier::ListeObjets> um::umPourInovert(metier::ListeObjets const& ots) {
  std::map<int, metier::ListeObjets> parOrdre;
  if (ots.empty()) return parOrdre;
  metier::ListeObjets const ums =
      charge(ots.front()->getBase(), L"SELECT idot, codebarres, marchandise, poids FROM exp.um WHERE idot IN (" +
                                         bd::ListeIds(ots) + L") ORDER BY id");
  for (auto const& unite : ums) parOrdre[ordreDe(*unite)].push_back(unite);
  return parOrdre;
}

namespace {

// The widths of the parcel import: key → table and column, without schema.
importcsv::Largeurs::Table const kLargeursColis = {
    {L"nom", {L"adresse", L"nom"}},
    {L"ligne1", {L"adresse", L"ligne1"}},
    {L"ligne2", {L"adresse", L"ligne2"}},
    {L"ligne3", {L"adresse", L"ligne3"}},
    {L"codepostal", {L"adresse", L"codepostal"}},
    {L"ville", {L"adresse", L"ville"}},
    {L"pays", {L"adresse", L"pays"}},
    {L"telephone", {L"adresse", L"contact_telephone"}},
    {L"instructions", {L"ot", L"instructions"}},
    {L"message", {L"ot", L"message"}},
    {L"marchandise", {L"um", L"marchandise"}},
    {L"operateur", {L"um", L"operateur"}},
    {L"codebarres", {L"um", L"codebarres"}},
    {L"tournee_nom", {L"tournee", L"nom"}},
};

// The non-empty trimmed pieces between the "#" of the cell.
std::set<std::wstring> references(std::wstring const& cellule) {
  std::set<std::wstring> resultat;
  std::size_t debut = 0;
  for (;;) {
    std::size_t const fin = cellule.find(L'#', debut);
    std::wstring const piece = StringUtils::trim(cellule.substr(debut, fin == std::wstring::npos ? fin : fin - debut));
    if (!piece.empty()) resultat.insert(piece);
    if (fin == std::wstring::npos) return resultat;
    debut = fin + 1;
  }
}

// One row of the file, stored or thrown out.
class Colis {
 public:
  Colis(bd::VueCSV const& vue, importcsv::Largeurs const& largeurs) : vue(vue), largeurs(largeurs) {}

  void importe(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret) {
    std::wstring const tournee = present(L"tournee") ? StringUtils::trim(coupe(L"tournee", L"tournee_nom")) : L"";

    // The consignee, its postcode and city checked against the city list.
    std::wstring const nom = StringUtils::trim(coupe(L"destinataire_nom", L"nom"));
    std::wstring const ligne1 = StringUtils::trim(
        coupe(present(L"destinataire_ligne1") ? L"destinataire_ligne1" : L"destinataire_lignevoie", L"ligne1"));
    std::wstring codepostal = StringUtils::trim(coupe(L"destinataire_codepostal", L"codepostal"));
    std::wstring ville = coupe(L"destinataire_ville", L"ville");
    if (!utils::ListeVilles::get()->normalise(codepostal, ville)) {
      log::error(L"Pas de correspondance trouvée pour la ville du destinataire " + codepostal + L" " + ville +
                 L", ce conteneur sera importé quand même.");
    }
    std::wstring ligne2;
    if (present(L"destinataire_ligne2"))
      ligne2 = importcsv::sansEspaces(coupe(L"destinataire_ligne2", L"ligne2"));
    else if (present(L"destinataire_lignesup"))
      ligne2 = importcsv::sansEspaces(coupe(L"destinataire_lignesup", L"ligne2"));
    std::wstring const ligne3 = optionnel(L"destinataire_ligne3", L"ligne3", L"");
    std::wstring const pays = optionnel(L"destinataire_pays", L"pays", L"fr");
    std::wstring const telephone = optionnel(L"destinataire_telephone", L"telephone", L"");

    // The sender: the row's cells, or the first shipper site's fields.
    metier::ListeObjets const sites = ihm::siteexpediteur::Liste(base);
    if (sites.empty()) throw except::ZYLException(L"Erreur", L"Aucun site expéditeur n'est défini", L"");
    metier::Objet const& site = *sites.front();
    auto const expediteur = [&](std::wstring const& colonne, std::wstring const& cle, wchar_t const* champ) {
      return present(colonne) ? importcsv::sansEspaces(coupe(colonne, cle)) : importcsv::sansEspaces(site.get(champ).Chaine());
    };
    std::wstring const nomExpediteur = present(L"expediteur_nom") && !cellule(L"expediteur_nom").empty()
                                           ? importcsv::sansEspaces(coupe(L"expediteur_nom", L"nom"))
                                           : importcsv::sansEspaces(site.get(L"nom").Chaine());
    std::wstring const ligne1Expediteur = expediteur(L"expediteur_ligne1", L"ligne1", L"adresse_ligne1");
    std::wstring const ligne2Expediteur = expediteur(L"expediteur_ligne2", L"ligne2", L"adresse_ligne2");
    std::wstring const ligne3Expediteur = expediteur(L"expediteur_ligne3", L"ligne3", L"adresse_ligne3");
    std::wstring codepostalExpediteur = expediteur(L"expediteur_codepostal", L"codepostal", L"adresse_codepostal");
    std::wstring villeExpediteur = expediteur(L"expediteur_ville", L"ville", L"adresse_ville");
    if (!villeExpediteur.empty() &&
        !utils::ListeVilles::get()->normalise(codepostalExpediteur, villeExpediteur)) {
      log::error(L"Pas de correspondance trouvée pour la ville de l'expéditeur " + codepostalExpediteur + L" " +
                 villeExpediteur + L", ce conteneur sera importé quand même.");
    }
    std::wstring const paysExpediteur = expediteur(L"expediteur_pays", L"pays", L"adresse_pays");
    std::wstring const telephoneExpediteur =
        expediteur(L"expediteur_telephone", L"telephone", L"adresse_contact_telephone");

    std::wstring const contreremboursement = present(L"contreremboursement") ? cellule(L"contreremboursement") : L"0";
    std::wstring const valeurdeclaree = present(L"valeurdeclaree") ? cellule(L"valeurdeclaree") : L"0";
    bool const portdu = present(L"portdu") && Variant(cellule(L"portdu")).Booleen();

    ot::ligneUM ligne;
    ligne.nombre = 1;
    ligne.marchandise = optionnel(L"marchandise", L"marchandise", L"Non renseignée");
    ligne.operateur = optionnel(L"operateur", L"operateur", L"");
    ligne.codebarres = present(L"codebarres") ? coupe(L"codebarres", L"codebarres") : L"";

    boost::shared_ptr<ot> commande(new ot(base, true));
    auto const adresse = [&](std::wstring const& prefixe, std::wstring const& n, std::wstring const& l1,
                             std::wstring const& l2, std::wstring const& l3, std::wstring const& cp,
                             std::wstring const& v, std::wstring const& p, std::wstring const& tel) {
      commande->set(prefixe + L"nom", Variant(n));
      commande->set(prefixe + L"ligne1", Variant(l1));
      commande->set(prefixe + L"ligne2", Variant(l2));
      commande->set(prefixe + L"ligne3", Variant(l3));
      commande->set(prefixe + L"codepostal", Variant(cp));
      commande->set(prefixe + L"ville", Variant(v));
      commande->set(prefixe + L"pays", Variant(p));
      commande->set(prefixe + L"contact_nom", Variant(L""));
      commande->set(prefixe + L"contact_email", Variant(L""));
      commande->set(prefixe + L"contact_telephone", Variant(tel));
    };
    adresse(L"adresse_expedition_", nomExpediteur, ligne1Expediteur, ligne2Expediteur, ligne3Expediteur,
            codepostalExpediteur, villeExpediteur, paysExpediteur, telephoneExpediteur);
    adresse(L"adresse_destination_", nom, ligne1, ligne2, ligne3, codepostal, ville, pays, telephone);
    commande->set(L"contreremboursement", Variant(contreremboursement), Variant::tMonnaie);
    commande->set(L"valeurdeclaree", Variant(valeurdeclaree), Variant::tMonnaie);
    commande->set(L"portdu", Variant(portdu));
    if (present(L"instructionslivraison"))
      commande->set(L"instructions",
                    Variant(largeurs.coupe(StringUtils::trim(cellule(L"instructionslivraison")), L"instructions")));
    if (present(L"message"))
      commande->set(L"message", Variant(largeurs.coupe(StringUtils::trim(cellule(L"message")), L"message")));
    commande->set(L"tournee_nom", Variant(tournee));

    boost::shared_ptr<ihm::transporteur> const transporteur = ihm::transporteur::getBySiret(base, siret);
    for (wchar_t const* champ : {L"nom", L"siren", L"siret", L"numerocontrat", L"adresse_nom", L"adresse_ligne1",
                                 L"adresse_ligne2", L"adresse_ligne3", L"adresse_codepostal", L"adresse_ville",
                                 L"adresse_pays", L"adresse_contact_nom", L"adresse_contact_telephone",
                                 L"adresse_contact_email"}) {
      commande->set(L"transporteur_" + std::wstring(champ), transporteur->get(champ));
    }

    ligne.poids = grammesCellule(cellule(L"poids"));
    if (present(L"identifiantcommande")) ligne.references = references(cellule(L"identifiantcommande"));
    commande->lignesUM.push_back(std::move(ligne));
    commande->insert();
  }

 private:
  bool present(std::wstring const& colonne) const { return vue.ColonneExiste(colonne); }
  std::wstring cellule(std::wstring const& colonne) const { return vue.ValeurColonne(colonne).Chaine(); }
  std::wstring coupe(std::wstring const& colonne, std::wstring const& cle) const {
    return largeurs.coupe(cellule(colonne), cle);
  }
  // A column that may be absent: cut and trimmed of white space, or the
  // default.
  std::wstring optionnel(std::wstring const& colonne, std::wstring const& cle, std::wstring const& defaut) const {
    return present(colonne) ? importcsv::sansEspaces(coupe(colonne, cle)) : defaut;
  }

  bd::VueCSV const& vue;
  importcsv::Largeurs const& largeurs;
};

}  // namespace

void um::importe(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret, bd::VueCSV const* vue,
                 int& nbReussites, int& nbEchecs, std::wostream& fluxReussites, std::wostream& fluxEchecs,
                 observateur* obs) {
  importcsv::verifieColonnesColis(*vue);

  importcsv::Largeurs const largeurs(*base, kLargeursColis);
  importcsv::Parcours parcours;
  parcours.ligne = [&] { Colis(*vue, largeurs).importe(base, siret); };
  parcours.avancement = [&](int numero) {
    std::wstring texte = L"Import du colis " + std::to_wstring(numero);
    if (vue->ColonneExiste(L"numero")) texte += L" (" + importcsv::celluleOuVide(*vue, L"numero") + L")";
    return texte + L" de l'expéditeur " + largeurs.coupe(importcsv::celluleOuVide(*vue, L"expediteur_reference"), L"nom");
  };
  parcours.rejet = L"Erreur survenue lors de l'import d'un colis";
  parcours.rejetAussiPourLeCadre = true;
  importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
}

}  // namespace zyl::quirel::exp
