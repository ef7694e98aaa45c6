/*
 * Reads frelis's settings from frelis.xml and depot_impression.xml. chargeParametres fills the
 * namespace's globals once and logs them; the batch size, sort keys, windows and city flag that
 * Documents and Passe use come from those globals, so it must run before them. The other accessors
 * read their file again at each call. Every reader that enters sections ends them before
 * returning, so the next read on the same file starts from its top level.
 */
#include "zyl/frelis/Reglages.h"

#include <initializer_list>

#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/metier/tri/OrdreSQL.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"

namespace frelis {

// Never 0 and at most 10 once loaded: imprimeLvClasse takes the remainder of a division by it.
unsigned long long tailleLotImpression = 1;
zyl::metier::tri::ClesTri tri;
Plages plagesPause;
Plages plagesImpressionTotale;
bool imprimerVilleSansTournee = false;

namespace {

using zyl::log;
using zyl::params::param;

param* reglages() { return zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"frelis.xml")); }
param* impressionDepot() {
  return zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"depot_impression.xml"));
}

// The texts of the children of a section of depot_impression.xml, each read
// as a key of that section.
std::set<std::wstring> textesSection(std::initializer_list<wchar_t const*> chemin) {
  param* const p = impressionDepot();
  for (wchar_t const* section : chemin) p->StartSection(section);
  std::set<std::wstring> textes;
  // The loop reads the value whose key is each child's name, so a child read twice yields one
  // entry.
  for (int i = 0, n = p->Sections(); i < n; ++i) textes.insert(p->ReadValue(p->Section(i)));
  p->EndAllSections();
  return textes;
}

// The windows of a section of frelis.xml, each logged as written.
Plages litPlages(wchar_t const* section, std::wstring const& texteJournal) {
  Plages plages;
  param* const p = reglages();
  p->StartSection(section);
  // Each sub-section is one window; an empty section gives no window, which dansPlage treats as
  // never inside.
  p->ParcoursSections([&](std::wstring const&) {
    zyl::time const debut(p->ReadValue(L"debut"));
    zyl::time const fin(p->ReadValue(L"fin"));
    log::info(texteJournal + debut.ToString() + L" et " + fin.ToString());
    plages.emplace_back(debut, fin);
  });
  p->EndAllSections();
  return plages;
}

zyl::metier::tri::ClesTri litTri() {
  zyl::metier::tri::ClesTri cles;
  param* const p = reglages();
  p->StartSection(L"tri");
  p->ParcoursSections([&](std::wstring const&) {
    std::wstring const champ = p->ReadValue(L"champ");
    // Any "sens" other than exactly "ASC", empty included, sorts descending.
    auto const sens = p->ReadValue(L"sens") == L"ASC" ? zyl::metier::tri::Croissant : zyl::metier::tri::Decroissant;
    try {
      cles.push_back({champ, sens});
    } catch (zyl::except::ZYLException const&) {
      // The refusal has written its line; the other keys stay.
    }
  });
  p->EndAllSections();
  return cles;
}

}  // namespace

void chargeParametres() {
  log::info(L"Chargement des paramètres");
  log::info(L"Positionné sur le dépôt d'impression " + zyl::to_wstring(depotImpression()));

  // Read signed, taken unsigned: a negative number is above 10 too.
  auto const lu = static_cast<unsigned long long>(zyl::from_wstring<long long>(reglages()->ReadValue(L"tailleLotImpression")));
  // For example, 0 gives 1, 4 stays 4, and 25 gives 10.
  tailleLotImpression = lu == 0 ? 1 : (lu > 10 ? 10 : lu);
  log::info(L"Taille du lot d'impression : " + zyl::to_wstring(tailleLotImpression));

  tri = litTri();
  plagesPause = litPlages(L"pause", L"Impression en pause entre ");
  plagesImpressionTotale = litPlages(L"impressionTotale", L"Impression totale entre ");
  imprimerVilleSansTournee = zyl::from_wstring<bool>(reglages()->ReadValue(L"imprimerVilleSansTournee"));
}

bool dansPlage(Plages const& plages, zyl::time const& t) {
  for (auto const& [debut, fin] : plages) {
    // Both bounds count as inside. When debut is after fin, the window wraps midnight: 22:00 to
    // 06:00 holds 23:00 and 05:00 but not 12:00.
    bool const dedans = debut <= fin ? (debut <= t && t <= fin) : (debut <= t || t <= fin);
    if (dedans) return true;
  }
  return false;
}

bool enPause() { return dansPlage(plagesPause, zyl::time()); }

bool impressionTotaleEnCours() { return dansPlage(plagesImpressionTotale, zyl::time()); }

zyl::metier::tri::ClesTri clesTri() { return tri; }

// The sort order as text, for AvecOrdreDeReglage to fall back to the empty order when the server
// refuses these keys.
zyl::metier::tri::OrdreDeReglage ordreTri() { return {L"frelis.xml", L"tri", zyl::to_wstring(tri), L""}; }

int depotImpression() {
  param* const p = impressionDepot();
  p->StartSection(L"depot");
  int const depot = zyl::from_wstring<int>(p->ReadValue(L"depotImpression"));
  p->EndAllSections();
  return depot;
}

std::set<std::wstring> tourneesSansImpression() { return textesSection({L"depot", L"TourneesSansImpression"}); }

std::set<std::wstring> fluxSansImpression() { return textesSection({L"depot", L"FluxSansImpression"}); }

std::set<std::wstring> tournees() { return textesSection({L"tournee"}); }

std::wstring litImpressionDepot(std::wstring const& cle) { return impressionDepot()->ReadValue(cle); }

std::wstring triJournalSoustraitance() {
  // An invalid order is logged and replaced by the empty one, so the journals still print.
  std::wstring const ordre = litImpressionDepot(L"TriJournalSousTraitance");
  if (zyl::metier::tri::EstOrdreValide(ordre)) return ordre;
  log::error(L"Tri des journaux de sous-traitance ignoré, clé de tri invalide : " + ordre);
  return {};
}

zyl::metier::tri::OrdreDeReglage ordreJournalSoustraitance() {
  return {L"depot_impression.xml", L"TriJournalSousTraitance", triJournalSoustraitance(), L""};
}

std::wstring etatEtiquetteEnlevement() {
  std::wstring const nom = litImpressionDepot(L"EtatEtiquetteEnlevement");
  // An empty name stays empty so callers can tell that no label report is set. Any other name
  // becomes a report path.
  return nom.empty() ? nom : zyl::chemins::etat(nom);
}

bool impressionEtiquettesToujours() {
  param* const p = reglages();
  p->StartSection(L"etiquettesEnlevement");
  std::wstring const impression = p->ReadValue(L"impression");
  p->EndAllSections();
  // A missing or empty "impression" counts as "toujours". Any other value makes colisEnlevement
  // skip parcels already printed.
  return impression.empty() || impression == L"toujours";
}

int impressionCR() {
  param* const p = reglages();
  // No section means 0. Otherwise "tous" gives 0, "avec" gives 1, and anything else, empty
  // included, gives 2.
  if (!p->SectionExists(L"impressionCR")) return 0;
  std::wstring const valeur = p->ReadValue(L"impressionCR");
  if (valeur == L"tous") return 0;
  return valeur == L"avec" ? 1 : 2;
}

}  // namespace frelis
