/*
 * Runs the part that the depot's CSV imports share over a bd::VueCSV. The constructor checks the
 * required columns, asks each target column's width once and draws a batch number. litReglages
 * reads whether the address web service is used, and parcourt walks the rows, calling the caller's
 * per-row work inside a guard. In between, the cell helpers cut texts to the stored widths, the
 * address helpers normalise cities and first lines, and the lookups return ids of frozen addresses
 * and flows and the sender of a reference, creating a sender when none has it.
 */
#include "importcsv.h"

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

namespace zyl::dossan::importcsv {

namespace {

// Also the mark that estIntrouvable looks for: an exception of the base type with this title
// counts as "not found".
std::wstring const TitreImport = L"Erreur à l'importation";

// The widths every depot import asks: key, (table, column).
Largeurs const LargeursCommunes = {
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

// The trailing space lets the caller append the postcode directly.
wchar_t const* dePartie(Partie partie) { return partie == Partie::Expediteur ? L"de l'expéditeur " : L"du destinataire "; }

// A row shorter than the header cannot be read by column: it is rejected
// with its reason in the log (the exception writes it).
void verifieLigneComplete(bd::VueCSV const& vue) {
  int const cellules = vue.NombreCellulesLigneCourante();
  int const attendues = vue.NombreColonnesEnTete();
  if (cellules < attendues) {
    throw except::ZYLException(TitreImport,
                               L"Ligne incomplète : " + std::to_wstring(cellules) + L" colonnes au lieu de " +
                                   std::to_wstring(attendues),
                               L"");
  }
}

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
    // Only the framework's exceptions turn into false; any other passes out.
    return false;
  }
}

Import::Import(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue, std::vector<std::wstring> const& obligatoires,
               Largeurs const& largeursEnPlus, std::wstring suffixe)
    : base_(std::move(base)), vue_(vue), suffixe_(std::move(suffixe)) {
  for (std::wstring const& nom : obligatoires) {
    if (!vue_.ColonneExiste(nom)) {
      throw except::ZYLException(TitreImport, L"Le champs obligatoire " + nom + L" n'est pas présent", L"");
    }
  }
  // Common widths come first, and coupe stops at the first matching key, so a key in
  // largeursEnPlus that is also a common key keeps the common width.
  for (Largeurs const* table : {&LargeursCommunes, &largeursEnPlus}) {
    for (auto const& [cle, colonne] : *table) {
      largeurs_.emplace_back(cle, base_->largeurMax(colonne.first, colonne.second));
    }
  }
  int const lignes = vue_.NombreLignes();
  // Example: 200 rows give a step of 0.5 percent per row. An empty file keeps 1.0, though parcourt
  // then has no row to report.
  pas_ = lignes > 0 ? static_cast<float>(100.0 / lignes) : 1.0F;
  // Drawn once per Import, before any row, even if every row is later rejected.
  numeroLot_ = lv::nextNumeroLot(base_);
}

void Import::litReglages() {
  params::param* const reglages =
      params::Parametres::get(chemins::fichierConfiguration(L"depot_import.xml"), nullptr);
  // Until this runs, utiliseBAN_ stays false, so the city checks use the city lists.
  utiliseBAN_ = from_wstring<bool>(reglages->ReadValue(L"utiliseBAN"));
}

bool Import::colonne(std::wstring const& nom) const { return vue_.ColonneExiste(nom); }

Variant Import::cellule(std::wstring const& nom) const { return vue_.ValeurColonne(nom); }

std::wstring Import::texte(std::wstring const& nom) const { return vue_.ValeurColonne(nom).Chaine(); }

std::wstring Import::texte(std::wstring const& nom, std::wstring const& cle, std::wstring const& defaut) const {
  return colonne(nom) ? coupe(texte(nom), cle) : defaut;
}

std::wstring Import::coupe(std::wstring const& texte, std::wstring const& cle) const {
  for (auto const& [nom, largeur] : largeurs_) {
    // Example: with a width of 5 for "ville", "Marseille" becomes "Marse".
    if (nom == cle) return largeur > 0 ? texte.substr(0, static_cast<std::size_t>(largeur)) : texte;
  }
  return texte;
}

std::wstring Import::texteSur(std::wstring const& nom) const {
  if (!colonne(nom)) return {};
  try {
    return texte(nom);
  } catch (std::out_of_range const&) {
    return {};
  }
}

std::wstring Import::pays(std::wstring const& colonne) const {
  // this-> is needed because the parameter colonne hides the member function of that name.
  return this->colonne(colonne) ? StringUtils::LowerString(coupe(texte(colonne), L"pays")) : L"fr";
}

void Import::chargeVilles(std::wstring const& pays) const {
  // verifieVille then checks French cities through the web service, so no list is loaded for them.
  if (utiliseBAN_ && pays == L"fr") return;
  // fichierVilles gives no file for a country that is not a plain code, so
  // a cell cannot name a file outside the cities folder.
  utils::ListeVilles::get()->Charge(utils::ListeVilles::fichierVilles(pays));
}

void Import::verifieVille(Partie partie, std::wstring const& pays, std::wstring& codepostal,
                          std::wstring& ville) const {
  // && binds tighter than ?:, so the web service is chosen only for France with the flag set.
  // Either path may rewrite codepostal and ville in place.
  bool const trouvee = utiliseBAN_ && pays == L"fr" ? WebAPI::normaliseVille(ville, codepostal)
                                                     : utils::ListeVilles::get()->normalise(codepostal, ville);
  // A miss is only logged, and the row goes on with the texts as they are.
  if (!trouvee) {
    log::error(L"Pas de correspondance trouvée pour la ville " + std::wstring(dePartie(partie)) + codepostal + L" " +
               ville + suffixe_);
  }
}

void Import::verifieLigne1(Partie partie, std::wstring const& pays, std::wstring& ligne1, std::wstring const& ville,
                           std::wstring const& codepostal) const {
  if (ligne1.empty() || !utiliseBAN_ || pays != L"fr") return;
  if (!WebAPI::normaliseLigne1(ligne1, ville, codepostal)) {
    log::error(L"Pas de correspondance trouvée pour la ligne 1 " + std::wstring(dePartie(partie)) + ligne1 + L", " +
               codepostal + L" " + ville + suffixe_);
  }
}

int Import::adresseFigee(Adresse const& a) const {
  // The database escapes each text before adressestatique::id; the tag argument goes empty and
  // unescaped.
  auto const e = [this](std::wstring const& texte) { return base_->EchappeChaine(texte); };
  return adressestatique::id(base_, e(a.reference), e(a.nom), e(a.ligne1), e(a.ligne2), e(a.ligne3), e(a.ligne4),
                             e(a.codepostal), e(a.ville), e(a.pays), L"", e(a.telephone), e(a.libelle));
}

int Import::flux() const {
  // Texts go in raw here because fluxstatique::id quotes them itself.
  return fluxstatique::id(base_, colonne(L"flux") ? texte(L"flux") : std::wstring(L"Import transporteur"),
                          L"Dépôt");
}

boost::shared_ptr<expediteur> Import::expediteurDeReference(
    std::wstring const& reference, std::function<std::wstring(expediteur&)> const& cree) const {
  try {
    // A found sender returns at once, and cree is never called.
    return expediteur::Cherche(base_, reference);
  } catch (except::ZYLException const& e) {
    // A lost link or a failed query must not create a second sender.
    if (!estIntrouvable(e)) throw;
  }
  std::wstring stockee;
  {
    expediteur nouveau(base_, true);
    stockee = cree(nouveau);
    nouveau.insert();
  }
  // Looked up by what cree says it stored, not by reference, so a reference altered while filling
  // the sender is still found.
  return expediteur::Cherche(base_, stockee);
}

void Import::parcourt(std::function<void()> const& ligne, std::function<void()> const& avantRejet,
                      std::function<std::wstring(unsigned)> const& message, int& importees, int& rejetees,
                      std::wostream& importes, std::wostream& rejetes, observateur* obs) const {
  unsigned position = 0;
  for (vue_.Premier(); !vue_.EstFini(); vue_.Suivant()) {
    // Counted from 1: message gets the row's place in the file.
    ++position;
    bool importee = false;
    try {
      verifieLigneComplete(vue_);
      ligne();
      // Cells are counted by the first row: a longer first row must not make
      // a later, shorter, good row fail at its copy.
      importes << vue_.LigneCouranteCompletee() << L'\n' << std::flush;
      ++importees;
      importee = true;
    } catch (except::ZYLException const&) {
      // Logged when it was built.
    } catch (std::exception const& e) {
      log::error(L"Erreur à l'importation : " + toUtf16(e.what()));
    } catch (...) {
      log::error(L"Erreur à l'importation : exception inconnue");
    }
    // avantRejet runs outside the guard. If it throws, the row is neither counted nor copied, and
    // the exception leaves parcourt, ending the walk.
    if (!importee) {
      if (avantRejet) avantRejet();
      ++rejetees;
      rejetes << vue_.LigneCouranteCompletee() << L'\n' << std::flush;
    }
    if (obs != nullptr) {
      std::wstring const texte = message(position);
      log::info(texte);
      obs->Message(MsgObs(texte, Variant()));
      // Progress uses position - 1, so it reports the rows already finished. With 200 rows (step
      // 0.5), the first row reports 0 and the last reports 99.
      obs->Avancement(static_cast<int>(static_cast<float>(position - 1) * pas_));
    }
  }
}

}  // namespace zyl::dossan::importcsv
