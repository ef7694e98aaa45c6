#include "zyl/cadre/Cadre.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"
#include "zyl/version.h"
#include "zylwin/except.h"
#include "zylwin/paths.h"

namespace zyl::cadre {

std::wstring ligneCommande(int argc, char** argv) {
  std::wstring ligne;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) ligne += L' ';
    ligne += toUtf16(argv[i]);
  }
  return ligne;
}

void fermeDescripteursHerites() {
  if (::close_range(STDERR_FILENO + 1, ~0U, 0) == 0) return;
  // A system without close_range: the descriptors the process has, listed
  // first, then closed.
  std::vector<int> herites;
  if (DIR* dossier = ::opendir("/proc/self/fd")) {
    int const lui = ::dirfd(dossier);
    while (dirent const* entree = ::readdir(dossier)) {
      int const fd = std::atoi(entree->d_name);
      if (fd > STDERR_FILENO && fd != lui) herites.push_back(fd);
    }
    ::closedir(dossier);
  }
  for (int fd : herites) ::close(fd);
}

Cadre::Cadre(Programme programme, std::wstring ligneCommande, std::wstring cheminProgramme)
    : programme_(std::move(programme)),
      ligneCommande_(std::move(ligneCommande)),
      cheminProgramme_(cheminProgramme.empty() ? version::getFileName(nullptr) : std::move(cheminProgramme)),
      recopieAvant_(log::recopieErreurs(true)) {}

Cadre::~Cadre() {
  if (abonne_) demarrage_.resilie(log::get());
  log::recopieErreurs(recopieAvant_);
}

std::wstring Cadre::fichierParametres() const { return chemins::fichierConfiguration(programme_.nom + L".xml"); }

params::param* Cadre::parametres() const { return params::Parametres::get(fichierParametres()); }

std::wstring Cadre::fichierJournal() const {
  std::wstring const logs = chemins::get(L"logs");
  // A fresh installation has no logs folder yet: without it every line
  // would be lost.
  std::error_code erreur;
  std::filesystem::create_directories(zylwin::nativePathUtf8(logs), erreur);
  return logs + programme_.nom + L".log";
}

void Cadre::prepare() {
  chemins::init(FileUtils::Chemin(cheminProgramme_), ligneCommande_);
  params::param* p = nullptr;
  try {
    p = parametres();
  } catch (...) {
    throw vcl::Exception(ParametresIllisibles);
  }
  int const tailleMax = from_wstring<int>(p->ReadValue(L"tailleMaxiJournal"));
  int const niveau = from_wstring<int>(p->ReadValue(L"niveauLogMini"));
  // A negative size is no size: the log then keeps no limit, as for 0.
  log::init(fichierJournal(), static_cast<log::Niveau>(niveau), tailleMax > 0 ? static_cast<unsigned int>(tailleMax) : 0U);
  // Reading the keys may already have made the logger (a missing key is
  // logged) while it had no file: made again now, it checks and archives
  // the file at its maximum size and writes its start line there.
  log::libere();
  journal_ = true;
  chemins::log();
}

void Cadre::abonneJournal() {
  demarrage_.abonne(log::get());
  abonne_ = true;
}

void Cadre::annonce(std::wstring const& texte, log::Niveau niveau) const { demarrage_.notifie(log::MsgLog(texte, niveau)); }

void Cadre::annonceDemarrage() const { annonce(L"Initialisation du moteur de données...", log::Info); }

void Cadre::connecte() {
  bd::CreeBases();
  connexion_ = bd::Bdd::BD();
  connexion_->Connecte(programme_.application + version(cheminProgramme_).fileVersion());
}

void Cadre::termine(bool deconnecte) {
  annonce(L"Fermeture de l'application " + cheminProgramme_, log::Info);
  if (deconnecte && connexion_) connexion_->Deconnecte();
  if (abonne_) {
    demarrage_.resilie(log::get());
    abonne_ = false;
  }
  bd::Bdd::Release();
  params::Parametres::release();
}

void Cadre::fermeConnexion() noexcept {
  try {
    if (connexion_ && connexion_->EstConnecte()) connexion_->Deconnecte();
  } catch (...) {
    // The handler that called reports the failure that brought it here.
  }
}

void Cadre::assureJournal() noexcept {
  if (journal_) return;
  try {
    if (!chemins::get(L"logs").empty()) {
      log::init(fichierJournal(), log::Debug, 0);
      log::libere();
      journal_ = true;
    }
  } catch (...) {
  }
}

int lanceSansFenetre(Programme const& programme, int argc, char** argv, std::wstring const& echecInconnu,
                     std::function<void(Cadre&)> const& travail) {
  Cadre cadre(programme, ligneCommande(argc, argv));
  std::wstring echec;
  try {
    cadre.prepare();
    cadre.abonneJournal();
    cadre.annonceDemarrage();
    cadre.connecte();
    travail(cadre);
    cadre.termine(true);
    return cadre.codeSortie();
  } catch (EchecJournalise const&) {
    cadre.fermeConnexion();
    cadre.assureJournal();
    return 1;
  } catch (except::ZYLException const& e) {
    echec = e.getMessage();
  } catch (std::exception const& e) {
    echec = echecInconnu + L" : " + toUtf16(e.what());
  } catch (...) {
    echec = echecInconnu;
  }
  cadre.fermeConnexion();
  cadre.assureJournal();
  log::error(echec);
  return 1;
}

}  // namespace zyl::cadre
