#include "fichierprovisoire.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "zyl/pannes.h"
#include "zylwin/paths.h"

namespace zyl::dispor {

namespace {

constexpr std::size_t kTailleTampon = 64 * 1024;

[[noreturn]] void echec(std::string const& quoi, std::string const& fichier) {
  throw std::system_error(errno, std::generic_category(), quoi + " " + fichier);
}

// The process's umask, read without changing it (umask() itself would
// change it for a moment, under the other threads' feet); 022 when the
// system does not say.
mode_t masque() {
  std::ifstream statut("/proc/self/status");
  std::string ligne;
  while (std::getline(statut, ligne)) {
    if (ligne.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(ligne.substr(6), nullptr, 8) & 0777);
  }
  return 022;
}

// What one way of putting a file under a name that must be free gave.
enum class Pose { Faite, NomPris, Refusee };

// A second link to the file, then its provisional name removed.
Pose parLien(std::string const& source, std::string const& cible) {
  if (panne("dispor-sans-lien")) {
    errno = EPERM;  // test builds: a file system without links
  } else if (::link(source.c_str(), cible.c_str()) == 0) {
    // The file is in place; a provisional name left behind is only a
    // hidden ".tmp" beside it.
    ::unlink(source.c_str());
    return Pose::Faite;
  }
  if (errno == EEXIST) return Pose::NomPris;
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) return Pose::Refusee;
  echec("lien en " + cible + " de", source);
}

// A rename that refuses a taken name.
Pose parRenommage(std::string const& source, std::string const& cible) {
  if (panne("dispor-sans-renommage-exclusif")) {
    errno = EINVAL;  // test builds: a file system whose renames always replace
  } else if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, cible.c_str(), RENAME_NOREPLACE) == 0) {
    return Pose::Faite;
  }
  if (errno == EEXIST) return Pose::NomPris;
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return Pose::Refusee;
  echec("renommage en " + cible + " de", source);
}

// The name beside `fichier` hidden from listings: a leading '.', then
// `suffixe`.
std::string cache(std::string const& fichier, std::string const& suffixe) {
  std::size_t const base = fichier.rfind('/') + 1;  // npos + 1 is 0
  return fichier.substr(0, base) + "." + fichier.substr(base) + suffixe;
}

// The name claimed by a hidden file created beside it exclusively: every
// writer claims so before it looks whether the name is free and renames
// onto it; the claim goes once the file is in place.
Pose parReservation(std::string const& source, std::string const& cible) {
  std::string const reservation = cache(cible, ".reserve");
  int const fd = ::open(reservation.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return Pose::NomPris;
    echec("réservation de", reservation);
  }
  ::close(fd);
  struct stat etat;
  Pose pose = Pose::NomPris;
  if (::lstat(cible.c_str(), &etat) != 0) {
    if (errno != ENOENT) {
      int const erreur = errno;
      ::unlink(reservation.c_str());
      errno = erreur;
      echec("lecture de", cible);
    }
    if (::rename(source.c_str(), cible.c_str()) != 0) {
      int const erreur = errno;
      ::unlink(reservation.c_str());
      errno = erreur;
      echec("renommage en " + cible + " de", source);
    }
    pose = Pose::Faite;
  }
  ::unlink(reservation.c_str());
  return pose;
}

// Puts the folder's entries on the disk, where its file system can.
void synchroniseDossier(std::string const& fichier) {
  std::string const dossier = fichier.substr(0, fichier.rfind('/') + 1);
  int const fd = ::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FichierProvisoire::FichierProvisoire(std::wstring const& cible)
    : cible_(zylwin::nativePathUtf8(cible)), nom_(cache(cible_, ".XXXXXX.tmp")) {
  fd_ = ::mkostemps(nom_.data(), 4, O_CLOEXEC);
  if (fd_ < 0) echec("création de", nom_);
  // mkostemps makes it private; the published file gets the mode any new
  // file of this process gets.
  if (::fchmod(fd_, 0666 & ~masque()) != 0) {
    int const erreur = errno;
    ::close(std::exchange(fd_, -1));
    ::unlink(nom_.c_str());
    errno = erreur;
    echec("droits de", nom_);
  }
}

FichierProvisoire::~FichierProvisoire() {
  if (fd_ >= 0) ::close(fd_);
  if (!publie_) ::unlink(nom_.c_str());
}

void FichierProvisoire::ecrit(std::string_view octets) {
  tampon_ += octets;
  if (tampon_.size() >= kTailleTampon) vide();
}

void FichierProvisoire::vide() {
  std::string_view reste = tampon_;
  while (!reste.empty()) {
    ssize_t const n = ::write(fd_, reste.data(), reste.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      echec("écriture de", nom_);
    }
    reste.remove_prefix(static_cast<std::size_t>(n));
  }
  tampon_.clear();
}

void FichierProvisoire::termine() {
  vide();
  if (::fsync(fd_) != 0) echec("synchronisation de", nom_);
  if (::close(std::exchange(fd_, -1)) != 0) echec("fermeture de", nom_);
}

void FichierProvisoire::publie() {
  termine();
  if (::rename(nom_.c_str(), cible_.c_str()) != 0) echec("renommage en " + cible_ + " de", nom_);
  publie_ = true;
}

int FichierProvisoire::publieSansRemplacer(std::function<std::string(int)> const& nom, int essais) {
  termine();
  Pose (*const manieres[])(std::string const&, std::string const&) = {parLien, parRenommage, parReservation};
  std::size_t maniere = 0;
  for (int essai = 0; essai < essais;) {
    std::string const cible = nom(essai);
    switch (manieres[maniere](nom_, cible)) {
      case Pose::Faite:
        publie_ = true;
        synchroniseDossier(cible);
        return essai;
      case Pose::NomPris:
        ++essai;
        break;
      case Pose::Refusee:
        // The same name, the next way; the last one never refuses.
        ++maniere;
        break;
    }
  }
  errno = EEXIST;
  echec("aucun nom libre pour", nom_);
}

}  // namespace zyl::dispor
