/*
 * Imports the SIRET folders found under the folder set in tarvik.xml and prints the labels of what
 * went in. passe lists that folder and keeps real directories named by 14 digits. It logs
 * SIRET-named symbolic links instead of importing them, then imports each kept folder in name
 * order. Each folder goes through the importfichiers engine with a Multitransporteur. Its hooks
 * time each file, hand the translated view to the unit import, and afterwards print the labels
 * still unprinted for that SIRET. An error in one folder is logged and the pass goes on; a stop
 * request is rethrown and ends the pass.
 */
#include "zyl/tarvik/importation.h"

#include <signal.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/chrono.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/importcsv.h"
#include "zyl/importfichiers/FichierImport.h"
#include "zyl/importfichiers/Passe.h"
#include "zyl/importfichiers/Resume.h"
#include "zyl/log.h"
#include "zyl/pannes.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/quirel/exp/um.h"
#include "zyl/stringutils.h"
#include "zyl/tarvik/impression.h"
#include "zyl/textes.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace tarvik {

namespace {

namespace fs = std::filesystem;
using zyl::log;

// Every filesystem call goes through this UTF-8 conversion; names read back are turned wide again
// with utf8VersWide.
fs::path cheminSysteme(std::wstring const& chemin) { return fs::path(zylwin::nativePathUtf8(chemin)); }

// Whether the last name of the path is 14 ASCII digits.
bool nomSiret(std::wstring const& chemin) {
  std::wstring const nom = zyl::FileUtils::Nom(chemin);
  // For example, "90000000400012" passes, while a 13-digit name or "9000000040001a" does not.
  return nom.size() == 14 && std::all_of(nom.begin(), nom.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The multi-carrier import of one SIRET folder's files.
class Multitransporteur : public zyl::importfichiers::Programme {
 public:
  explicit Multitransporteur(zyl::observateur* obs) : obs_(obs) {}

  std::wstring nom() const override { return L"tarvik"; }
  // A file's time counts its read, its copy and its conversion.
  void debut(zyl::importfichiers::Fichier const&) override { debut_.emplace(nullptr, L""); }
  void annonce(zyl::importfichiers::Fichier const& fichier) override { annonceFichier(fichier); }
  void importe(zyl::importfichiers::Fichier const& fichier, zyl::importfichiers::FichierImport& import, int& nbOk,
               int& nbKo) override {
    importeFichier(fichier, import, obs_, nbOk, nbKo);
  }
  void apres(zyl::importfichiers::Fichier const& fichier, int nbOk, int nbKo) override {
    // Printing covers the whole SIRET, so units left unprinted by an earlier file are retried
    // here. Because duree is called after printing, the logged time includes it.
    imprimeApres(siretDe(fichier));
    log::info(L"Importation de " + fichier.nom + L" terminée (Réussite(s) : " + std::to_wstring(nbOk) +
              L", échec(s) : " + std::to_wstring(nbKo) + L") en " + duree() + L" ms");
  }
  // Nothing of it was imported, nothing to print.
  void dejaImporte(zyl::importfichiers::Fichier const& fichier) override {
    log::info(L"Importation de " + fichier.nom + L" non effectuée : fichier déjà importé (en " + duree() + L" ms)");
  }

 private:
  // The file's time so far, in milliseconds; its stopwatch stopped.
  std::wstring duree() {
    // With no stopwatch started, the time reads 0. The reset also makes a second call on the same
    // file read 0.
    long long const ms = debut_ ? debut_->elapsed() : 0;
    debut_.reset();
    return std::to_wstring(ms);
  }

  zyl::observateur* obs_;
  std::optional<zyl::utils::chrono> debut_;
};

}  // namespace

std::wstring reglage(std::wstring const& cle) {
  // Each call reads tarvik.xml again; an empty result for "chemin" is refused by passe.
  return zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"tarvik.xml"))->ReadValue(cle);
}

void passe(std::function<bool()> const& arret, zyl::importfichiers::Observations* observations) {
  log::info(L"Tentative d'importation...");
  std::wstring const chemin = reglage(L"chemin");
  // Passing the error code makes is_directory answer false on failure instead of throwing.
  std::error_code erreur;
  // An empty or relative value would list whatever folder the program
  // stands in, and empty it.
  if (chemin.empty() || !zyl::FileUtils::EstCheminAbsolu(chemin) ||
      !fs::is_directory(cheminSysteme(chemin), erreur)) {
    log::error(L"Dossier d'import invalide : " + chemin);
    return;
  }
  std::vector<std::wstring> dossiers;
  std::set<std::wstring> liens;
  // This iterator takes no error code, so a failure to list the folder throws out of passe.
  for (fs::directory_entry const& e : fs::directory_iterator(cheminSysteme(chemin))) {
    // A slash is added only when missing. For example, "/data/in" and "/data/in/" both give
    // "/data/in/90000000400012".
    std::wstring const entree = chemin + (chemin.back() == L'/' ? L"" : L"/") +
                                zylwin::utf8VersWide(e.path().filename().string());
    if (estDossierSiret(entree)) {
      dossiers.push_back(entree);
    } else if (std::optional<std::wstring> const cible = cibleDeLienSiret(entree)) {
      liens.insert(entree);
      // Once per state of the link for a running program.
      if (observations == nullptr || observations->aSignaler(entree, *cible))
        log::warning(L"Dossier SIRET " + entree + L" ignoré : c'est un lien symbolique vers " + *cible);
    }
  }
  // This runs after the listing with every link seen in this pass, even when there is none.
  if (observations != nullptr) observations->oublieAutres(chemin, liens);
  // Sorting imports folders in name order, since the directory listing order is unspecified.
  std::sort(dossiers.begin(), dossiers.end());
  for (std::wstring const& d : dossiers) importeDossiers(d, arret, observations);
}

