#include "zyl/tarvik/importation.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/cadre/FichierImport.h"
#include "zyl/cadre/Resume.h"
#include "zyl/chemins.h"
#include "zyl/chrono.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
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

fs::path cheminSysteme(std::wstring const& chemin) { return fs::path(zylwin::nativePathUtf8(chemin)); }

}  // namespace

std::wstring reglage(std::wstring const& cle) {
  return zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"tarvik.xml"))->ReadValue(cle);
}

void passe() {
  log::info(L"Tentative d'importation...");
  std::wstring const chemin = reglage(L"chemin");
  std::error_code erreur;
  // An empty or relative value would list whatever folder the program
  // stands in, and empty it.
  if (chemin.empty() || !zyl::FileUtils::EstCheminAbsolu(chemin) ||
      !fs::is_directory(cheminSysteme(chemin), erreur)) {
    log::error(L"Dossier d'import invalide : " + chemin);
    return;
  }
  std::vector<std::wstring> dossiers;
  for (fs::directory_entry const& e : fs::directory_iterator(cheminSysteme(chemin))) {
    std::wstring const entree = chemin + (chemin.back() == L'/' ? L"" : L"/") +
                                zylwin::utf8VersWide(e.path().filename().string());
    if (estDossierSiret(entree)) dossiers.push_back(entree);
  }
  std::sort(dossiers.begin(), dossiers.end());
  for (std::wstring const& d : dossiers) importeDossiers(d);
}

bool estDossierSiret(std::wstring const& chemin) {
  std::error_code erreur;
  if (!fs::is_directory(fs::symlink_status(cheminSysteme(chemin), erreur))) return false;
  std::wstring const nom = zyl::FileUtils::Nom(chemin);
  return nom.size() == 14 && std::all_of(nom.begin(), nom.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

void importeDossiers(std::wstring const& dossier) {
  try {
    log::debug(L"Tentative d'importation automatique du dossier " + dossier + L"...");
    int correct = 0;
    int partiel = 0;
    int rate = 0;
    importeDossier(dossier, log::get(), correct, partiel, rate);
    std::wstring const resume = zyl::cadre::resumeImport(correct, partiel, rate, L" ", L"");
    if (!resume.empty()) log::info(resume);
  } catch (...) {
    log::error(L"Erreur lors de l'import automatique du dossier " + dossier);
  }
}

void importeDossier(std::wstring const& dossier, zyl::observateur* obs, int& correct, int& partiel, int& rate) {
  log::debug(L"Importation du dossier " + dossier);
  zyl::cadre::verifieDossier(dossier);
  zyl::cadre::importeFichiers(
      dossier, [obs](std::wstring const& fichier, int& nbOk, int& nbKo) { importeFichier(fichier, obs, nbOk, nbKo); },
      correct, partiel, rate);
}

std::wstring importeFichier(std::wstring const& fichier, zyl::observateur* obs, int& nbOk, int& nbKo) {
  zyl::utils::chrono const chrono(nullptr, L"");
  std::wstring const siret = zyl::FileUtils::Nom(zyl::FileUtils::Chemin(fichier));
  log::info(L"Importation de " + fichier + L" (" + siret + L")");
  zyl::cadre::FichierImport f(fichier);
  nbOk = 0;
  nbKo = 0;
  std::wstring const type = zyl::StringUtils::LowerString(f.vue().NomType());
  if (type != L"conteneur")
    throw zyl::except::ZYLException(
        L"Impossible d'importer " + fichier + L" car la traduction a créé un fichier de type " + type, L"?", L"");
  zyl::quirel::exp::um::importe(zyl::bd::Bdd::BD(), siret, &f.vue(), nbOk, nbKo, f.importes(), f.rejetes(), obs);
  zyl::metier::ListeObjets const ums = zyl::quirel::exp::um::nonImprimes(zyl::bd::Bdd::BD(), siret);
  log::info(std::to_wstring(ums.size()) + L" étiquettes à imprimer pour le siret " + siret);
  if (!ums.empty() && zyl::from_wstring<bool>(reglage(L"impressionEtiquettes"))) {
    // The rows are in: a printing failure must not leave the file for a
    // second import. The units stay unprinted and come back with the next
    // file of this SIRET.
    try {
      imprimeEtiquettesUm(ums);
      zyl::quirel::exp::um::AffecteDateImpression(ums);
    } catch (...) {
      log::error(L"Impression des étiquettes impossible pour le siret " + siret);
    }
  }
  f.ferme();
  std::wstring const resume = L"Importation de " + fichier + L" terminée (Réussite(s) : " + std::to_wstring(nbOk) +
                              L", échec(s) : " + std::to_wstring(nbKo) + L") en " +
                              std::to_wstring(chrono.elapsed()) + L" ms";
  log::info(resume);
  return resume;
}

}  // namespace tarvik
