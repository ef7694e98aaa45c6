#include "zyl/solmek/importation.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/conteneur.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/cadre/FichierImport.h"
#include "zyl/cadre/Resume.h"
#include "zyl/chemins.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zylwin/paths.h"

namespace solmek {

namespace {

namespace fs = std::filesystem;
using zyl::log;
using zyl::bavrin::conteneur;

fs::path cheminSysteme(std::wstring const& chemin) { return fs::path(zylwin::nativePathUtf8(chemin)); }

bool reglageVrai(wchar_t const* cle) { return zyl::from_wstring<bool>(reglage(cle)); }

// The label report: a name from the settings must stay in the reports
// folder.
std::wstring cheminEtat() {
  std::wstring const nom = reglage(L"etatEtiquette");
  std::wstring const chemin = zyl::chemins::get(L"etats") + nom;
  if (!zylwin::estNomSimple(nom))
    throw zyl::except::ZYLException(L"Erreur", L"Nom d'état invalide : " + nom, L"");
  return chemin;
}

void imprimeParImprimante() {
  boost::shared_ptr<zyl::bd::Sgbd> const base = zyl::bd::Bdd::BD();
  for (std::wstring const& imprimante : conteneur::ListeImprimantes(base)) {
    // The tags lose their printer before the labels print them: only the
    // commit of the stamps makes that final, so a failed printer keeps its
    // parcels for the next pass.
    base->BeginTransaction();
    try {
      zyl::etats::EtatVCL etat(cheminEtat(), nullptr);
      zyl::metier::ListeObjets const colis = conteneur::conteneursNonimprimes(base, imprimante);
      log::info(std::to_wstring(colis.size()) + L" étiquettes à imprimer sur l'imprimante " + imprimante);
      etat.SetVue(boost::make_shared<zyl::metier::VueObjetsMetier>(colis));
      conteneur::nettoyerTag(colis);
      etat.Imprime(imprimante);
      conteneur::AffecteDateImpression(colis);
      base->Commit();
    } catch (...) {
      base->Rollback();
      throw;
    }
  }
}

void imprimeParFlux() {
  zyl::metier::ListeObjets const colis = conteneur::nonImprimes(zyl::bd::Bdd::BD(), reglage(L"flux"));
  log::info(std::to_wstring(colis.size()) + L" étiquettes à imprimer.");
  if (colis.empty()) return;
  zyl::etats::EtatVCL etat(cheminEtat(), nullptr);
  etat.SetVue(boost::make_shared<zyl::metier::VueObjetsMetier>(colis));
  etat.Imprime(L"");
  conteneur::AffecteDateImpression(colis);
}

}  // namespace

std::wstring reglage(std::wstring const& cle) {
  return zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"solmek.xml"))->ReadValue(cle);
}

void passe() {
  std::wstring const chemin = reglage(L"chemin");
  log::info(L"Tentative d'importation automatique du dossier " + chemin + L"...");
  std::error_code erreur;
  // An empty or relative value would copy, import and delete the files of
  // whatever folder the program stands in.
  if (chemin.empty() || !zyl::FileUtils::EstCheminAbsolu(chemin) ||
      !fs::is_directory(cheminSysteme(chemin), erreur)) {
    log::error(L"Dossier d'import invalide : " + chemin);
    return;
  }
  try {
    int correct = 0;
    int partiel = 0;
    int rate = 0;
    importeDossier(chemin, log::get(), correct, partiel, rate);
    log::info(zyl::cadre::resumeImport(correct, partiel, rate, L" ", L"Rien n'a été importé. "));
    if (reglageVrai(L"impressionEtiquettes")) {
      log::info(L"Impression automatique des étiquettes...");
      if (reglageVrai(L"imprimanteDansConteneurTag"))
        imprimeParImprimante();
      else
        imprimeParFlux();
      log::info(L"Impression terminée.");
    }
  } catch (...) {
    log::error(L"Erreur lors de l'import automatique du dossier " + chemin);
  }
}

void importeDossier(std::wstring const& dossier, zyl::observateur* obs, int& correct, int& partiel, int& rate) {
  log::info(L"Importation du dossier " + dossier);
  zyl::cadre::verifieDossier(dossier);
  std::wstring const backup = dossier + (dossier.back() == L'/' ? L"" : L"/") + L"backup/";
  zyl::cadre::importeFichiers(
      dossier, [obs](std::wstring const& fichier, int& nbOk, int& nbKo) { importeFichier(fichier, obs, nbOk, nbKo); },
      correct, partiel, rate, [&backup](std::wstring const& fichier) {
        // The copy is what lets a file be imported: without the folder
        // "backup" nothing is. A link is never followed to its target.
        std::error_code erreur;
        fs::path const cible = cheminSysteme(backup + zyl::FileUtils::Nom(fichier));
        if (!fs::is_directory(cheminSysteme(backup), erreur) ||
            !fs::is_regular_file(fs::symlink_status(cheminSysteme(fichier), erreur)) ||
            !fs::copy_file(cheminSysteme(fichier), cible, fs::copy_options::overwrite_existing, erreur))
          throw zyl::except::ZYLException(L"Erreur",
                                          L"Impossible de copier " + fichier + L" dans " + backup, L"");
      });
}

std::wstring importeFichier(std::wstring const& fichier, zyl::observateur* obs, int& nbOk, int& nbKo) {
  log::info(L"Importation de " + fichier);
  zyl::cadre::FichierImport f(fichier);
  nbOk = 0;
  nbKo = 0;
  std::wstring const type = zyl::StringUtils::LowerString(f.vue().NomType());
  // A file of another type would be counted and deleted with nothing of it
  // imported.
  if (type != L"conteneur")
    throw zyl::except::ZYLException(
        L"Impossible d'importer " + fichier + L" car la traduction a créé un fichier de type " + type, L"?", L"");
  conteneur::importe(zyl::bd::Bdd::BD(), &f.vue(), nbOk, nbKo, f.importes(), f.rejetes(), obs);
  f.ferme();
  std::wstring const resume = L"Importation de " + fichier + L" terminé (Réussite(s) : " + std::to_wstring(nbOk) +
                              L", échec(s) : " + std::to_wstring(nbKo) + L")";
  log::info(resume);
  return resume;
}

}  // namespace solmek
