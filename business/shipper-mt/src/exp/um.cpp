#include "zyl/quirel/exp/um.h"

#include <array>
#include <boost/algorithm/string/trim.hpp>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "../sql.h"
#include "zyl/bd/Lot.h"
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

metier::ListeObjets um::selectionEtiquettes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& choisies) {
  // One query: the chosen units come with every other unit of their orders,
  // flagged apart, so that each run of the list is a whole order.
  metier::ListeObjets unites = charge(
      base, L"WITH choisies AS (" + choisies +
                L")\nSELECT vueum.*, vueum.id IN (SELECT id FROM choisies) AS choisie FROM exp.vueum\n"
                L"WHERE vueum.idot IN (SELECT idot FROM choisies)\nORDER BY vueum.idot ASC, vueum.id ASC;");
  calculePositions(unites);
  metier::ListeObjets resultat;
  for (auto const& unite : unites) {
    bool const choisie = unite->get(L"choisie").Booleen();
    // The flag is the query's, not a field of the unit.
    static_cast<um&>(*unite).champs.erase(L"choisie");
    if (choisie) resultat.push_back(unite);
  }
  return resultat;
}

metier::ListeObjets um::ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base, bool sansRetour) {
  return selectionEtiquettes(
      base, sansRetour
                ? L"SELECT vueum.id, vueum.idot FROM exp.vueum JOIN exp.ot ON vueum.idot = ot.id JOIN exp.consignation "
                  L"ON consignation.id = ot.idconsignation JOIN base.tournee ON tournee.id = consignation.idtournee "
                  L"WHERE vueum.dateimpression IS NULL AND vueum.consignation_datecloture IS NULL AND tournee.nom <> "
                  L"'RETOUR'"
                : L"SELECT id, idot FROM exp.vueum WHERE dateimpression IS NULL AND consignation_datecloture IS NULL");
}

metier::ListeObjets um::ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference,
                                       bool sansRetour) {
  std::wstring const libelle = base->EchappeChaine(reference);
  return selectionEtiquettes(
      base, sansRetour ? L"SELECT vueum.id, vueum.idot FROM exp.vueum JOIN exp.ot ON vueum.idot = ot.id "
                         L"JOIN exp.consignation ON consignation.id = ot.idconsignation "
                         L"JOIN base.tournee ON tournee.id = consignation.idtournee "
                         L"WHERE vueum.dateimpression IS NULL AND vueum.consignation_datecloture IS NULL AND "
                         L"vueum.id IN (SELECT idum FROM exp.reference WHERE libelle = '" +
                             libelle + L"') AND tournee.nom <> 'RETOUR'"
                       : L"SELECT id, idot FROM exp.vueum WHERE dateimpression IS NULL AND consignation_datecloture "
                         L"IS NULL AND id IN (SELECT idum FROM exp.reference WHERE libelle = '" +
                             libelle + L"')");
}

metier::ListeObjets um::nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret) {
  std::wstring choisies =
      L"SELECT id, idot FROM exp.vueum\nWHERE dateimpression IS NULL\nAND consignation_datecloture IS NULL";
  // No SIRET: the units of every carrier.
  if (!siret.empty()) choisies += L"\nAND transporteur_siret = " + texteSQL(*base, siret);
  return selectionEtiquettes(base, choisies);
}

