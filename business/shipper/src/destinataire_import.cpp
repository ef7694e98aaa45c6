// The address book's CSV import (destinataire::importe).
#include <map>
#include <optional>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/listevilles.h"
#include "zyl/webapi.h"

namespace zyl::bavrin {

namespace {

// Each width under the bare column name.
importcsv::Largeurs::Table const kLargeursCarnet = {
    {L"reference", {L"tiers", L"reference"}},     {L"telfixe", {L"tiers", L"telfixe"}},
    {L"fax", {L"tiers", L"fax"}},                 {L"telport", {L"tiers", L"telport"}},
    {L"mail", {L"tiers", L"mail"}},               {L"ligne1", {L"adresse", L"ligne1"}},
    {L"ligne2", {L"adresse", L"ligne2"}},         {L"ligne3", {L"adresse", L"ligne3"}},
    {L"ligne4", {L"adresse", L"ligne4"}},         {L"codepostal", {L"adresse", L"codepostal"}},
    {L"ville", {L"adresse", L"ville"}},           {L"tag", {L"adresse", L"tag"}},
    {L"libelle", {L"adresse", L"libelle"}},       {L"nom", {L"particulier", L"nom"}},
    {L"prenom", {L"particulier", L"prenom"}},     {L"statut", {L"entreprise", L"statut"}},
    {L"raisonsociale", {L"entreprise", L"raisonsociale"}}, {L"siren", {L"entreprise", L"siren"}},
};

// What the address book's import asks of the address service, kept for
// the run: each distinct city and first line is asked once. Only the
// answers that found something are kept: a service out of reach is asked
// again.
struct MemoireCarnet {
  std::map<std::pair<std::wstring, std::wstring>, std::wstring> villes;
  std::map<std::tuple<std::wstring, std::wstring, std::wstring>, std::wstring> lignes1;
};

// One row of the file made into a new entry, stored on its own or sent in
// a batch; the service's answers are taken from the run's memory.
class LigneCarnet {
 public:
  LigneCarnet(bd::VueCSV const& vue, importcsv::Largeurs const& largeurs, MemoireCarnet& memoire)
      : vue(vue), largeurs(largeurs), memoire(memoire) {}

  void importe(boost::shared_ptr<bd::Sgbd> const& base) { entree(base)->insert(); }

  // The entry of the row, checked; throws to reject the row.
  boost::shared_ptr<destinataire> entree(boost::shared_ptr<bd::Sgbd> const& base) {
    std::wstring const pays = present(L"pays") ? cellule(L"pays") : L"fr";
    bool const francaise = pays == L"fr";
    // A country that cannot name a file of the folder loads none: the list
    // is emptied and the check below fails.
    if (!francaise) utils::ListeVilles::get()->Charge(utils::ListeVilles::fichierVilles(pays));
    std::wstring codepostal = cellule(L"codepostal");
    std::wstring ville = coupe(L"ville");

    boost::shared_ptr<destinataire> const entree(new destinataire(base, true));
    bool const trouvee = francaise ? villeParLeService(ville, codepostal)
                                   : utils::ListeVilles::get()->normalise(codepostal, ville);
    if (!trouvee) {
      throw except::ZYLException(L"Pas de correspondance trouvée pour la ville " + codepostal + L" " + ville +
                                     L", ce destinataire ne sera pas importé.",
                                 L"?", L"");
    }

    std::wstring const type = present(L"type") ? cellule(L"type") : L"entreprise";
    entree->set(L"type", Variant(type));
    if (type == L"particulier") {
      facultatif(*entree, L"nom");
      facultatif(*entree, L"prenom");
      if (present(L"civilite")) entree->set(L"civilite", Variant(cellule(L"civilite")));
    } else {
      facultatif(*entree, L"raisonsociale");
      facultatif(*entree, L"statut");
      facultatif(*entree, L"siren");
    }
    entree->set(L"libelle", Variant(largeurs.coupe(present(L"libelle") ? cellule(L"libelle") : L"defaut", L"libelle")));

    std::wstring ligne1 = present(L"ligne1") ? cellule(L"ligne1") : L".";
    // Only the line the service rewrote matters, found or not.
    if (francaise) ligneParLeService(ligne1, ville, codepostal);
    ligne1 = destinataire::normaliseLigneAdresse(base, ligne1);
    entree->set(L"ligne1", Variant(largeurs.coupe(ligne1, L"ligne1")));
    for (wchar_t const* ligne : {L"ligne2", L"ligne3", L"ligne4"}) facultatif(*entree, ligne);
    // The postcode as the file gives it, whatever the check made of it.
    entree->set(L"codepostal", Variant(coupe(L"codepostal")));
    entree->set(L"ville", Variant(ville));
    entree->set(L"pays", Variant(pays));
    facultatif(*entree, L"tag");
    entree->set(L"reference", Variant(coupe(L"reference")));
    for (wchar_t const* champ : {L"telfixe", L"fax", L"telport", L"mail"}) facultatif(*entree, champ);
    return entree;
  }

  // The line insert stores: the entry's, normalised again.
  static std::wstring ligneAStocker(boost::shared_ptr<bd::Sgbd> const& base, destinataire const& entree) {
    return destinataire::normaliseLigneAdresse(base, entree.get(L"ligne1").Chaine());
  }

