#include "Systeme.h"

#include "zyl/importfichiers/Copie.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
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

// Puts the file on the disk and closes it; whether both went through (errno
// kept from the first failure).
bool fermeSurDisque(int fd, bool reussi) {
  int erreur = reussi ? 0 : errno;
  if (::fsync(fd) != 0 && erreur == 0) erreur = errno;
  if (::close(fd) != 0 && erreur == 0) erreur = errno;
  errno = erreur;
  return erreur == 0;
}

// Copies the open source into a new file cible (refused when cible exists,
// a link included) and puts it on the disk.
bool copieVers(int source, std::string const& cible) {
  int const destination = ::open(cible.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (destination < 0) return false;
  char tampon[65536];
  bool reussi = true;
  for (;;) {
    ssize_t const lus = ::read(source, tampon, sizeof tampon);
    if (lus == 0) break;
    if (lus < 0) {
      if (errno == EINTR) continue;
      reussi = false;
      break;
    }
    if (!ecritTout(destination, tampon, static_cast<std::size_t>(lus))) {
      reussi = false;
      break;
    }
  }
  reussi = fermeSurDisque(destination, reussi);
  if (!reussi) ::unlink(cible.c_str());
  return reussi;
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

void deplace(std::wstring const& source, std::wstring const& cible) {
  Renommage const renomme = renommeSansRemplacer(source, cible);
  if (renomme == Renommage::Fait) return;
  bool deplace = false;
  if (renomme == Renommage::Echec && errno == EXDEV) {
    int const fd = ::open(natif(source).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      struct stat etat{};
      deplace = ::fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode) && copieVers(fd, natif(cible));
      ::close(fd);
      if (deplace && ::unlink(natif(source).c_str()) != 0) {
        ::unlink(natif(cible).c_str());
        deplace = false;
      }
    }
  }
  if (!deplace) throw except::ZYLException(L"Erreur", L"Impossible de déplacer " + source + L" vers " + cible, L"");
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
