#include "fichierprovisoire.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <random>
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

// The name beside `fichier` hidden from listings: a leading '.', then
// `suffixe`.
std::string cache(std::string const& fichier, std::string const& suffixe) {
  std::size_t const base = fichier.rfind('/') + 1;  // npos + 1 is 0
  return fichier.substr(0, base) + "." + fichier.substr(base) + suffixe;
}

// What one way of putting a file under a name that must be free gave.
enum class Pose { Faite, NomPris, Refusee, SourceAbsente };

// The error of a failed call, kept across the calls that undo it.
[[noreturn]] void echecApres(int erreur, std::string const& quoi, std::string const& fichier) {
  errno = erreur;
  echec(quoi, fichier);
}

// Whether something holds that name (a file, a link, a folder).
bool existe(std::string const& chemin) {
  struct stat etat;
  if (::lstat(chemin.c_str(), &etat) == 0) return true;
  if (errno != ENOENT) echec("lecture de", chemin);
  return false;
}

// A rename that refuses a taken name.
Pose parRenommage(std::string const& source, std::string const& cible) {
  if (panne("dispor-sans-renommage-exclusif")) {
    errno = EINVAL;  // test builds: a file system whose renames always replace
  } else if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, cible.c_str(), RENAME_NOREPLACE) == 0) {
    return Pose::Faite;
  }
  if (errno == EEXIST) return Pose::NomPris;
  if (errno == ENOENT) return Pose::SourceAbsente;
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return Pose::Refusee;
  echec("renommage en " + cible + " de", source);
}

// A second link to the file, then its first name removed. A claim must
// end as the file's only name (a claim with a second link reads as a file
// put in place): when its first name cannot be removed, the claim goes
// too. A file put in place keeps its claim as a second link when the
// claim cannot be removed, which says the same.
Pose parLien(std::string const& source, std::string const& cible, bool versReservation) {
  if (panne("dispor-sans-lien")) {
    errno = EPERM;  // test builds: a file system without links
  } else if (::link(source.c_str(), cible.c_str()) == 0) {
    if (::unlink(source.c_str()) != 0 && versReservation) {
      int const erreur = errno;
      ::unlink(cible.c_str());
      echecApres(erreur, "suppression de", source);
    }
    return Pose::Faite;
  }
  if (errno == EEXIST) return Pose::NomPris;
  if (errno == ENOENT) return Pose::SourceAbsente;
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) return Pose::Refusee;
  echec("lien en " + cible + " de", source);
}

// Without either: a hidden name (a claim) is made exclusively, empty, and
// the file renamed onto it; nobody reads a claim before it holds the file.
Pose parCreation(std::string const& source, std::string const& cible) {
  int const fd = ::open(cible.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return Pose::NomPris;
    echec("réservation de", cible);
  }
  ::close(fd);
  if (::rename(source.c_str(), cible.c_str()) != 0) {
    int const erreur = errno;
    ::unlink(cible.c_str());
    if (erreur == ENOENT) return Pose::SourceAbsente;
    echecApres(erreur, "renommage en " + cible + " de", source);
  }
  return Pose::Faite;
}

// Without either, a visible name: claimed (its reservation made
// exclusively) unless the file is its claim, then looked at, renamed onto
// if free, and the claim removed. Every writer claims so before it looks
// whether the name is free, and no reader ever meets the name empty.
Pose parReservation(std::string const& source, std::string const& cible) {
  std::string const claim = reservation(cible);
  bool const sienne = source == claim;
  if (!sienne) {
    int const fd = ::open(claim.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) return Pose::NomPris;
      echec("réservation de", claim);
    }
    ::close(fd);
  }
  auto const rendClaim = [&] {
    if (!sienne) ::unlink(claim.c_str());
  };
  Pose pose = Pose::NomPris;
  try {
    if (!existe(cible)) {
      if (::rename(source.c_str(), cible.c_str()) != 0) {
        if (errno != ENOENT) echec("renommage en " + cible + " de", source);
        pose = Pose::SourceAbsente;
      } else {
        pose = Pose::Faite;
      }
    }
  } catch (...) {
    rendClaim();
    throw;
  }
  rendClaim();
  return pose;
}

// Moves the file `source` to `cible`, never over anything, the way of that
// number (0, 1, 2: a way the file system refuses gives way to the next, the
// last never refuses). A claim is hidden: nobody picks it up.
Pose pose(std::size_t maniere, std::string const& source, std::string const& cible, bool versReservation) {
  switch (maniere) {
    case 0:
      return parRenommage(source, cible);
    case 1:
      return parLien(source, cible, versReservation);
    default:
      return versReservation ? parCreation(source, cible) : parReservation(source, cible);
  }
}

