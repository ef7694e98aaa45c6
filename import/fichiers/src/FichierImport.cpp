/*
 * Turns one claimed import file into a semicolon-separated CSV view and two result files, then
 * publishes or drops those results. The constructor handles the bytes in one of two ways: a ZYL3
 * CSV has its bytes copied as they are, and any other file is converted with the filters. It then
 * opens the copy as a bd::VueCSV and creates the imported and rejected result files under pending
 * hidden names in ImportsOK and ImportsRates. The caller writes rows through importes() and
 * rejetes(), then calls ferme(), which throws on any write failure. After that it calls publie()
 * to give both files their final name, or conserve() to keep them pending; otherwise the
 * destructor deletes them. publieResultats finds the pending files again from the file's path
 * alone.
 */
#include "zyl/importfichiers/FichierImport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "FichierResultat.h"
#include "Systeme.h"
#include "zarpin/converti.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/fichiertemporaire.h"
#include "zyl/fileutils.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"

namespace zyl::importfichiers {

namespace {

namespace fs = std::filesystem;

// Index 0 receives the imported rows and index 1 the rejected ones; the constructor and
// publieResultats both rely on that order.
std::array<wchar_t const*, 2> const DossiersResultats = {L"ImportsOK", L"ImportsRates"};

// Only a regular file is read: a link could hand the import another
// folder's file, a pipe would never end.
void verifieFichierOrdinaire(std::wstring const& fichier, std::wstring const& nom) {
  std::error_code erreur;
  // symlink_status does not follow a link, and after an error the status is not a regular file, so
  // a missing file throws too.
  if (!fs::is_regular_file(fs::symlink_status(systeme::natif(fichier), erreur)))
    throw except::ZYLException(L"Erreur", nom + L" n'est pas un fichier ordinaire", L"");
}

// A folder of results (created when missing) under resultats.
std::wstring dossierResultats(std::wstring const& resultats, wchar_t const* sousDossier) {
  if (resultats.empty() || !FileUtils::EstCheminAbsolu(resultats))
    throw except::ZYLException(L"Erreur", L"Dossier d'import invalide : " + resultats, L"");
  // A trailing slash is not doubled: "/data/" and "/data" both give "/data/ImportsOK".
  std::wstring const dossier = resultats + (resultats.back() == L'/' ? L"" : L"/") + sousDossier;
  std::error_code erreur;
  // The error is not reported here; a folder that could not be made shows when FichierResultat
  // fails to open its file and throws.
  fs::create_directories(systeme::natif(dossier), erreur);
  return dossier;
}

// Gives the waiting result file of that folder a final name: the one asked
// for when it is free, else a new one.
bool publieDans(std::wstring const& dossier, std::wstring const& enAttente, std::wstring nomFinal) {
  std::wstring const source = dossier + L"/" + enAttente;
  // Each taken name is replaced by a new random one; after 100 taken names in a row the function
  // throws.
  for (int essai = 0; essai < 100; ++essai) {
    switch (systeme::renommeSansRemplacer(source, dossier + L"/" + nomFinal)) {
      case systeme::Renommage::Fait: return true;
      // False when no result waits under that name, so a caller can tell whether anything was
      // published.
      case systeme::Renommage::SourceAbsente: return false;
      case systeme::Renommage::CibleExiste: nomFinal = systeme::nomAleatoire(L"zyl", L".csv"); break;
      case systeme::Renommage::Echec:
        throw except::ZYLException(L"Erreur", L"Impossible de publier le fichier " + source, L"");
    }
  }
  throw except::ZYLException(L"Erreur", L"Impossible de publier le fichier " + source, L"");
}

// The size of a file, 0 when unknown.
std::uintmax_t tailleDe(std::wstring const& fichier) {
  std::error_code erreur;
  std::uintmax_t const taille = fs::file_size(systeme::natif(fichier), erreur);
  return erreur ? 0 : taille;
}

}  // namespace

ContenuInimportable tropVolumineux(std::wstring const& nom, std::uintmax_t taille) {
  return ContenuInimportable(L"Erreur",
                             L"Fichier " + nom + L" trop volumineux pour être lu (" + std::to_wstring(taille) +
                                 L" octets)",
                             L"");
}

struct FichierImport::Etat {
  RAIIFichierTemporaire copie{L".csv"};
  std::optional<bd::VueCSV> vue;
  std::wstring enAttente;
  std::array<std::wstring, 2> dossiers;
  std::optional<FichierResultat> importes;
  std::optional<FichierResultat> rejetes;
  bool gardes = false;  // the result files outlive the object
};

FichierImport::FichierImport(std::wstring const& fichier, std::string_view octets, std::wstring const& nom,
                             std::wstring const& resultats) {
  verifieFichierOrdinaire(fichier, nom);
  etat_ = std::make_unique<Etat>();
  std::wstring const& copie = etat_->copie.nom;
  if (estUnFichierCSVZYL3(fichier, octets)) {
    // The bytes digested, not the file read again: it may have changed
    // since. The copy is private (the temporary folder is shared).
    if (!systeme::ecrit(copie, octets))
      throw except::ZYLException(L"Erreur", L"Impossible d'écrire la copie de " + nom + L" : " +
                                                systeme::raison(errno), L"");
  } else {
    std::wstring const filtres = chemins::get(L"filtres");
    if (converti(fichier.c_str(), copie.c_str(), filtres.c_str(), filtres.c_str(), nullptr) != 0)
      throw ContenuInimportable(L"Erreur inconnue lors de la traduction de " + nom, L"?", L"");
    log::info(nom + L" converti en " + copie);
  }
  // Running out of memory while loading the view counts as content too large, sized from the copy
  // on disk (0 when its size cannot be read).
  try {
    etat_->vue.emplace(copie, L';');
  } catch (except::ZYLException const& e) {
    throw ContenuInimportable(e);
  } catch (std::bad_alloc const&) {
    throw tropVolumineux(nom, tailleDe(copie));
  } catch (std::length_error const&) {
    throw tropVolumineux(nom, tailleDe(copie));
  }
  // The pending name depends only on the path fichier, so a later publieResultats call with the
  // same path finds these files.
  etat_->enAttente = nomResultatEnAttente(fichier);
  for (std::size_t i = 0; i < DossiersResultats.size(); ++i)
    etat_->dossiers[i] = dossierResultats(resultats, DossiersResultats[i]);
  // Both result files start with the view's header block.
  etat_->importes.emplace(etat_->dossiers[0] + L"/" + etat_->enAttente, etat_->vue->getEntete());
  etat_->rejetes.emplace(etat_->dossiers[1] + L"/" + etat_->enAttente, etat_->vue->getEntete());
}

FichierImport::~FichierImport() {
  // Reached when neither publie() nor conserve() was called; a pending file already gone only
  // makes unlink fail.
  if (!etat_ || etat_->gardes) return;
  // Results of an import that did not stand are no results.
  for (std::wstring const& dossier : etat_->dossiers) {
    if (!dossier.empty()) ::unlink(systeme::natif(dossier + L"/" + etat_->enAttente).c_str());
  }
}

bd::VueCSV& FichierImport::vue() { return *etat_->vue; }
std::wostream& FichierImport::importes() { return *etat_->importes; }
std::wostream& FichierImport::rejetes() { return *etat_->rejetes; }

void FichierImport::ferme() {
  etat_->importes->ferme();
  etat_->rejetes->ferme();
}

void FichierImport::publie() {
  // Set before renaming, so a throw during publication leaves the pending files for a later pass
  // instead of deleting them.
  etat_->gardes = true;
  // Both folders get the copy's temporary name, unless that name is taken in one of them.
  std::wstring const nomFinal = FileUtils::Nom(etat_->copie.nom);
  for (std::wstring const& dossier : etat_->dossiers) publieDans(dossier, etat_->enAttente, nomFinal);
}

// Made of the claimed file's path only, so that the run that finishes a
// file another run committed finds its results.
std::wstring nomResultatEnAttente(std::wstring const& fichier) {
  // For example "/w/EnCours/a.csv" gives ".a.csv.", then 16 hex digits of the path's SHA-256, then
  // ".part".
  return L"." + FileUtils::Nom(fichier) + L"." + toUtf16(systeme::sha256(toUtf8(fichier)).substr(0, 16)) + L".part";
}

void FichierImport::conserve() { etat_->gardes = true; }

bool publieResultats(std::wstring const& fichier, std::wstring const& resultats) {
  std::wstring const enAttente = nomResultatEnAttente(fichier);
  // One random final name is shared by both folders.
  std::wstring const nomFinal = systeme::nomAleatoire(L"zyl", L".csv");
  bool publies = false;
  for (wchar_t const* sousDossier : DossiersResultats) {
    // True when at least one of the two folders held a pending file.
    if (publieDans(dossierResultats(resultats, sousDossier), enAttente, nomFinal)) publies = true;
  }
  return publies;
}

bool estUnFichierCSVZYL3(std::wstring const& fichier) {
  if (!StringUtils::EqualsIgnoreCase(FileUtils::Extension(fichier), L"csv")) return false;
  std::ifstream flux(systeme::natif(fichier), std::ios::binary);
  std::string ligne;
  // Only the first line is read; a file that cannot be opened gives an empty line and so false.
  std::getline(flux, ligne);
  return estUnFichierCSVZYL3(fichier, ligne);
}

bool estUnFichierCSVZYL3(std::wstring const& fichier, std::string_view octets) {
  if (!StringUtils::EqualsIgnoreCase(FileUtils::Extension(fichier), L"csv")) return false;
  // Without a '\n' the whole buffer is the first line; one trailing CR is dropped, so "FORMAT CSV
  // ZYL3\r\n" matches.
  std::string_view ligne = octets.substr(0, octets.find('\n'));
  if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
  return ligne == "FORMAT CSV ZYL3";
}

}  // namespace zyl::importfichiers
