#include "fichierprovisoire.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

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

}  // namespace

FichierProvisoire::FichierProvisoire(std::wstring const& cible)
    : cible_(zylwin::nativePathUtf8(cible)), nom_(cible_ + ".XXXXXX.tmp") {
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

void FichierProvisoire::publie() {
  vide();
  if (::fsync(fd_) != 0) echec("synchronisation de", nom_);
  if (::close(std::exchange(fd_, -1)) != 0) echec("fermeture de", nom_);
  if (::rename(nom_.c_str(), cible_.c_str()) != 0) echec("renommage en " + cible_ + " de", nom_);
  publie_ = true;
}

}  // namespace zyl::dispor