bool estDossierSiret(std::wstring const& chemin) {
  std::error_code erreur;
  // symlink_status does not follow links, so a link to a folder is not counted here. On error the
  // status is not a directory, so the result is false.
  return fs::is_directory(fs::symlink_status(cheminSysteme(chemin), erreur)) && nomSiret(chemin);
}

std::optional<std::wstring> cibleDeLienSiret(std::wstring const& chemin) {
  fs::path const systeme = cheminSysteme(chemin);
  std::error_code erreur;
  // The entry must itself be a link, its target must resolve to a directory (status follows the
  // link), and its name must be 14 digits. A broken link fails the second test.
  if (!fs::is_symlink(fs::symlink_status(systeme, erreur)) || !fs::is_directory(fs::status(systeme, erreur)) ||
      !nomSiret(chemin))
    return std::nullopt;
  fs::path const cible = fs::read_symlink(systeme, erreur);
  // A link whose target cannot be read is neither imported nor reported.
  if (erreur) return std::nullopt;
  return zylwin::utf8VersWide(cible.string());
}

void importeDossiers(std::wstring const& dossier, std::function<bool()> const& arret,
                     zyl::importfichiers::Observations* observations) {
  try {
    log::debug(L"Tentative d'importation automatique du dossier " + dossier + L"...");
    // The counters start at zero for each folder, so the summary covers this folder only.
    int correct = 0;
    int partiel = 0;
    int rate = 0;
    importeDossier(dossier, log::get(), correct, partiel, rate, arret, observations);
    std::wstring const resume = zyl::importfichiers::resumeImport(correct, partiel, rate, L" ", L"");
    if (!resume.empty()) log::info(resume);
  } catch (zyl::importcsv::ArretDemande const&) {
    // A stop request must end the whole pass, so it skips the remaining folders instead of being
    // logged like other errors.
    throw;
  } catch (...) {
    log::error(L"Erreur lors de l'import automatique du dossier " + dossier);
  }
}

void importeDossier(std::wstring const& dossier, zyl::observateur* obs, int& correct, int& partiel, int& rate,
                    std::function<bool()> const& arret, zyl::importfichiers::Observations* observations) {
  log::debug(L"Importation du dossier " + dossier);
  // The stability delay is read again from tarvik.xml for each folder.
  int const delai = zyl::importfichiers::delaiStabilite(
      *zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"tarvik.xml")));
  Multitransporteur programme(obs);
  zyl::importfichiers::importeDossier(zyl::importfichiers::reglagesPour(dossier, delai, arret, observations),
                                      programme, correct, partiel, rate);
}

std::wstring siretDe(zyl::importfichiers::Fichier const& fichier) { return zyl::FileUtils::Nom(fichier.dossier); }

void annonceFichier(zyl::importfichiers::Fichier const& fichier) {
  log::info(L"Importation de " + fichier.nom + L" (" + siretDe(fichier) + L")");
}

void importeFichier(zyl::importfichiers::Fichier const& fichier, zyl::importfichiers::FichierImport& import,
                    zyl::observateur* obs, int& nbOk, int& nbKo) {
  std::wstring const siret = siretDe(fichier);
  // The counts are reset before the type check, so a rejected file reports 0 and 0.
  nbOk = 0;
  nbKo = 0;
  std::wstring const type = zyl::StringUtils::LowerString(import.vue().NomType());
  // The type is lowercased first, so "Conteneur" and "CONTENEUR" both pass; any other type throws
  // ContenuInimportable.
  if (type != L"conteneur")
    throw zyl::importfichiers::ContenuInimportable(
        L"Impossible d'importer " + fichier.nom + L" car la traduction a créé un fichier de type " + type, L"?", L"");
  zyl::quirel::exp::um::importe(zyl::bd::Bdd::BD(), siret, &import.vue(), nbOk, nbKo, import.importes(),
                                import.rejetes(), obs);
}

void imprimeApres(std::wstring const& siret) {
  zyl::metier::ListeObjets const ums = zyl::quirel::exp::um::nonImprimes(zyl::bd::Bdd::BD(), siret);
  log::info(std::to_wstring(ums.size()) + L" étiquettes à imprimer pour le siret " + siret);
  // The count is logged even when printing is off. The impressionEtiquettes setting is read only
  // when there are units to print.
  if (ums.empty() || !zyl::from_wstring<bool>(reglage(L"impressionEtiquettes"))) return;
  // The rows are in: a printing failure leaves the units unprinted, to come
  // back with the next file of this SIRET.
  try {
    // Test builds: a run that stops (SIGSTOP) as its first printing begins,
    // so that a test may kill it there.
    static bool arrete = false;
    // The static flag limits the stop to the process's first printing; later printings run
    // straight through.
    if (!arrete && zyl::panne("pause-impression")) {
      arrete = true;
      ::raise(SIGSTOP);
    }
    imprimeEtiquettesUm(ums);
  } catch (...) {
    log::error(L"Impression des étiquettes impossible pour le siret " + siret);
  }
}

}  // namespace tarvik