 private:
  bool villeParLeService(std::wstring& ville, std::wstring const& codepostal) {
    auto const cle = std::pair{ville, codepostal};
    if (auto const connue = memoire.villes.find(cle); connue != memoire.villes.end()) {
      ville = connue->second;
      return true;
    }
    bool const trouvee = WebAPI::normaliseVille(ville, codepostal);
    if (trouvee) memoire.villes.emplace(cle, ville);
    return trouvee;
  }
  void ligneParLeService(std::wstring& ligne1, std::wstring const& ville, std::wstring const& codepostal) {
    auto const cle = std::tuple{ligne1, ville, codepostal};
    if (auto const connue = memoire.lignes1.find(cle); connue != memoire.lignes1.end()) {
      ligne1 = connue->second;
      return;
    }
    if (WebAPI::normaliseLigne1(ligne1, ville, codepostal)) memoire.lignes1.emplace(cle, ligne1);
  }
  bool present(wchar_t const* colonne) const { return vue.ColonneExiste(colonne); }
  std::wstring cellule(wchar_t const* colonne) const { return vue.ValeurColonne(colonne).Chaine(); }
  std::wstring coupe(wchar_t const* colonne) const { return largeurs.coupe(cellule(colonne), colonne); }
  // The field of a column that may be absent: set, cut, only when present.
  void facultatif(destinataire& entree, wchar_t const* colonne) const {
    if (present(colonne)) entree.set(colonne, Variant(coupe(colonne)));
  }

  bd::VueCSV const& vue;
  importcsv::Largeurs const& largeurs;
  MemoireCarnet& memoire;
};

// The entries sent in batches: nothing an entry writes is needed by
// another, so every row goes in the stream.
class CarnetEnLot : public importcsv::LignesEnLot {
 public:
  CarnetEnLot(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue, importcsv::Largeurs const& largeurs)
      : base_(std::move(base)), vue_(vue), largeurs_(largeurs), memoire_(importcsv::memoireDuRun<MemoireCarnet>(base_)) {}

  void lit(std::size_t slot) override {
    if (slot >= entrees_.size()) entrees_.resize(slot + 1);
    LigneCarnet ligne(vue_, largeurs_, memoire_);
    entrees_[slot].entree = ligne.entree(base_);
    entrees_[slot].ligne1 = ligne.ligneAStocker(base_, *entrees_[slot].entree);
  }
  bool ajoute(std::size_t slot, bd::Lot& lot) override {
    entrees_[slot].entree->instructionsInsertion(lot, entrees_[slot].ligne1);
    return true;
  }
  void execute(std::size_t slot) override {
    bd::Lot lot;
    ajoute(slot, lot);
    base_->ExecLot(lot);
    if (lot.premierEchec() < lot.taille()) lot.leve(lot.premierEchec());
  }
  void liberee(std::size_t) override {}
  void annulee(std::size_t) override {}

 private:
  struct Entree {
    boost::shared_ptr<destinataire> entree;
    std::wstring ligne1;
  };
  boost::shared_ptr<bd::Sgbd> base_;
  bd::VueCSV const& vue_;
  importcsv::Largeurs const& largeurs_;
  MemoireCarnet& memoire_;
  std::vector<Entree> entrees_;
};

}  // namespace

std::wstring destinataire::importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& nbReussites,
                                   int& nbEchecs, std::wostream& fluxEchecs, observateur* obs) {
  if (!vue->ColonneExiste(L"reference")) importcsv::refuseFichier(L"Le champs obligatoire reference n'est pas présent");
  if (!vue->ColonneExiste(L"nom") && !vue->ColonneExiste(L"raisonsociale"))
    importcsv::refuseFichier(L"Le champs obligatoire nom ou raisonsociale n'est pas présent");
  if (!vue->ColonneExiste(L"codepostal")) importcsv::refuseFichier(L"Le champs obligatoire codepostal n'est pas présent");
  if (!vue->ColonneExiste(L"ville")) importcsv::refuseFichier(L"Le champs obligatoire ville n'est pas présent");

  importcsv::Largeurs const largeurs(*base, kLargeursCarnet);
  // A city not matched, a refused insertion: the exception has logged its
  // reason.
  importcsv::Parcours parcours;
  MemoireCarnet& memoire = importcsv::memoireDuRun<MemoireCarnet>(base);
  // A clerk's window: the session's lock waits bounded for the walk, each
  // row refused past the bound told as the clerk's work is.
  std::optional<attente::Bornee> bornee;
  if (!base->EnTransaction()) bornee.emplace(base);
  std::wstring attenteDepassee;
  parcours.ligne = [&] {
    try {
      LigneCarnet(*vue, largeurs, memoire).importe(base);
    } catch (except::ZYLException const& e) {
      if (!bornee || !attente::depassee(e)) throw;
      except::ZYLException explication = bornee->explication(e, L"la ligne n'a pas été importée");
      if (attenteDepassee.empty()) attenteDepassee = explication.getMessage();
      throw explication;
    }
  };
  parcours.avancement = [&](int numero) {
    return L"Import du destinataire " + std::to_wstring(numero) + L" (référence " +
           importcsv::celluleOuVide(*vue, L"reference") + L")";
  };
  parcours.rejet = L"Erreur survenue lors de l'import d'un destinataire";
  if (importcsv::envoiEnLot() && base->EnTransaction()) {
    CarnetEnLot enLot(base, *vue, largeurs);
    importcsv::parcourtEnLot(*base, *vue, parcours, enLot, nbReussites, nbEchecs, nullptr, fluxEchecs, obs);
  } else {
    importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, nullptr, fluxEchecs, obs);
  }
  return attenteDepassee;
}

}  // namespace zyl::bavrin
