#include "importdepot.h"

#include <ostream>
#include <stdexcept>
#include <typeinfo>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/dossan/adressestatique.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/fluxstatique.h"
#include "zyl/dossan/lv.h"
#include "zyl/except.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zyl/webapi.h"

namespace zyl::dossan::importdepot {

namespace {

std::wstring const TitreImport = L"Erreur à l'importation";

// The widths every depot import asks: key, (table, column).
importcsv::Largeurs::Table const LargeursCommunes = {
    {L"referencecommande", {L"commande", L"reference"}},
    {L"reference", {L"adressestatique", L"reference"}},
    {L"nom", {L"adressestatique", L"nom"}},
    {L"ligne2", {L"adressestatique", L"ligne2"}},
    {L"ligne3", {L"adressestatique", L"ligne3"}},
    {L"ligne4", {L"adressestatique", L"ligne4"}},
    {L"codepostal", {L"adressestatique", L"codepostal"}},
    {L"ville", {L"adressestatique", L"ville"}},
    {L"pays", {L"adressestatique", L"pays"}},
    {L"libelle", {L"adressestatique", L"libelle"}},
    {L"telephone", {L"adressestatique", L"telephone"}},
    {L"instructions", {L"lv", L"instructions"}},
    {L"message", {L"lv", L"message"}},
    {L"marchandise", {L"conteneur", L"marchandise"}},
};

wchar_t const* dePartie(Partie partie) { return partie == Partie::Expediteur ? L"de l'expéditeur " : L"du destinataire "; }

// The lookup's own "no sender of that reference": the plain framework
// exception with the import's title. A failed statement is a subclass
// (BDException) and never means "not found".
bool estIntrouvable(except::ZYLException const& e) {
  return typeid(e) == typeid(except::ZYLException) && std::wstring(e.getTitre()) == TitreImport;
}

}  // namespace

bool existe(bd::Sgbd const& base, wchar_t const* table, int id) {
  try {
    return base.OpenSQL(L"SELECT 1 FROM " + std::wstring(table) + L" WHERE id = " + std::to_wstring(id))
               ->NombreLignes() > 0;
  } catch (except::ZYLException const&) {
    return false;
  }
}

namespace {

importcsv::Largeurs::Table avecCommunes(importcsv::Largeurs::Table const& enPlus) {
  importcsv::Largeurs::Table table = LargeursCommunes;
  table.insert(table.end(), enPlus.begin(), enPlus.end());
  return table;
}

}  // namespace

ImportDepot::ImportDepot(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue,
                         std::vector<std::wstring> const& obligatoires,
                         importcsv::Largeurs::Table const& largeursEnPlus, std::wstring suffixe)
    : importcsv::Import(std::move(base), vue, obligatoires, avecCommunes(largeursEnPlus)),
      suffixe_(std::move(suffixe)),
      numeroLot_(lv::nextNumeroLot(connexion())) {}

void ImportDepot::litReglages() {
  params::param* const reglages =
      params::Parametres::get(chemins::fichierConfiguration(L"depot_import.xml"), nullptr);
  utiliseBAN_ = from_wstring<bool>(reglages->ReadValue(L"utiliseBAN"));
}

std::wstring ImportDepot::pays(std::wstring const& colonne) const {
  return this->colonne(colonne) ? StringUtils::LowerString(coupe(texte(colonne), L"pays")) : L"fr";
}

void ImportDepot::chargeVilles(std::wstring const& pays) const {
  if (utiliseBAN_ && pays == L"fr") return;
  // fichierVilles gives no file for a country that is not a plain code, so
  // a cell cannot name a file outside the cities folder.
  utils::ListeVilles::get()->Charge(utils::ListeVilles::fichierVilles(pays));
}

void ImportDepot::verifieVille(Partie partie, std::wstring const& pays, std::wstring& codepostal,
                          std::wstring& ville) const {
  bool const trouvee = utiliseBAN_ && pays == L"fr" ? WebAPI::normaliseVille(ville, codepostal)
                                                     : utils::ListeVilles::get()->normalise(codepostal, ville);
  if (!trouvee) {
    log::error(L"Pas de correspondance trouvée pour la ville " + std::wstring(dePartie(partie)) + codepostal + L" " +
               ville + suffixe_);
  }
}

void ImportDepot::verifieLigne1(Partie partie, std::wstring const& pays, std::wstring& ligne1, std::wstring const& ville,
                           std::wstring const& codepostal) const {
  if (ligne1.empty() || !utiliseBAN_ || pays != L"fr") return;
  if (!WebAPI::normaliseLigne1(ligne1, ville, codepostal)) {
    log::error(L"Pas de correspondance trouvée pour la ligne 1 " + std::wstring(dePartie(partie)) + ligne1 + L", " +
               codepostal + L" " + ville + suffixe_);
  }
}

int ImportDepot::adresseFigee(Adresse const& a) const {
  auto const e = [this](std::wstring const& texte) { return base().EchappeChaine(texte); };
  return adressestatique::id(connexion(), e(a.reference), e(a.nom), e(a.ligne1), e(a.ligne2), e(a.ligne3), e(a.ligne4),
                             e(a.codepostal), e(a.ville), e(a.pays), L"", e(a.telephone), e(a.libelle));
}

int ImportDepot::flux() const {
  return fluxstatique::id(connexion(), colonne(L"flux") ? texte(L"flux") : std::wstring(L"Import transporteur"),
                          L"Dépôt");
}

boost::shared_ptr<expediteur> ImportDepot::expediteurDeReference(
    std::wstring const& reference, std::function<std::wstring(expediteur&)> const& cree) const {
  importcsv::referenceExpediteur(reference);
  auto const cherche = [&]() -> boost::shared_ptr<expediteur> {
    try {
      return expediteur::Cherche(connexion(), reference);
    } catch (except::ZYLException const& e) {
      // A lost link or a failed query must not create a second sender.
      if (!estIntrouvable(e)) throw;
    }
    return {};
  };
  if (auto const trouve = cherche()) return trouve;
  // Another import may be creating the same sender: the reference is locked
  // until this transaction ends, and the second importer finds the sender
  // the first one made.
  base().OpenSQL(L"SELECT pg_advisory_xact_lock(hashtext('expediteur:" + base().EchappeChaine(reference) + L"'))");
  if (auto const trouve = cherche()) return trouve;
  std::wstring stockee;
  {
    expediteur nouveau(connexion(), true);
    stockee = cree(nouveau);
    nouveau.insert();
  }
  return expediteur::Cherche(connexion(), stockee);
}

}  // namespace zyl::dossan::importdepot
