// The address book's CSV import (destinataire::importe).
#include <ostream>

#include "zyl/bavrin/destinataire.h"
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

// One row of the file made into a new entry and stored.
class LigneCarnet {
 public:
  LigneCarnet(bd::VueCSV const& vue, importcsv::Largeurs const& largeurs) : vue(vue), largeurs(largeurs) {}

  void importe(boost::shared_ptr<bd::Sgbd> const& base) {
    std::wstring const pays = present(L"pays") ? cellule(L"pays") : L"fr";
    bool const francaise = pays == L"fr";
    // A country that cannot name a file of the folder loads none: the list
    // is emptied and the check below fails.
    if (!francaise) utils::ListeVilles::get()->Charge(utils::ListeVilles::fichierVilles(pays));
    std::wstring codepostal = cellule(L"codepostal");
    std::wstring ville = coupe(L"ville");

    boost::shared_ptr<destinataire> const entree(new destinataire(base, true));
    bool const trouvee = francaise ? WebAPI::normaliseVille(ville, codepostal)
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
    if (francaise) WebAPI::normaliseLigne1(ligne1, ville, codepostal);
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
    entree->insert();
  }

 private:
  bool present(wchar_t const* colonne) const { return vue.ColonneExiste(colonne); }
  std::wstring cellule(wchar_t const* colonne) const { return vue.ValeurColonne(colonne).Chaine(); }
  std::wstring coupe(wchar_t const* colonne) const { return largeurs.coupe(cellule(colonne), colonne); }
  // The field of a column that may be absent: set, cut, only when present.
  void facultatif(destinataire& entree, wchar_t const* colonne) const {
    if (present(colonne)) entree.set(colonne, Variant(coupe(colonne)));
  }

  bd::VueCSV const& vue;
  importcsv::Largeurs const& largeurs;
};

}  // namespace

void destinataire::importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& nbReussites,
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
  parcours.ligne = [&] { LigneCarnet(*vue, largeurs).importe(base); };
  parcours.avancement = [&](int numero) {
    return L"Import du destinataire " + std::to_wstring(numero) + L" (référence " +
           importcsv::celluleOuVide(*vue, L"reference") + L")";
  };
  parcours.rejet = L"Erreur survenue lors de l'import d'un destinataire";
  importcsv::parcourt(*base, *vue, parcours, nbReussites, nbEchecs, nullptr, fluxEchecs, obs);
}

}  // namespace zyl::bavrin
