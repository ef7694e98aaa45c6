#include "Verrou.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <new>

#include "Systeme.h"

namespace zyl::importfichiers {

namespace {

// A writer that opens the file while the lease is held makes the system
// warn the holder with SIGIO, whose default action ends the process. The
// lease is given back at once, so the warning is ignored unless the
// program handles the signal itself.
void ignoreAvisDeBail() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    struct sigaction action{};
    if (::sigaction(SIGIO, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) ::signal(SIGIO, SIG_IGN);
  });
}

// The inode's generation number of the open file, where its file system
// gives one.
std::optional<std::uint32_t> generationDe(int fd) {
  // Test builds: a file system without generations.
  if (systeme::panne("sans-generation")) return std::nullopt;
  // The system writes an int there (ext4, XFS) through a pointer the
  // request names as a long: a long leaves room for either.
  long generation = 0;
  if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(generation);
}

}  // namespace

EtatFichier etatDe(struct stat const& s) {
  return EtatFichier{static_cast<std::uintmax_t>(s.st_size),
                     static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec};
}

std::optional<EtatFichier> etatDe(std::wstring const& chemin) {
  struct stat s{};
  if (::lstat(systeme::natif(chemin).c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return std::nullopt;
  return etatDe(s);
}

Verrou::Verrou(std::wstring const& chemin) {
  fd_ = ::open(systeme::natif(chemin).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    erreur_ = errno;
    return;
  }
  struct stat s{};
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    erreur_ = errno;
    libere();
  } else if (::fstat(fd_, &s) != 0 || !S_ISREG(s.st_mode)) {
    libere();
  }
}

Verrou::~Verrou() { libere(); }

int Verrou::refus() const { return erreur_ == ENOENT || erreur_ == EWOULDBLOCK ? 0 : erreur_; }

bool Verrou::designe(std::wstring const& chemin) const {
  struct stat a{}, b{};
  return tenu() && ::fstat(fd_, &a) == 0 && ::lstat(systeme::natif(chemin).c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<IdentiteFichier> Verrou::identite() const {
  if (!tenu()) return std::nullopt;
  IdentiteFichier identite;
  struct statx x{};
  if (::statx(fd_, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &x) == 0) {
    identite.appareil = makedev(x.stx_dev_major, x.stx_dev_minor);
    identite.inode = x.stx_ino;
    // Test builds: a file system without birth times.
    if ((x.stx_mask & STATX_BTIME) != 0 && !systeme::panne("sans-naissance"))
      identite.naissance = static_cast<std::int64_t>(x.stx_btime.tv_sec) * 1'000'000'000 + x.stx_btime.tv_nsec;
  } else {
    // A system without statx: the device and inode.
    struct stat s{};
    if (::fstat(fd_, &s) != 0) return std::nullopt;
    identite.appareil = s.st_dev;
    identite.inode = s.st_ino;
  }
  if (!identite.naissance) identite.generation = generationDe(fd_);
  return identite;
}

std::optional<EtatFichier> Verrou::etat() const {
  struct stat s{};
  if (!tenu() || ::fstat(fd_, &s) != 0) return std::nullopt;
  return etatDe(s);
}

Bail Verrou::bail() const {
  // Test builds: a system or file system that grants no lease.
  if (systeme::panne("bail")) return Bail::Indisponible;
  ignoreAvisDeBail();
  if (::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    return Bail::Libre;
  }
  return errno == EAGAIN ? Bail::EnEcriture : Bail::Indisponible;
}

std::optional<std::string> Verrou::octets(std::uintmax_t taille) const {
  // Test builds: a file the memory cannot hold.
  if (systeme::panne("allocation-lecture")) throw std::bad_alloc();
  std::string contenu(static_cast<std::size_t>(taille), '\0');
  std::size_t lus = 0;
  while (lus < contenu.size()) {
    ssize_t const n = ::pread(fd_, contenu.data() + lus, contenu.size() - lus, static_cast<off_t>(lus));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    lus += static_cast<std::size_t>(n);
  }
  contenu.resize(lus);
  return contenu;
}

void Verrou::libere() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace zyl::importfichiers
