/*
 * Reads and writes the settings of chargeurmt.xml, one accessor per key. Each getter and setter
 * names a list of nested sections and a key. The anonymous helpers fetch the file's parameters
 * through Parametres::get, enter each section in order, then read or add the value. Typed helpers
 * convert the text with from_wstring/to_wstring, and where a default is passed, an empty text
 * gives that default. Sort keys are checked with EstOrdreValide before use; an invalid one is
 * logged and replaced. The last three accessors build paths under the "villes" folder and do not
 * read the file.
 */
#include "zyl/params/chargeurmt.h"

#include <initializer_list>

#include "zyl/chemins.h"
#include "zyl/log.h"
#include "zyl/metier/tri/OrdreSQL.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"

namespace zyl::params::chargeurmt {

namespace {

// The file, open at its top, positioned in the key's sections.
param* section(std::initializer_list<wchar_t const*> chemin) {
  param* const p = Parametres::get(fichier());
  // Sections are entered in list order, so {saisieOT, poids} reaches poids inside saisieOT.
  for (wchar_t const* nom : chemin) p->StartSection(nom);
  return p;
}

std::wstring texte(std::initializer_list<wchar_t const*> chemin, wchar_t const* cle) {
  return section(chemin)->ReadValue(cle);
}
void ecrit(std::initializer_list<wchar_t const*> chemin, wchar_t const* cle, std::wstring const& valeur) {
  section(chemin)->AddValue(cle, valeur);
}
// An empty text counts as missing and gives the key's default.
bool booleen(std::initializer_list<wchar_t const*> chemin, wchar_t const* cle, bool defaut = false) {
  std::wstring const valeur = texte(chemin, cle);
  // A non-empty text goes to from_wstring<bool> as it stands. For example,
  // impressionListingClotureRetour reads true when its key is absent or empty.
  return valeur.empty() ? defaut : from_wstring<bool>(valeur);
}
void ecritBooleen(std::initializer_list<wchar_t const*> chemin, wchar_t const* cle, bool valeur) {
  ecrit(chemin, cle, to_wstring<bool>(valeur));
}
std::wstring texteOuDefaut(std::initializer_list<wchar_t const*> chemin, wchar_t const* cle,
                           std::wstring const& defaut) {
  std::wstring const valeur = texte(chemin, cle);
  // Only an empty text is replaced, with no conversion: paysDefaut gives "fr" when pays/defaut is
  // missing or empty.
  return valeur.empty() ? defaut : valeur;
}

// A sort text of the file goes into SQL as it stands: only a plain sort
// list is taken, anything else falls back to the key's default.
std::wstring ordre(std::initializer_list<wchar_t const*> chemin, wchar_t const* cle, std::wstring const& defaut) {
  std::wstring const valeur = texte(chemin, cle);
  // An unset key is not logged; only a non-empty text that EstOrdreValide rejects is.
  if (valeur.empty()) return defaut;
  if (!metier::tri::EstOrdreValide(valeur)) {
    std::wstring nom;
    // The sections are joined with a trailing slash so the log names the full key. For example,
    // {saisieOT} and triDestinataire log "saisieOT/triDestinataire".
    for (wchar_t const* s : chemin) nom += std::wstring(s) + L"/";
    log::error(L"Clé de tri invalide dans " + nom + cle + L" de chargeurmt.xml : " + valeur);
    return defaut;
  }
  return valeur;
}

// The name is appended to the "villes" path with no separator added.
std::wstring fichierVilles(wchar_t const* nom) { return chemins::get(L"villes") + nom; }

}  // namespace

// Every accessor below reaches this file again through section, once per call.
std::wstring fichier() { return chemins::fichierConfiguration(L"chargeurmt.xml"); }

// The template names have no default, so an unset key gives an empty text.
std::wstring etatControleRamasse() { return texte({L"etats"}, L"controleRamasse"); }
void setEtatControleRamasse(std::wstring const& valeur) { ecrit({L"etats"}, L"controleRamasse", valeur); }
std::wstring etatDemandeEnlevement() { return texte({L"etats"}, L"demandeEnlevement"); }
void setEtatDemandeEnlevement(std::wstring const& valeur) { ecrit({L"etats"}, L"demandeEnlevement", valeur); }
std::wstring etatEtiquette() { return texte({L"etats"}, L"etiquette"); }
void setEtatEtiquette(std::wstring const& valeur) { ecrit({L"etats"}, L"etiquette", valeur); }
std::wstring etatLv() { return texte({L"etats"}, L"lv"); }
void setEtatLv(std::wstring const& valeur) { ecrit({L"etats"}, L"lv", valeur); }
std::wstring etatListing() { return texte({L"etats"}, L"listing"); }
void setEtatListing(std::wstring const& valeur) { ecrit({L"etats"}, L"listing", valeur); }
std::wstring etatListingConsignation() { return texte({L"etats"}, L"listingConsignation"); }
void setEtatListingConsignation(std::wstring const& valeur) { ecrit({L"etats"}, L"listingConsignation", valeur); }
// An unset flag reads false unless a true default is passed, as for impressionListingClotureRetour
// below.
bool impressionSaisieRetour() { return booleen({L"etats"}, L"impressionSaisieRetour"); }
void setImpressionSaisieRetour(bool valeur) { ecritBooleen({L"etats"}, L"impressionSaisieRetour", valeur); }
bool impressionListingClotureRetour() { return booleen({L"etats"}, L"impressionListingClotureRetour", true); }

bool operateurPresent() { return booleen({L"saisieOT", L"operateur"}, L"present"); }
void setOperateurPresent(bool valeur) { ecritBooleen({L"saisieOT", L"operateur"}, L"present", valeur); }
bool operateurAutocomplete() { return booleen({L"saisieOT", L"operateur"}, L"autocomplete"); }
void setOperateurAutocomplete(bool valeur) { ecritBooleen({L"saisieOT", L"operateur"}, L"autocomplete", valeur); }
bool operateurObligatoire() { return booleen({L"saisieOT", L"operateur"}, L"obligatoire"); }
void setOperateurObligatoire(bool valeur) { ecritBooleen({L"saisieOT", L"operateur"}, L"obligatoire", valeur); }
bool marchandiseAutocomplete() { return booleen({L"saisieOT", L"marchandise"}, L"autocomplete", true); }
void setMarchandiseAutocomplete(bool valeur) {
  ecritBooleen({L"saisieOT", L"marchandise"}, L"autocomplete", valeur);
}
std::wstring marchandiseDefaut() { return texte({L"saisieOT", L"marchandise"}, L"defaut"); }
void setMarchandiseDefaut(std::wstring const& valeur) { ecrit({L"saisieOT", L"marchandise"}, L"defaut", valeur); }
bool referencePresent() { return booleen({L"saisieOT", L"reference"}, L"present"); }
void setReferencePresent(bool valeur) { ecritBooleen({L"saisieOT", L"reference"}, L"present", valeur); }
bool referenceObligatoire() { return booleen({L"saisieOT", L"reference"}, L"obligatoire"); }
void setReferenceObligatoire(bool valeur) { ecritBooleen({L"saisieOT", L"reference"}, L"obligatoire", valeur); }
bool referenceUnique() { return booleen({L"saisieOT", L"reference"}, L"unique"); }
bool referenceControle() { return booleen({L"saisieOT", L"reference"}, L"controle"); }
// Only the exact text "unitaire" means per-unit entry. Any other text, empty included, counts as
// total, and the setter writes back either "total" or "unitaire".
bool poidsSaisieTotale() { return texte({L"saisieOT", L"poids"}, L"saisie") != L"unitaire"; }
void setPoidsSaisieTotale(bool totale) { ecrit({L"saisieOT", L"poids"}, L"saisie", totale ? L"total" : L"unitaire"); }
bool poidsChoixSaisie() { return booleen({L"saisieOT", L"poids"}, L"choixsaisie"); }
void setPoidsChoixSaisie(bool valeur) { ecritBooleen({L"saisieOT", L"poids"}, L"choixsaisie", valeur); }
int poidsDefaut() {
  param* const p = section({L"saisieOT", L"poids"});
  // When no defaut entry exists, 1000 is added before the read, so a fresh file reads 1000 instead
  // of an empty text.
  if (!p->SectionExists(L"defaut")) p->AddValue(L"defaut", L"1000");
  return from_wstring<int>(p->ReadValue(L"defaut"));
}
void setPoidsDefaut(int grammes) { ecrit({L"saisieOT", L"poids"}, L"defaut", to_wstring<int>(grammes)); }
// When the key is empty or its sort text is rejected, this falls back to nomcomplet.
std::wstring triDestinataire() { return ordre({L"saisieOT"}, L"triDestinataire", L"nomcomplet"); }
bool premiereTourneeAutoSelect() { return booleen({L"saisieOT"}, L"PremiereTourneeAutoSelect", true); }
bool autocompletionDestinataire() { return booleen({L"saisieOT"}, L"autocompletionDestinataire", true); }

// Unlike booleen, no empty check is made here; the raw text goes straight to the conversion.
std::int64_t historiqueLimit() { return from_wstring<long long>(texte({L"historique"}, L"limit")); }
void setHistoriqueLimit(std::int64_t valeur) {
  // The cast matches the value to the long long conversion that the getter uses, whatever type
  // std::int64_t aliases.
  ecrit({L"historique"}, L"limit", to_wstring<long long>(static_cast<long long>(valeur)));
}
std::wstring champsExportHistorique() { return texte({L"historique"}, L"champsExport"); }
void setChampsExportHistorique(std::wstring const& valeur) { ecrit({L"historique"}, L"champsExport", valeur); }

bool inovertGenerationCloture() { return booleen({L"inovert"}, L"generationCloture"); }
void setInovertGenerationCloture(bool valeur) { ecritBooleen({L"inovert"}, L"generationCloture", valeur); }
std::wstring inovertDossier() { return texte({L"inovert"}, L"dossier"); }
void setInovertDossier(std::wstring const& valeur) { ecrit({L"inovert"}, L"dossier", valeur); }
std::wstring inovertScript() { return texte({L"inovert"}, L"script"); }
void setInovertScript(std::wstring const& valeur) { ecrit({L"inovert"}, L"script", valeur); }

bool encoursCloture() { return booleen({L"encours"}, L"cloture", true); }
bool encoursClotureFluxUnique() { return booleen({L"encours"}, L"clotureFluxUnique"); }
bool impressionJournalEnPlus() { return booleen({L"encours"}, L"impressionJournalEnPlus"); }
void setImpressionJournalEnPlus(bool valeur) { ecritBooleen({L"encours"}, L"impressionJournalEnPlus", valeur); }
// The fallback is empty, so an unset or rejected key gives an empty sort text.
std::wstring cleTriImpression() { return ordre({L"encours"}, L"cleTriImpression", L""); }
metier::tri::OrdreDeReglage ordreCleTriImpression() {
  // The checked text is followed by an empty fallback order, after the file and key names.
  return {L"chargeurmt.xml", L"encours/cleTriImpression", cleTriImpression(), L""};
}

std::wstring paysDefaut() { return texteOuDefaut({L"pays"}, L"defaut", L"fr"); }
std::wstring suiviMtUrl() { return texte({L"suivimt"}, L"url"); }

std::wstring fichierMarchandises() { return fichierVilles(L"marchandises.txt"); }
std::wstring fichierOperateurs() { return fichierVilles(L"operateurs.txt"); }
std::wstring fichierInstructions() { return fichierVilles(L"instructions.txt"); }

}  // namespace zyl::params::chargeurmt
