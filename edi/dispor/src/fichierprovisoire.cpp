#include "fichierprovisoire.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "zylwin/paths.h"

namespace zyl::dispor {

namespace {

constexpr std::size_t kTailleTampon = 64 * 1024;

[[noreturn]] void echec(std::string const& quoi, std::string const& fichier) {
  throw std::system_error(errno, std::generic_category(), quoi + " " + fichier);
}

}  // namespace

FichierProvisoire::FichierProvisoire(std::wstring const& cible)
    : cible_(zylwin::nativePathUtf8(cible)), nom_(cible_ + ".tmp") {
  struct stat etat {};
  if (::lstat(nom_.c_str(), &etat) == 0 && !S_ISDIR(etat.st_mode) && ::unlink(nom_.c_str()) != 0) {
    echec("suppression de l'ancien fichier provisoire", nom_);
  }
  fd_ = ::open(nom_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) echec("création de", nom_);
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
