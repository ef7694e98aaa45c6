/*
 * Reads and writes the module's settings in the configuration file chargeur.xml, one key per
 * function pair. Each accessor goes through section(), which fetches the file's param object and
 * positions it on the named section before the single read or write. Texts pass as stored,
 * booleans and numbers go through from_wstring and to_wstring, and the password goes through
 * ReadCrypted and WriteCrypted. Sort keys are checked before use and fall back to their default,
 * and a few keys supply their own default when empty or absent.
 */
#include "zyl/params/chargeur.h"

#include "zyl/chemins.h"
#include "zyl/log.h"
#include "zyl/metier/tri/OrdreSQL.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"

namespace zyl::params::chargeur {

namespace {

// The file, open, positioned in the section.
param* section(wchar_t const* nom) {
  // StartSection runs on every call, so each read or write looks up its key in the section the
  // caller named, whatever section an earlier call positioned the object on.
  param* const p = Parametres::get(fichier());
  p->StartSection(nom);
  return p;
}

std::wstring texte(wchar_t const* sect, wchar_t const* cle) { return section(sect)->ReadValue(cle); }
void ecrit(wchar_t const* sect, wchar_t const* cle, std::wstring const& valeur) {
  section(sect)->AddValue(cle, valeur);
}
bool booleen(wchar_t const* sect, wchar_t const* cle) { return from_wstring<bool>(texte(sect, cle)); }
void ecritBooleen(wchar_t const* sect, wchar_t const* cle, bool valeur) {
  ecrit(sect, cle, to_wstring<bool>(valeur));
}

// A sort text of the file goes into SQL as it stands: only a plain sort
// list is taken, anything else falls back to the key's default.
std::wstring ordre(wchar_t const* sect, wchar_t const* cle, std::wstring const& defaut) {
  // An empty value falls back to the default without a log line; only a non-empty text that
  // EstOrdreValide rejects is logged, and then the default is returned as well.
  std::wstring const valeur = texte(sect, cle);
  if (valeur.empty()) return defaut;
  if (!metier::tri::EstOrdreValide(valeur)) {
    log::error(std::wstring(L"Clé de tri invalide dans ") + sect + L"/" + cle + L" de chargeur.xml : " + valeur);
    return defaut;
  }
  return valeur;
}

// Bundles the file name, the key path written as section/key (for example
// "saisieLv/triDestinataire"), the value ordre() settled on and the default it falls back to.
metier::tri::OrdreDeReglage ordreDeReglage(wchar_t const* sect, wchar_t const* cle, std::wstring const& defaut) {
  return {L"chargeur.xml", std::wstring(sect) + L"/" + cle, ordre(sect, cle, defaut), defaut};
}

}  // namespace

std::wstring fichier() { return chemins::fichierConfiguration(L"chargeur.xml"); }

std::wstring login() { return texte(L"connexion", L"login"); }
void setLogin(std::wstring const& valeur) { ecrit(L"connexion", L"login", valeur); }
// The setter takes the plain text and hands it to WriteCrypted; the getter gives back whatever
// ReadCrypted returns for the same key.
std::wstring motDePasse() { return section(L"connexion")->ReadCrypted(L"motdepasse"); }
void setMotDePasse(std::wstring const& clair) { section(L"connexion")->WriteCrypted(L"motdepasse", clair); }

std::wstring etatEtiquette() { return texte(L"etats", L"etiquette"); }
void setEtatEtiquette(std::wstring const& valeur) { ecrit(L"etats", L"etiquette", valeur); }
std::wstring etatLv() { return texte(L"etats", L"lv"); }
void setEtatLv(std::wstring const& valeur) { ecrit(L"etats", L"lv", valeur); }
std::wstring etatJournal() { return texte(L"etats", L"journal"); }
void setEtatJournal(std::wstring const& valeur) { ecrit(L"etats", L"journal", valeur); }
std::wstring etatControleRamasse() { return texte(L"etats", L"controleRamasse"); }
void setEtatControleRamasse(std::wstring const& valeur) { ecrit(L"etats", L"controleRamasse", valeur); }
std::wstring etatDemandeEnlevement() { return texte(L"etats", L"demandeEnlevement"); }
void setEtatDemandeEnlevement(std::wstring const& valeur) { ecrit(L"etats", L"demandeEnlevement", valeur); }
bool impressionDemandeEnlevement() { return booleen(L"etats", L"impressionDemandeEnlevement"); }
void setImpressionDemandeEnlevement(bool valeur) { ecritBooleen(L"etats", L"impressionDemandeEnlevement", valeur); }

bool operateurPresent() { return booleen(L"operateur", L"present"); }
void setOperateurPresent(bool valeur) { ecritBooleen(L"operateur", L"present", valeur); }
bool operateurAutocomplete() { return booleen(L"operateur", L"autocomplete"); }
void setOperateurAutocomplete(bool valeur) { ecritBooleen(L"operateur", L"autocomplete", valeur); }
bool operateurObligatoire() { return booleen(L"operateur", L"obligatoire"); }
void setOperateurObligatoire(bool valeur) { ecritBooleen(L"operateur", L"obligatoire", valeur); }
bool referencePresent() { return booleen(L"reference", L"present"); }
void setReferencePresent(bool valeur) { ecritBooleen(L"reference", L"present", valeur); }
bool referenceObligatoire() { return booleen(L"reference", L"obligatoire"); }
void setReferenceObligatoire(bool valeur) { ecritBooleen(L"reference", L"obligatoire", valeur); }
bool referenceUnique() { return booleen(L"reference", L"unique"); }
bool referenceControle() { return booleen(L"reference", L"controle"); }
bool marchandiseAutocomplete() { return booleen(L"marchandise", L"autocomplete"); }
void setMarchandiseAutocomplete(bool valeur) { ecritBooleen(L"marchandise", L"autocomplete", valeur); }
std::wstring marchandiseDefaut() { return texte(L"marchandise", L"defaut"); }
void setMarchandiseDefaut(std::wstring const& valeur) { ecrit(L"marchandise", L"defaut", valeur); }

// Any stored value other than exactly "unitaire", an empty one included, means weights are typed
// as a total; the setter writes only "total" or "unitaire".
bool poidsSaisieTotal() { return texte(L"poids", L"saisie") != L"unitaire"; }
void setPoidsSaisieTotal(bool total) { ecrit(L"poids", L"saisie", total ? L"total" : L"unitaire"); }
bool poidsChoixSaisie() { return booleen(L"poids", L"choixsaisie"); }
void setPoidsChoixSaisie(bool valeur) { ecritBooleen(L"poids", L"choixsaisie", valeur); }
int poidsDefaut() {
  param* const p = section(L"poids");
  // When SectionExists reports no "defaut" under "poids", "1000" is written into the file before
  // the read, so the first call both stores the default and returns 1000.
  if (!p->SectionExists(L"defaut")) p->AddValue(L"defaut", L"1000");
  return from_wstring<int>(p->ReadValue(L"defaut"));
}
void setPoidsDefaut(int grammes) { ecrit(L"poids", L"defaut", to_wstring<int>(grammes)); }

std::uint64_t historiqueLimit() {
  std::wstring const valeur = texte(L"historique", L"limit");
  // The stream would wrap "-5" round to a huge page size.
  if (valeur.find(L'-') != std::wstring::npos) return 0;
  // Values without a minus are parsed as unsigned long long: "500" gives 500, while "-5" has
  // already returned 0 above.
  return from_wstring<unsigned long long>(valeur);
}
void setHistoriqueLimit(std::uint64_t valeur) {
  ecrit(L"historique", L"limit", to_wstring<unsigned long long>(valeur));
}
std::wstring champsExportHistorique() { return texte(L"historique", L"champsExport"); }
void setChampsExportHistorique(std::wstring const& valeur) { ecrit(L"historique", L"champsExport", valeur); }

bool disporGenerationCloture() { return booleen(L"dispor", L"generationCloture"); }
void setDisporGenerationCloture(bool valeur) { ecritBooleen(L"dispor", L"generationCloture", valeur); }
std::wstring disporDossier() { return texte(L"dispor", L"dossier"); }
void setDisporDossier(std::wstring const& valeur) { ecrit(L"dispor", L"dossier", valeur); }
std::wstring disporScript() { return texte(L"dispor", L"script"); }
void setDisporScript(std::wstring const& valeur) { ecrit(L"dispor", L"script", valeur); }

bool encoursCloture() { return booleen(L"encours", L"cloture"); }
bool encoursClotureFluxUnique() { return booleen(L"encours", L"clotureFluxUnique"); }
bool impressionJournalEnPlus() { return booleen(L"encours", L"impressionJournalEnPlus"); }
void setImpressionJournalEnPlus(bool valeur) { ecritBooleen(L"encours", L"impressionJournalEnPlus", valeur); }
// The default is empty, so an empty or rejected sort text yields an empty sort.
std::wstring cleTriImpression() { return ordre(L"encours", L"cleTriImpression", L""); }
metier::tri::OrdreDeReglage ordreCleTriImpression() {
  return ordreDeReglage(L"encours", L"cleTriImpression", L"");
}

// An empty or rejected sort text falls back to sorting consignees by "nomcomplet".
std::wstring triDestinataire() { return ordre(L"saisieLv", L"triDestinataire", L"nomcomplet"); }
metier::tri::OrdreDeReglage ordreTriDestinataire() {
  return ordreDeReglage(L"saisieLv", L"triDestinataire", L"nomcomplet");
}
bool fluxAutoSelect() { return booleen(L"saisieLv", L"fluxAutoSelect"); }
bool tagConteneur() { return booleen(L"saisieLv", L"tagConteneur"); }
bool autocompletionDestinataire() { return booleen(L"saisieLv", L"autocompletionDestinataire"); }
bool tag2Ref() { return booleen(L"saisieLv", L"tag2Ref"); }

bool modificationCarnetInterdite() { return booleen(L"carnet", L"modificationInterdite"); }

std::wstring paysDefaut() {
  std::wstring const valeur = texte(L"pays", L"defaut");
  // An empty or missing key gives "fr" as the default country.
  return valeur.empty() ? L"fr" : valeur;
}
// Read at the file's root without a StartSection of its own, unlike every other key here, which
// goes through section().
bool utiliseBAN() { return from_wstring<bool>(Parametres::get(fichier())->ReadValue(L"utiliseBAN")); }

}  // namespace zyl::params::chargeur