// Puts the folder's entries on the disk, where its file system can.
void synchroniseDossier(std::string const& fichier) {
  std::string const dossier = fichier.substr(0, fichier.rfind('/') + 1);
  int const fd = ::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts the claimed file `reservee` under noms(depuis), the name it claims,
// or under the first of the next names that nothing holds or claims.
// Returns the number of the name used; nothing when the claim was gone
// (another writer put the file in place meanwhile).
std::optional<int> poseReservee(std::string const& reservee, int depuis, Noms const& noms, int essais,
                                std::size_t& maniere) {
  for (int essai = depuis; essai < essais;) {
    std::string const cible = noms(essai);
    if (essai != depuis && existe(reservation(cible))) {
      ++essai;
      continue;
    }
    switch (pose(maniere, reservee, cible, false)) {
      case Pose::Faite:
        synchroniseDossier(cible);
        return essai;
      case Pose::NomPris:
        ++essai;
        break;
      case Pose::Refusee:
        ++maniere;
        break;
      case Pose::SourceAbsente:
        return std::nullopt;
    }
  }
  errno = EEXIST;
  echec("aucun nom libre pour", reservee);
}

constexpr std::size_t kLongueurIdentite = 32;

// The folder's hidden file of its identity.
std::string fichierIdentite(std::string const& dossier) {
  std::string chemin = dossier.empty() ? std::string(".") : dossier;
  if (chemin.back() != '/') chemin += '/';
  return chemin + kIdentiteDossier;
}

// The identity a file holds: 32 hexadecimal digits, then a line end or
// nothing. Nothing when the file cannot be opened (errno tells why) or
// holds anything else (errno EINVAL).
std::optional<std::string> litIdentite(std::string const& fichier) {
  int const fd = ::open(fichier.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char octets[kLongueurIdentite + 2];
  std::size_t lus = 0;
  while (lus < sizeof octets) {
    ssize_t const n = ::read(fd, octets + lus, sizeof octets - lus);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lus += static_cast<std::size_t>(n);
  }
  ::close(fd);
  std::string texte(octets, lus);
  if (texte.size() == kLongueurIdentite + 1 && texte.back() == '\n') texte.pop_back();
  bool const valide = texte.size() == kLongueurIdentite &&
                      texte.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!valide) {
    errno = EINVAL;
    return std::nullopt;
  }
  return texte;
}

// 128 random bits as 32 hexadecimal digits.
std::string nouvelleIdentite() {
  std::random_device hasard;
  std::string texte;
  char const* const chiffres = "0123456789abcdef";
  while (texte.size() < kLongueurIdentite) {
    unsigned int bits = hasard();
    for (int k = 0; k < 8; ++k, bits >>= 4) texte += chiffres[bits & 0xF];
  }
  return texte;
}

}  // namespace

std::string reservation(std::string const& cible) { return cache(cible, ".reserve"); }

std::optional<std::string> identiteLue(std::string const& dossier) { return litIdentite(fichierIdentite(dossier)); }

bool sansIdentite(std::string const& dossier) {
  struct stat etat;
  std::string const fichier = fichierIdentite(dossier);
  std::string const lui = fichier.substr(0, fichier.rfind('/') + 1);
  if (::stat(lui.c_str(), &etat) != 0 || !S_ISDIR(etat.st_mode)) return false;
  return ::lstat(fichier.c_str(), &etat) != 0 && errno == ENOENT;
}

bool reservationPresente(std::string const& cible) {
  struct stat etat;
  return ::lstat(reservation(cible).c_str(), &etat) == 0 && S_ISREG(etat.st_mode);
}

