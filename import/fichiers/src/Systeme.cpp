#include "Systeme.h"

#include "zyl/importfichiers/Copie.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <system_error>

#include "zyl/except.h"
#include "zyl/pannes.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl::importfichiers::systeme {

namespace {

// Writes every byte to the open file; false on failure (errno set).
bool ecritTout(int fd, char const* octets, std::size_t taille) {
  while (taille > 0) {
    ssize_t const n = ::write(fd, octets, taille);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    octets += n;
    taille -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the open source from its start into the open destination and puts
// the copy on the disk; false on failure (errno set). The pause point, when
// named, is reached once the first block is written.
bool copieContenu(int source, int destination, std::string_view pointDePause = {}) {
  char tampon[65536];
  for (off_t position = 0;;) {
    ssize_t const lus = ::pread(source, tampon, sizeof tampon, position);
    if (lus == 0) break;
    if (lus < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!ecritTout(destination, tampon, static_cast<std::size_t>(lus))) return false;
    if (position == 0 && !pointDePause.empty()) pause(pointDePause);
    position += lus;
  }
  return ::fsync(destination) == 0;
}

// Copies the open source into a new file cible (refused when cible exists,
// a link included) and puts it on the disk.
bool copieVers(int source, std::string const& cible) {
  int const destination = ::open(cible.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (destination < 0) return false;
  bool reussi = copieContenu(source, destination);
  int erreur = reussi ? 0 : errno;
  if (::close(destination) != 0 && erreur == 0) erreur = errno;
  if (erreur != 0) ::unlink(cible.c_str());
  errno = erreur;
  return erreur == 0;
}

// The hidden names of the copies of moves across file systems.
std::wstring const PrefixeCopieDeDeplacement = L".deplacement-";

// The regular file source copied to a hidden name in cible's folder, held
// locked while it is written, on the disk, then renamed to cible (never
// over a file) with the folder's entry on the disk; then the source
// removed. 0 when it went through, else the system's reason (errno); on
// failure neither name holds a copy.
int deplaceParCopie(std::wstring const& source, std::wstring const& cible) {
  int const fd = ::open(natif(source).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  struct stat etat{};
  int erreur = ::fstat(fd, &etat) != 0 ? errno : S_ISREG(etat.st_mode) ? 0 : EINVAL;
  std::wstring const dossier = cible.substr(0, cible.rfind(L'/') + 1);
  std::wstring const copie = dossier + nomAleatoire(PrefixeCopieDeDeplacement, L"");
  int destination = -1;
  if (erreur == 0) {
    destination = ::open(natif(copie).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (destination < 0 || ::flock(destination, LOCK_EX | LOCK_NB) != 0 ||
        !copieContenu(fd, destination, "pause-copie")) {
      erreur = errno != 0 ? errno : EIO;  // a write that wrote nothing sets none
    } else {
      switch (renommeSansRemplacer(copie, cible)) {
        case Renommage::Fait: break;
        case Renommage::CibleExiste: erreur = EEXIST; break;
        case Renommage::SourceAbsente: erreur = ENOENT; break;
        case Renommage::Echec: erreur = errno != 0 ? errno : EIO; break;
      }
    }
    bool const placee = erreur == 0;
    if (destination >= 0 && !placee) ::unlink(natif(copie).c_str());
    if (placee && !synchroniseDossier(natif(dossier))) {
      erreur = errno;
      ::unlink(natif(cible).c_str());
    }
  }
  if (destination >= 0) ::close(destination);
  ::close(fd);
  // Two copies of the file would be worse than none moved.
  if (erreur == 0 && ::unlink(natif(source).c_str()) != 0) {
    erreur = errno;
    ::unlink(natif(cible).c_str());
  }
  return erreur;
}

}  // namespace

std::string natif(std::wstring const& chemin) { return zylwin::nativePathUtf8(chemin); }

Renommage renommeSansRemplacer(std::wstring const& source, std::wstring const& cible) {
  std::string const de = natif(source);
  std::string const vers = natif(cible);
  int resultat = ::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, vers.c_str(), RENAME_NOREPLACE);
  // A file system without that kind of rename: a second link, which fails
  // as well when the name is taken, then the first one removed.
  if (resultat != 0 && errno == EINVAL) {
    resultat = ::link(de.c_str(), vers.c_str());
    if (resultat == 0 && ::unlink(de.c_str()) != 0) {
      int const erreur = errno;
      ::unlink(vers.c_str());
      errno = erreur;
      return Renommage::Echec;
    }
  }
  if (resultat == 0) return Renommage::Fait;
  switch (errno) {
    case EEXIST: return Renommage::CibleExiste;
    case ENOENT: return Renommage::SourceAbsente;
    default: return Renommage::Echec;
  }
}

bool synchroniseDossier(std::string const& dossier) {
  int const fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int const erreur = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  errno = erreur;
  return erreur == 0;
}

int deplace(std::wstring const& source, std::wstring const& cible) {
  Renommage renomme = Renommage::Echec;
  if (panne("deplacement-copie"))
    errno = EXDEV;  // test builds: another file system
  else
    renomme = renommeSansRemplacer(source, cible);
  switch (renomme) {
    case Renommage::Fait: return 0;
    case Renommage::CibleExiste: return EEXIST;
    case Renommage::SourceAbsente: return ENOENT;
    case Renommage::Echec: break;
  }
  int const erreur = errno;
  return erreur == EXDEV ? deplaceParCopie(source, cible) : erreur;
}

void retireCopiesAbandonnees(std::wstring const& dossier) {
  std::error_code erreur;
  for (std::filesystem::directory_iterator it(natif(dossier), erreur), fin; !erreur && it != fin;
       it.increment(erreur)) {
    std::string const nom = it->path().filename().string();
    if (nom.rfind(zylwin::wideVersUtf8(PrefixeCopieDeDeplacement), 0) != 0) continue;
    // A copy whose run died is locked by nobody.
    int const fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat tenu{}, nomme{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &tenu) == 0 && ::lstat(it->path().c_str(), &nomme) == 0 &&
        tenu.st_dev == nomme.st_dev && tenu.st_ino == nomme.st_ino)
      ::unlink(it->path().c_str());
    ::close(fd);
  }
}

std::wstring raison(int erreur) { return zylwin::oemVersWide(std::generic_category().message(erreur)); }

bool ecrit(std::wstring const& chemin, std::string_view octets) {
  int const fd = ::open(natif(chemin).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool reussi = ecritTout(fd, octets.data(), octets.size());
  int erreur = reussi ? 0 : errno;
  if (::close(fd) != 0 && reussi) {
    reussi = false;
    erreur = errno;
  }
  errno = erreur;
  return reussi;
}

std::wstring nomAleatoire(std::wstring const& prefixe, std::wstring const& suffixe) {
  static wchar_t const lettres[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generateur{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> tirage(0, sizeof lettres / sizeof lettres[0] - 2);
  std::wstring nom = prefixe;
  for (int i = 0; i < 10; ++i) nom += lettres[tirage(generateur)];
  return nom + suffixe;
}

std::string sha256(std::string_view octets) {
  unsigned char empreinte[EVP_MAX_MD_SIZE];
  unsigned int taille = 0;
  if (EVP_Digest(octets.data(), octets.size(), empreinte, &taille, EVP_sha256(), nullptr) != 1)
    throw except::ZYLException(L"Erreur", L"Calcul de l'empreinte SHA-256 impossible", L"");
  static char const chiffres[] = "0123456789abcdef";
  std::string texte;
  for (unsigned int i = 0; i < taille; ++i) {
    texte += chiffres[empreinte[i] >> 4];
    texte += chiffres[empreinte[i] & 0x0F];
  }
  return texte;
}

bool panne(std::string_view point) { return zyl::panne(point); }

void pause(std::string_view point) {
  // panne is never true outside test builds.
  static std::set<std::string, std::less<>> atteints;
  if (!panne(point) || !atteints.emplace(point).second) return;
  ::raise(SIGSTOP);
}

}  // namespace zyl::importfichiers::systeme

namespace zyl::importfichiers {

bool remplaceParCopie(std::wstring const& source, std::wstring const& cible) {
  int const fd = ::open(systeme::natif(source).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat etat{};
  std::wstring const dossier = cible.substr(0, cible.rfind(L'/') + 1);
  std::string const brouillon = systeme::natif(dossier + systeme::nomAleatoire(L".copie", L".part"));
  bool const copie = ::fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode) && systeme::copieVers(fd, brouillon);
  ::close(fd);
  if (!copie) return false;
  if (::rename(brouillon.c_str(), systeme::natif(cible).c_str()) != 0) {
    ::unlink(brouillon.c_str());
    return false;
  }
  return true;
}

}  // namespace zyl::importfichiers
