/*
 * Prepares one file for import. The file must be a regular file. A file whose first line reads
 * "FORMAT CSV ZYL3" is copied as it is into a temporary ".csv" file; any other file is translated
 * into that file by converti. The constructor then opens a ';'-separated view of the copy and two
 * result files headed with the view's header, one in "ImportsOK" and one in "ImportsRates". The
 * caller reads rows through vue(), writes each row to importes() or rejetes(), and ends with
 * ferme(). importeFichiers runs an import callback over every file of a folder and counts each
 * file as correct, partial or failed.
 */
#include "zyl/cadre/FichierImport.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "FichierResultat.h"
#include "zarpin/converti.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/dossier.h"
#include "zyl/except.h"
#include "zyl/fichiertemporaire.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"

namespace zyl::cadre {

namespace {

namespace fs = std::filesystem;

fs::path cheminSysteme(std::wstring const& chemin) { return fs::path(zylwin::nativePathUtf8(chemin)); }

// Only a regular file is read: a link could hand the import another
// folder's file, a pipe would never end.
void verifieFichierOrdinaire(std::wstring const& fichier) {
  std::error_code erreur;
  // symlink_status does not follow a link, so a link is refused. A missing or unreadable path
  // yields a status that is not a regular file, so it throws too.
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
  // Errors are ignored here: a folder that could not be created makes the FichierResultat
  // constructor throw when it opens its file.
  fs::create_directories(cheminSysteme(dossier), erreur);
  // With imports "D/", the copy's name is placed in "D/ImportsOK/" or "D/ImportsRates/", so both
  // result files carry the same name.
  return dossier + L"/" + FileUtils::Nom(copie);
}

}  // namespace

// Members are destroyed in reverse order, so the temporary copy outlives the view that reads it.
struct FichierImport::Etat {
  RAIIFichierTemporaire copie{L".csv"};
  std::optional<bd::VueCSV> vue;
  std::optional<FichierResultat> importes;
  std::optional<FichierResultat> rejetes;
};

FichierImport::FichierImport(std::wstring const& fichier) {
  verifieFichierOrdinaire(fichier);
  // The state is built only after the check, so a refused file never gets a temporary copy.
  etat_ = std::make_unique<Etat>();
  std::wstring const& copie = etat_->copie.nom;
  if (estUnFichierCSVZYL3(fichier)) {
    // A failed copy leaves the copy empty, which the reading refuses. The
    // copy takes the source's permissions: it is made private again, as the
    // temporary folder is shared.
    zylwin::CopyFileW(fichier, copie, zylwin::FALSE);
    std::error_code erreur;
    fs::permissions(cheminSysteme(copie), fs::perms::owner_read | fs::perms::owner_write, erreur);
  } else {
    std::wstring const filtres = chemins::get(L"filtres");
    if (converti(fichier.c_str(), copie.c_str(), filtres.c_str(), filtres.c_str(), nullptr) != 0)
      throw except::ZYLException(L"Erreur inconnue lors de la traduction de " + fichier, L"?", L"");
    log::info(fichier + L" converti en " + copie);
  }
  etat_->vue.emplace(copie, L';');
  etat_->importes.emplace(cheminResultat(L"ImportsOK", copie), etat_->vue->getEntete());
  etat_->rejetes.emplace(cheminResultat(L"ImportsRates", copie), etat_->vue->getEntete());
}

FichierImport::~FichierImport() = default;

bd::VueCSV& FichierImport::vue() { return *etat_->vue; }
std::wostream& FichierImport::importes() { return etat_->importes->flux(); }
std::wostream& FichierImport::rejetes() { return etat_->rejetes->flux(); }

// If closing importes throws, rejetes is not closed by this call.
void FichierImport::ferme() {
  etat_->importes->ferme();
  etat_->rejetes->ferme();
}

bool estUnFichierCSVZYL3(std::wstring const& fichier) {
  // The extension is compared without case, so "DATA.CSV" also qualifies.
  if (!StringUtils::EqualsIgnoreCase(FileUtils::Extension(fichier), L"csv")) return false;
  std::ifstream flux(cheminSysteme(fichier), std::ios::binary);
  std::string ligne;
  std::getline(flux, ligne);
  // A CR is dropped so that a CR LF first line still matches. An empty or unreadable file gives an
  // empty line, which returns false.
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  return ligne == "FORMAT CSV ZYL3";
}

void verifieDossier(std::wstring const& dossier) {
  std::error_code erreur;
  if (dossier.empty() || !FileUtils::EstCheminAbsolu(dossier) || !fs::is_directory(cheminSysteme(dossier), erreur))
    throw except::ZYLException(L"Erreur", L"Dossier d'import invalide : " + dossier, L"");
}

void importeFichiers(std::wstring const& dossier, ImportUnFichier const& importe, int& correct, int& partiel,
                     int& rate, std::function<void(std::wstring const& fichier)> const& avant) {
  utils::Dossier liste(dossier);
  liste.liste(L"*.*", utils::Dossier::SansSousDossiers);
  int i = 0;
  while (i < liste.nbrFichiers()) {
    std::wstring const fichier = liste.fichier(i)->nomComplet();
    try {
      if (avant) avant(fichier);
      int nbOk = 0;
      int nbKo = 0;
      importe(fichier, nbOk, nbKo);
      // nbOk 0 and nbKo 0 counts as correct. nbOk 3 and nbKo 1 counts as partial. nbOk 0 and nbKo
      // 2 counts as failed.
      if (nbKo == 0)
        ++correct;
      else if (nbOk != 0)
        ++partiel;
      else
        ++rate;
      // i is not advanced: the loop relies on efface taking entry i out of the list, so the next
      // file moves to index i.
      liste.efface(i);
    } catch (except::ZYLException const&) {
      // Logged when it was built; the file stays for the next pass.
      ++i;
    } catch (std::exception const& e) {
      log::error(L"Importation de " + fichier + L" impossible : " + toUtf16(e.what()));
      ++i;
    } catch (...) {
      log::error(L"Importation de " + fichier + L" impossible");
      ++i;
    }
  }
}

}  // namespace zyl::cadre