std::string etablitIdentite(std::string const& dossier, std::string const& voulue) {
  std::string const fichier = fichierIdentite(dossier);
  if (!voulue.empty() && (voulue.size() != kLongueurIdentite ||
                          voulue.find_first_not_of("0123456789abcdef") != std::string::npos)) {
    echecApres(EINVAL, "identité \"" + voulue + "\" refusée pour", fichier);
  }
  std::string provisoire;
  auto const retire = [&] {
    if (!provisoire.empty()) ::unlink(provisoire.c_str());
  };
  try {
    std::size_t maniere = 0;
    // A writer that claimed the name (the last way) puts its file there a
    // moment later: read again for at most a second.
    for (int essai = 0; essai < 1000; ++essai) {
      if (auto const identite = litIdentite(fichier)) {
        retire();
        return *identite;
      }
      if (errno != ENOENT) echec("lecture de l'identité du dossier", fichier);
      if (provisoire.empty()) {
        // Written whole beside it, then put under its name, never over one
        // another writer put there first.
        provisoire = cache(fichier, ".XXXXXX.tmp");
        int const fd = ::mkostemps(provisoire.data(), 4, O_CLOEXEC);
        if (fd < 0) {
          int const erreur = errno;
          provisoire.clear();
          echecApres(erreur, "création de", cache(fichier, ".XXXXXX.tmp"));
        }
        // Read by every clerk who writes into the folder, whatever his
        // account: the mode of the DISPOR files beside it, not mkostemps's
        // private one.
        std::string const texte = (voulue.empty() ? nouvelleIdentite() : voulue) + "\n";
        bool const ecrit = ::fchmod(fd, 0666 & ~masque()) == 0 &&
                           ::write(fd, texte.data(), texte.size()) == static_cast<ssize_t>(texte.size()) &&
                           ::fsync(fd) == 0;
        int const erreur = errno;
        ::close(fd);
        if (!ecrit) echecApres(erreur, "écriture de", provisoire);
      }
      Pose posee = Pose::Refusee;
      while (posee == Pose::Refusee) {
        posee = pose(maniere, provisoire, fichier, false);
        if (posee == Pose::Refusee) ++maniere;
      }
      if (posee == Pose::SourceAbsente) echecApres(ENOENT, "identité du dossier depuis", provisoire);
      if (posee == Pose::Faite) {
        synchroniseDossier(fichier);
      } else if (essai > 0) {
        ::usleep(1000);
      }
    }
  } catch (...) {
    retire();
    throw;
  }
  retire();
  errno = EEXIST;
  echec("identité du dossier jamais écrite :", fichier);
}

std::optional<int> publieReservationLaissee(Noms const& noms, int essais) {
  std::string const claim = reservation(noms(0));
  // A folder that cannot be read tells nothing of the claim.
  std::string const dossier = claim.substr(0, claim.rfind('/') + 1);
  struct stat etat;
  if (::stat(dossier.empty() ? "." : dossier.c_str(), &etat) != 0) echec("lecture du dossier", dossier);
  if (!S_ISDIR(etat.st_mode)) echecApres(ENOTDIR, "lecture du dossier", dossier);
  if (::lstat(claim.c_str(), &etat) != 0) {
    if (errno == ENOENT) return std::nullopt;
    echec("lecture de", claim);
  }
  if (!S_ISREG(etat.st_mode)) echecApres(EINVAL, "réservation qui n'est pas un fichier :", claim);
  if (etat.st_nlink > 1) {
    // Linked under its name already: the claim is what is left to remove.
    if (::unlink(claim.c_str()) != 0 && errno != ENOENT) echec("suppression de", claim);
    synchroniseDossier(claim);
    return std::nullopt;
  }
  std::size_t maniere = 0;
  return poseReservee(claim, 0, noms, essais, maniere);
}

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
    echecApres(erreur, "droits de", nom_);
  }
}

FichierProvisoire::~FichierProvisoire() {
  if (fd_ >= 0) ::close(fd_);
  if (!publie_ && !garde_) ::unlink(nom_.c_str());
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

int FichierProvisoire::reserve(Noms const& noms, int essais, int depuis) {
  // A file claimed already is whole on the disk: it moves from its claim.
  if (!reserve_) termine();
  for (int essai = depuis; essai < essais;) {
    std::string const cible = noms(essai);
    if (existe(cible)) {
      ++essai;
      continue;
    }
    std::string const claim = reservation(cible);
    switch (pose(maniere_, nom_, claim, true)) {
      case Pose::Faite:
        nom_ = claim;
        reserve_ = essai;
        // On the disk before anyone records the name.
        synchroniseDossier(claim);
        return essai;
      case Pose::NomPris:
        ++essai;
        break;
      case Pose::Refusee:
        ++maniere_;
        break;
      case Pose::SourceAbsente:
        echecApres(ENOENT, "réservation de " + claim + " depuis", nom_);
    }
  }
  errno = EEXIST;
  echec("aucun nom libre pour", nom_);
}

int FichierProvisoire::publieReservation(Noms const& noms, int essais) {
  if (!reserve_) echecApres(EINVAL, "publication sans réservation de", nom_);
  std::optional<int> const essai = poseReservee(nom_, *reserve_, noms, essais, maniere_);
  // Gone, the claim was put in place by whoever took the file over.
  if (!essai) echecApres(ENOENT, "publication de", nom_);
  publie_ = true;
  return *essai;
}

}  // namespace zyl::dispor
