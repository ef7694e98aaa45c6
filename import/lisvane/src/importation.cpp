#include "zyl/dossan/importation.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <exception>
#include <system_error>

#include <boost/shared_ptr.hpp>

#include "FichierResultat.h"
#include "zarpin/converti.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/dossan/lv.h"
#include "zyl/dossier.h"
#include "zyl/except.h"
#include "zyl/fichiertemporaire.h"
#include "zyl/fileutils.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"

namespace zyl::dossan::importation {

namespace {

namespace fs = std::filesystem;

fs::path cheminSysteme(std::wstring const& chemin) { return fs::path(zylwin::nativePathUtf8(chemin)); }

// Only a regular file is read: a link could hand the import another
// folder's file, a pipe would never end.
void verifieFichierOrdinaire(std::wstring const& fichier) {
  std::error_code erreur;
  if (!fs::is_regular_file(fs::symlink_status(cheminSysteme(fichier), erreur)))
    throw except::ZYLException(L"Erreur", fichier + L" n'est pas un fichier ordinaire", L"");
}

// A result file of the folder (created when missing) of the named folder
// "imports", named after the temporary copy.
std::wstring cheminResultat(std::wstring const& sousDossier, std::wstring const& copie) {
  std::wstring const imports = chemins::get(L"imports");
  if (imports.empty() || !FileUtils::EstCheminAbsolu(imports))
    throw except::ZYLException(L"Erreur", L"Dossier d'import invalide : " + imports, L"");
  std::wstring const dossier = imports + sousDossier;
  std::error_code erreur;
  fs::create_directories(cheminSysteme(dossier), erreur);
  return dossier + L"/" + FileUtils::Nom(copie);
}

// A folder the pass may empty: an absolute path to an existing folder.
void verifieDossier(std::wstring const& dossier) {
  std::error_code erreur;
  if (dossier.empty() || !FileUtils::EstCheminAbsolu(dossier) || !fs::is_directory(cheminSysteme(dossier), erreur))
    throw except::ZYLException(L"Erreur", L"Dossier d'import invalide : " + dossier, L"");
}

}  // namespace

bool estUnFichierCSVZYL3(std::wstring const& fichier) {
  if (!StringUtils::EqualsIgnoreCase(FileUtils::Extension(fichier), L"csv")) return false;
  std::ifstream flux(cheminSysteme(fichier), std::ios::binary);
  std::string ligne;
  std::getline(flux, ligne);
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  return ligne == "FORMAT CSV ZYL3";
}

std::wstring importeFichier(std::wstring const& fichier, observateur* obs, int& nbOk, int& nbKo) {
  log::info(L"Importation de " + fichier);
  verifieFichierOrdinaire(fichier);
  RAIIFichierTemporaire const copie(L".csv");
  if (estUnFichierCSVZYL3(fichier)) {
    // A failed copy leaves the copy empty, which the reading refuses. The
    // copy takes the source's permissions: it is made private again, as the
    // temporary folder is shared.
    zylwin::CopyFileW(fichier, copie.nom, zylwin::FALSE);
    std::error_code erreur;
    fs::permissions(cheminSysteme(copie.nom), fs::perms::owner_read | fs::perms::owner_write, erreur);
  } else {
    std::wstring const filtres = chemins::get(L"filtres");
    if (converti(fichier.c_str(), copie.nom.c_str(), filtres.c_str(), filtres.c_str(), nullptr) != 0)
      throw except::ZYLException(L"Erreur inconnue lors de la traduction de " + fichier, L"?", L"");
    log::info(fichier + L" converti en " + copie.nom);
  }
  nbOk = 0;
  nbKo = 0;
  {
    bd::VueCSV const vue(copie.nom, L';');
    FichierResultat importes(cheminResultat(L"ImportsOK", copie.nom), vue.getEntete());
    FichierResultat rejetes(cheminResultat(L"ImportsRates", copie.nom), vue.getEntete());
    utils::ListeVilles::get()->Charge(chemins::get(L"villes") + L"fr.villes");
    if (StringUtils::LowerString(vue.NomType()) == L"lv")
      lv::importe(bd::Bdd::BD(), &vue, nbOk, nbKo, importes.flux(), rejetes.flux(), obs);
    else
      conteneur::importe(bd::Bdd::BD(), &vue, nbOk, nbKo, importes.flux(), rejetes.flux(), obs);
    importes.ferme();
    rejetes.ferme();
  }
  std::wstring const resume = L"Importation de " + fichier + L" terminé (Réussite(s) : " + std::to_wstring(nbOk) +
                              L", échec(s) : " + std::to_wstring(nbKo) + L")";
  log::info(resume);
  return resume;
}

void importeDossier(std::wstring const& dossier, observateur* obs, int& correct, int& partiel, int& rate) {
  verifieDossier(dossier);
  log::info(L"Importation du dossier " + dossier);
  utils::Dossier liste(dossier);
  liste.liste(L"*.*", utils::Dossier::SansSousDossiers);
  int i = 0;
  while (i < liste.nbrFichiers()) {
    try {
      int nbOk = 0;
      int nbKo = 0;
      importeFichier(liste.fichier(i)->nomComplet(), obs, nbOk, nbKo);
      if (nbKo == 0)
        ++correct;
      else if (nbOk != 0)
        ++partiel;
      else
        ++rate;
      liste.efface(i);
    } catch (except::ZYLException const&) {
      // Logged when it was built; the file stays for the next pass.
      ++i;
    } catch (std::exception const& e) {
      log::error(L"Importation de " + liste.fichier(i)->nomComplet() + L" impossible : " + toUtf16(e.what()));
      ++i;
    } catch (...) {
      log::error(L"Importation de " + liste.fichier(i)->nomComplet() + L" impossible");
      ++i;
    }
  }
}

}  // namespace zyl::dossan::importation