metier::ListeObjets um::nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, int idot) {
  metier::ListeObjets charges =
      charge(base, L"SELECT * FROM exp.vueum WHERE idot = " + std::to_wstring(idot) + L" ORDER BY id ASC;");
  // Numbered among all the order's units, so that the labels keep their
  // place ("3 of 5").
  calculePositions(charges);
  metier::ListeObjets resultat;
  for (auto const& unite : charges) {
    if (nonImprime(*unite)) resultat.push_back(unite);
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
  calculePositions(ums);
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

// The eleven texts of a row of exp.adresse, in the order of its columns.
using Adresse = std::array<std::wstring, 11>;
constexpr std::array<wchar_t const*, 11> kChampsAdresse = {
    L"nom", L"ligne1", L"ligne2", L"ligne3", L"codepostal", L"ville", L"pays", L"tag", L"contact_nom",
    L"contact_telephone", L"contact_email"};

// Texts joined without ambiguity, each after its length: a key of the run.
template <class Textes>
std::wstring cleDe(Textes const& textes) {
  std::wstring cle;
  for (std::wstring const& texte : textes) cle += std::to_wstring(texte.size()) + L':' + texte;
  return cle;
}

// What every row of a file shares, read once a file: the first shipper
// site (null when none is defined) and the carrier of the SIRET (null when
// unknown), with the texts of its row of exp.transporteur. Each row still
// fails alone, with the error it always had.
struct FichierColis {
  FichierColis(boost::shared_ptr<bd::Sgbd> const& base, std::wstring siret) : siret(std::move(siret)) {
    metier::ListeObjets const sites = ihm::siteexpediteur::Liste(base);
    if (!sites.empty()) site = sites.front();
    transporteur = ihm::transporteur::chercheParSiret(base, this->siret);
    if (!transporteur) return;
    auto const champ = [&](std::wstring const& nom) { return transporteur->get(nom).Chaine(); };
    textesTransporteur = {champ(L"nom"), champ(L"siren"), champ(L"siret"), champ(L"numerocontrat")};
    // The carrier's address without its tag, as the order form copies it.
    for (std::size_t i = 0; i < kChampsAdresse.size(); ++i) {
      if (std::wstring(kChampsAdresse[i]) != L"tag")
        adresseTransporteur[i] = champ(L"adresse_" + std::wstring(kChampsAdresse[i]));
    }
  }
  metier::Objet const& siteOuErreur() const {
    if (!site) throw except::ZYLException(L"Erreur", L"Aucun site expéditeur n'est défini", L"");
    return *site;
  }
  ihm::transporteur const& transporteurOuErreur() const {
    if (!transporteur) ihm::transporteur::siretInconnu(siret);
    return *transporteur;
  }

  std::wstring siret;
  boost::shared_ptr<metier::Objet> site;
  boost::shared_ptr<ihm::transporteur> transporteur;
  // Name, SIREN, SIRET and contract number of the carrier, and its address.
  std::array<std::wstring, 4> textesTransporteur;
  Adresse adresseTransporteur;
};

// What a row asks to store: one unit of an order of the import.
struct Commande {
  Adresse expedition, destination;
  // The carrier: name, SIREN, SIRET, contract number, and its address.
  std::array<std::wstring, 4> transporteur;
  Adresse adresseTransporteur;
  std::wstring tournee;
  bool portdu = false;
  // Amounts as the file gives them, and as their SQL text (hundredths).
  std::wstring celluleContreremboursement, celluleValeurdeclaree;
  std::wstring contreremboursement, valeurdeclaree;
  std::optional<std::wstring> instructions, message;
  ot::ligneUM ligne;
};

// One row of the file: read into a Commande, checked as it is read.
class Colis {
 public:
  Colis(bd::VueCSV const& vue, importcsv::Largeurs const& largeurs, FichierColis const& fichier)
      : vue(vue), largeurs(largeurs), fichier(fichier) {}

  Commande lis() const {
    Commande c;
    litTourneeEtDestination(c, true);
    litExpedition(c, fichier.siteOuErreur(), true);

    c.celluleContreremboursement = present(L"contreremboursement") ? cellule(L"contreremboursement") : L"0";
    c.celluleValeurdeclaree = present(L"valeurdeclaree") ? cellule(L"valeurdeclaree") : L"0";
    c.portdu = present(L"portdu") && Variant(cellule(L"portdu")).Booleen();

    c.ligne.nombre = 1;
    c.ligne.marchandise = optionnel(L"marchandise", L"marchandise", L"Non renseignée");
    c.ligne.operateur = optionnel(L"operateur", L"operateur", L"");
    c.ligne.codebarres = present(L"codebarres") ? coupe(L"codebarres", L"codebarres") : L"";
    // An amount that is not one fails here, before the carrier and the
    // weight.
    c.contreremboursement = montant(c.celluleContreremboursement);
    c.valeurdeclaree = montant(c.celluleValeurdeclaree);
    if (present(L"instructionslivraison"))
      c.instructions = largeurs.coupe(StringUtils::trim(cellule(L"instructionslivraison")), L"instructions");
    if (present(L"message")) c.message = largeurs.coupe(StringUtils::trim(cellule(L"message")), L"message");

    fichier.transporteurOuErreur();
    c.transporteur = fichier.textesTransporteur;
    c.adresseTransporteur = fichier.adresseTransporteur;

    c.ligne.poids = grammesCellule(cellule(L"poids"));
    if (present(L"identifiantcommande")) c.ligne.references = references(cellule(L"identifiantcommande"));
    return c;
  }

  // The row's round and consignee; a city the list does not know is logged
  // when journal is set (the row's own reading, not a look ahead).
  void litTourneeEtDestination(Commande& c, bool journal) const {
    c.tournee = present(L"tournee") ? StringUtils::trim(coupe(L"tournee", L"tournee_nom")) : L"";

    // The consignee, its postcode and city checked against the city list.
    std::wstring const nom = StringUtils::trim(coupe(L"destinataire_nom", L"nom"));
    std::wstring const ligne1 = StringUtils::trim(
        coupe(present(L"destinataire_ligne1") ? L"destinataire_ligne1" : L"destinataire_lignevoie", L"ligne1"));
    std::wstring codepostal = StringUtils::trim(coupe(L"destinataire_codepostal", L"codepostal"));
    std::wstring ville = coupe(L"destinataire_ville", L"ville");
    if (!utils::ListeVilles::get()->normalise(codepostal, ville) && journal) {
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
    c.destination = {nom, ligne1, ligne2, ligne3, codepostal, ville, pays, L"", L"", telephone, L""};
  }

  // The sender: the row's cells, or the shipper site's fields.
  void litExpedition(Commande& c, metier::Objet const& site, bool journal) const {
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
    if (!villeExpediteur.empty() && !utils::ListeVilles::get()->normalise(codepostalExpediteur, villeExpediteur) &&
        journal) {
      log::error(L"Pas de correspondance trouvée pour la ville de l'expéditeur " + codepostalExpediteur + L" " +
                 villeExpediteur + L", ce conteneur sera importé quand même.");
    }
    std::wstring const paysExpediteur = expediteur(L"expediteur_pays", L"pays", L"adresse_pays");
    std::wstring const telephoneExpediteur =
        expediteur(L"expediteur_telephone", L"telephone", L"adresse_contact_telephone");
    c.expedition = {nomExpediteur,  ligne1Expediteur, ligne2Expediteur, ligne3Expediteur, codepostalExpediteur,
                    villeExpediteur, paysExpediteur,   L"",              L"",               telephoneExpediteur,
                    L""};
  }

 private:
  bool present(std::wstring const& colonne) const { return vue.ColonneExiste(colonne); }
  // Empty for a row too short for it: a look ahead reads rows the walk has
  // not checked yet (once checked, a row has a cell for every column).
  std::wstring cellule(std::wstring const& colonne) const { return importcsv::celluleOuVide(vue, colonne); }
  std::wstring coupe(std::wstring const& colonne, std::wstring const& cle) const {
    return largeurs.coupe(cellule(colonne), cle);
  }
  // A column that may be absent: cut and trimmed of white space, or the
  // default.
  std::wstring optionnel(std::wstring const& colonne, std::wstring const& cle, std::wstring const& defaut) const {
    return present(colonne) ? importcsv::sansEspaces(coupe(colonne, cle)) : defaut;
  }
  // The amount as money, whole hundredths.
  static std::wstring montant(std::wstring const& texte) {
    Variant valeur(texte);
    valeur.Convertit(Variant::tMonnaie);
    return valeur.SQL();
  }

  bd::VueCSV const& vue;
  importcsv::Largeurs const& largeurs;
  FichierColis const& fichier;
};

// The row stored alone as the order form stores an order.
void insereCommande(boost::shared_ptr<bd::Sgbd> const& base, Commande c) {
  boost::shared_ptr<ot> commande(new ot(base, true));
  auto const adresse = [&](std::wstring const& prefixe, Adresse const& a) {
    for (std::size_t i = 0; i < kChampsAdresse.size(); ++i) {
      if (std::wstring(kChampsAdresse[i]) != L"tag") commande->set(prefixe + kChampsAdresse[i], Variant(a[i]));
    }
  };
  adresse(L"adresse_expedition_", c.expedition);
  adresse(L"adresse_destination_", c.destination);
  commande->set(L"contreremboursement", Variant(c.celluleContreremboursement), Variant::tMonnaie);
  commande->set(L"valeurdeclaree", Variant(c.celluleValeurdeclaree), Variant::tMonnaie);
  commande->set(L"portdu", Variant(c.portdu));
  if (c.instructions) commande->set(L"instructions", Variant(*c.instructions));
  if (c.message) commande->set(L"message", Variant(*c.message));
  commande->set(L"tournee_nom", Variant(c.tournee));
  wchar_t const* const champsTransporteur[] = {L"nom", L"siren", L"siret", L"numerocontrat"};
  for (std::size_t i = 0; i < c.transporteur.size(); ++i) {
    commande->set(L"transporteur_" + std::wstring(champsTransporteur[i]), Variant(c.transporteur[i]));
  }
  adresse(L"transporteur_adresse_", c.adresseTransporteur);
  commande->lignesUM.push_back(std::move(c.ligne));
  commande->insert();
}

// The keys an import keeps for the run on its connection: addresses by
// their texts, carriers by theirs, rounds by name and carrier (rows that
// are only ever inserted when missing, never changed).
struct MemoireUm {
  importcsv::MemoireDesCles<std::wstring, int> adresses, transporteurs, tournees;
};

// The rows of a file sent in batches: a row whose addresses, carrier and
// round the run knows goes in the batch as one call of exp.importe_um
// (which finds its batch and order on the server under the grouping
// guard) and its references; another runs alone and asks for them first.
class ColisEnLot : public importcsv::LignesEnLot {
 public:
  ColisEnLot(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue, importcsv::Largeurs const& largeurs,
             FichierColis const& fichier)
      : base_(std::move(base)),
        vue_(vue),
        fichier_(fichier),
        colis_(vue, largeurs, fichier),
        memoire_(importcsv::memoireDuRun<MemoireUm>(base_)) {}

  // Inside the file's transaction, before its first row: the locks of
  // what its rows may create, held to its commit, taken at once in the
  // order of their keys: those of the addresses its rows name that do not
  // exist yet (the carrier's among them), then, the carrier found or
  // inserted, those of its rounds, whether they and their open batches
  // exist or not. Another file that needs one of them waits for this one
  // before its own first row, holding none that this one waits for: two
  // importers queue instead of deadlocking, which locks taken as each row
  // meets them would do (rounds or addresses met in opposite orders). The
  // rows are looked at without a word: each is read again, and checked,
  // in its turn. Nothing when every row must fail (no shipper site, an
  // unknown carrier).
  void reserve() {
    if (!fichier_.site || !fichier_.transporteur) return;
    std::set<Adresse> adresses = {fichier_.adresseTransporteur};
    std::set<std::wstring> tournees;
    for (int rang = 0; rang < vue_.NombreLignes(); ++rang) {
      vue_.DeplaceSur(rang);
      Commande c;
      colis_.litTourneeEtDestination(c, false);
      colis_.litExpedition(c, *fichier_.site, false);
      tournees.insert(c.tournee);
      adresses.insert(c.expedition);
      adresses.insert(c.destination);
    }
    std::vector<std::wstring> inconnues;
    for (Adresse const& a : adresses) {
      if (memoire_.adresses.trouve(cleDe(a)) == nullptr) inconnues.insert(inconnues.end(), a.begin(), a.end());
    }
    if (!inconnues.empty())
      base_->OpenPrepare(L"SELECT exp.verrouille_adresses($1::text[])", {bd::TableauTexte(inconnues)});
    Commande transport;
    transport.transporteur = fichier_.textesTransporteur;
    transport.adresseTransporteur = fichier_.adresseTransporteur;
    int const transporteur = transporteurDe(transport, nullptr);
    base_->OpenPrepare(L"SELECT exp.verrouille_tournees($1, $2::text[])",
                       {transporteur, bd::TableauTexte({tournees.begin(), tournees.end()})});
  }

  void lit(std::size_t slot) override {
    if (slot >= lignes_.size()) lignes_.resize(slot + 1);
    lignes_[slot] = Ligne{colis_.lis(), {}};
  }

  bool ajoute(std::size_t slot, bd::Lot& lot) override {
    Commande const& c = lignes_[slot].commande;
    int const* const expedition = memoire_.adresses.trouve(cleDe(c.expedition));
    int const* const destination = memoire_.adresses.trouve(cleDe(c.destination));
    int const* const transporteur = memoire_.transporteurs.trouve(cleTransporteur(c));
    if (expedition == nullptr || destination == nullptr || transporteur == nullptr) return false;
    int const* const tournee = memoire_.tournees.trouve(cleTournee(c, *transporteur));
    if (tournee == nullptr) return false;
    ecrit(c, *expedition, *destination, *tournee, lot);
    return true;
  }

  void execute(std::size_t slot) override {
    Ligne& l = lignes_[slot];
    Commande const& c = l.commande;
    int const expedition = adresse(c.expedition, &l);
    int const destination = adresse(c.destination, &l);
    int const transporteur = transporteurDe(c, &l);
    int const tournee = tourneeDe(c, transporteur, l);
    bd::Lot lot;
    ecrit(c, expedition, destination, tournee, lot);
    importcsv::envoieSeule(*base_, lot);
  }

  void liberee(std::size_t slot) override { lignes_[slot].aRetenir.retiens(); }

  void annulee(std::size_t slot) override { lignes_[slot].aRetenir.oublie(); }

 private:
  struct Ligne {
    Commande commande;
    // What the row found or made, kept once it is stored.
    importcsv::ARetenir aRetenir;
  };

  static std::wstring cleTransporteur(Commande const& c) {
    return cleDe(c.transporteur) + cleDe(c.adresseTransporteur);
  }
  static std::wstring cleTournee(Commande const& c, int transporteur) {
    return std::to_wstring(transporteur) + L':' + c.tournee;
  }

  // The first id the statement gives; none, or NULL, throws that error.
  int id(bd::Vue& vue, wchar_t const* erreur) const {
    vue.Premier();
    if (vue.EstFini() || vue.ValeurColonne(0).TypeReel() == Variant::tNul)
      throw except::ZYLException(L"Erreur", erreur, L"");
    return static_cast<int>(vue.ValeurColonne(0).Entier());
  }

  // Kept for the run once the row is stored; found or made before any row
  // (no row given), kept at once, for the file's transaction.
  void retient(importcsv::MemoireDesCles<std::wstring, int>& memoire, std::wstring cle, int valeur, Ligne* l) {
    if (l == nullptr) {
      memoire.retient(*base_, cle, valeur);
      return;
    }
    l->aRetenir.ajoute([this, &memoire, cle = std::move(cle), valeur] { memoire.retient(*base_, cle, valeur); });
  }

  // The address of those texts: found, or inserted and given back, under
  // its lock: the file holds the lock of every address it may create since
  // before its first row (reserve).
  int adresse(Adresse const& a, Ligne* l) {
    std::wstring cle = cleDe(a);
    if (int const* const connue = memoire_.adresses.trouve(cle)) return *connue;
    auto const vue = base_->OpenPrepare(
        L"WITH trouvee AS (SELECT id FROM exp.adresse WHERE nom = $1 AND ligne1 = $2 AND ligne2 = $3 AND ligne3 = $4 "
        L"AND codepostal = $5 AND ville = $6 AND pays = $7 AND tag = $8 AND contact_nom = $9 AND contact_telephone = "
        L"$10 AND contact_email = $11 LIMIT 1), creee AS (INSERT INTO exp.adresse(nom, ligne1, ligne2, ligne3, "
        L"codepostal, ville, pays, tag, contact_nom, contact_telephone, contact_email) SELECT $1, $2, $3, $4, $5, $6, "
        L"$7, $8, $9, $10, $11 WHERE NOT EXISTS (SELECT 1 FROM trouvee) RETURNING id) "
        L"SELECT id FROM trouvee UNION ALL SELECT id FROM creee",
        bd::Parametres(a.begin(), a.end()));
    int const trouve = id(*vue, L"Adresse introuvable après insertion");
    retient(memoire_.adresses, std::move(cle), trouve, l);
    return trouve;
  }

  // The carrier of the row: found, or inserted and given back. The table's
  // uniqueness rule makes a concurrent insertion of the same carrier do
  // nothing: it is then read once more.
  int transporteurDe(Commande const& c, Ligne* l) {
    std::wstring cle = cleTransporteur(c);
    if (int const* const connu = memoire_.transporteurs.trouve(cle)) return *connu;
    int const idadresse = adresse(c.adresseTransporteur, l);
    bd::Parametres const valeurs = {c.transporteur[0], c.transporteur[1], c.transporteur[2], c.transporteur[3],
                                    idadresse};
    std::wstring const recherche =
        L"SELECT id FROM exp.transporteur WHERE nom = $1 AND siren = $2 AND siret = $3 AND numerocontrat = $4 AND "
        L"idadresse = $5";
    auto vue = base_->OpenPrepare(
        L"WITH creee AS (INSERT INTO exp.transporteur(nom, siren, siret, numerocontrat, idadresse) "
        L"VALUES($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING RETURNING id) "
        L"SELECT id FROM creee UNION ALL (" + recherche + L" LIMIT 1)",
        valeurs);
    vue->Premier();
    if (vue->EstFini()) vue = base_->OpenPrepare(recherche, valeurs);
    int const trouve = id(*vue, L"La récupération du transporteur a échoué !");
    retient(memoire_.transporteurs, std::move(cle), trouve, l);
    return trouve;
  }

  // The round of that name of the carrier: found, or inserted under its
  // lock and given back.
  int tourneeDe(Commande const& c, int transporteur, Ligne& l) {
    std::wstring cle = cleTournee(c, transporteur);
    if (int const* const connue = memoire_.tournees.trouve(cle)) return *connue;
    auto const vue = base_->OpenPrepare(L"SELECT exp.tournee_de($1, $2)", {transporteur, c.tournee});
    int const trouve = id(*vue, L"Tournée introuvable après insertion");
    retient(memoire_.tournees, std::move(cle), trouve, &l);
    return trouve;
  }

  // The unit on its order (exp.importe_um), then its references.
  static void ecrit(Commande const& c, int expedition, int destination, int tournee, bd::Lot& lot) {
    lot.ajoute(L"SELECT idot, journal FROM exp.importe_um($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
               {expedition, destination, tournee, c.portdu, c.contreremboursement, c.valeurdeclaree, c.instructions,
                c.message, c.ligne.poids, c.ligne.marchandise, c.ligne.operateur, c.ligne.codebarres},
               [](bd::Lot::Issue const& issue) {
                 if (issue.etat != bd::Lot::Etat::Reussie || !issue.lignes) return;
                 bd::Vue& vue = *issue.lignes;
                 vue.Premier();
                 if (vue.EstFini()) return;
                 std::wistringstream journal(vue.ValeurColonne(1).Chaine());
                 for (std::wstring ligne; std::getline(journal, ligne);) log::info(ligne);
               });
    // Pieces of the cell between its "#": none holds a "#".
    std::wstring libelles;
    for (std::wstring const& reference : c.ligne.references) {
      std::wstring const libelle = boost::algorithm::trim_copy(reference);
      if (libelle.empty()) continue;
      if (!libelles.empty()) libelles += L'#';
      libelles += libelle;
    }
    if (!libelles.empty()) {
      lot.ajoute(L"INSERT INTO exp.reference(idum, libelle) SELECT currval('exp.um_id_seq'), r "
                 L"FROM unnest(string_to_array($1, '#')) WITH ORDINALITY AS t(r, n) ORDER BY n",
                 {libelles});
    }
  }

  boost::shared_ptr<bd::Sgbd> base_;
  bd::VueCSV const& vue_;
  FichierColis const& fichier_;
  Colis colis_;
  MemoireUm& memoire_;
  std::vector<Ligne> lignes_;
};

}  // namespace

void um::importe(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret, bd::VueCSV const* vue,
                 int& nbReussites, int& nbEchecs, std::wostream& fluxReussites, std::wostream& fluxEchecs,
                 observateur* obs) {
  importcsv::verifieColonnesColis(*vue);

  importcsv::Largeurs const largeurs(*base, kLargeursColis);
  FichierColis const fichier(base, siret);
  importcsv::Parcours parcours;
  parcours.ligne = [&] { insereCommande(base, Colis(*vue, largeurs, fichier).lis()); };
  parcours.avancement = [&](int numero) {
    std::wstring texte = L"Import du colis " + std::to_wstring(numero);
    if (vue->ColonneExiste(L"numero")) texte += L" (" + importcsv::celluleOuVide(*vue, L"numero") + L")";
    return texte + L" de l'expéditeur " + largeurs.coupe(importcsv::celluleOuVide(*vue, L"expediteur_reference"), L"nom");
  };
  parcours.rejet = L"Erreur survenue lors de l'import d'un colis";
  parcours.rejetAussiPourLeCadre = true;
  // Outside a transaction every statement commits at once and holds no
  // lock; inside the file's, the file takes its locks before its first
  // row, and its rows go in batches, or with batches off one by one as the
  // order form stores them.
  if (!importcsv::enTransaction(*base)) {
    importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
    return;
  }
  ColisEnLot lignes(base, *vue, largeurs, fichier);
  lignes.reserve();
  if (importcsv::envoiEnLot())
    importcsv::parcourtEnLot(*base, *vue, parcours, lignes, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
  else
    importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, &fluxReussites, fluxEchecs, obs);
}

}  // namespace zyl::quirel::exp
