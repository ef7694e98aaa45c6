/*
 * Implements the Windows file calls and the layer's own file helpers over POSIX. These cover
 * wildcard matching, folder listings that describe each entry with Windows attributes and FAT
 * timestamps, deletes, moves and copies that set the thread's last error from errno, temporary
 * files, whole-file rewrites, and advisory locks. Replacing copies and rewrites write to a
 * FichierVoisin, a randomly named hidden file in the target's folder, which is synced and then
 * renamed over the target, so a reader sees the old content or the new but never a mix. Before
 * anything is opened, cibleEcriture resolves a path that is a link, so the write lands on the
 * link's target.
 */
#include "zylwin/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <thread>
#include <utility>

#include "zylwin/except.h"
#include "zylwin/kernel.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zylwin {
namespace {

// --- wildcards --------------------------------------------------------------

bool correspondSimple(std::wstring_view nom, std::wstring_view motif) {
  // Greedy matching, with the last star as the only backtrack point. On a mismatch, the star
  // swallows one more character of the name and matching resumes after it. Example: "a.txt"
  // against "*.t?t": the star first takes nothing and '.' fails against 'a', then it takes "a" and
  // ".t?t" matches the rest.
  constexpr std::size_t aucune = std::wstring_view::npos;
  std::size_t i = 0, j = 0, etoile = aucune, reprise = 0;
  while (i < nom.size()) {
    if (j < motif.size() && motif[j] == L'*') {
      etoile = j++;
      reprise = i;
    } else if (j < motif.size() && (motif[j] == L'?' || majuscule(motif[j]) == majuscule(nom[i]))) {
      ++i;
      ++j;
    } else if (etoile != aucune) {
      j = etoile + 1;
      i = ++reprise;
    } else {
      return false;
    }
  }
  while (j < motif.size() && motif[j] == L'*') ++j;
  return j == motif.size();
}

// --- entries ----------------------------------------------------------------

bool membreDuGroupe(gid_t gid) {
  // The effective group is checked first, then the supplementary groups. getgroups with 0 returns
  // their count, and the second call fills the list, of which only the first m entries are read.
  if (::getegid() == gid) return true;
  const int n = ::getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groupes(static_cast<std::size_t>(n));
  const int m = ::getgroups(n, groupes.data());
  return m > 0 && std::find(groupes.begin(), groupes.begin() + m, gid) != groupes.begin() + m;
}

// Only the class that applies to this user is consulted. An owner without write permission is
// therefore read-only even when the group or others may write.
bool ecrivable(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) != 0;
  if (membreDuGroupe(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

// Rounds down to an even second, the FAT two-second step. The double modulo keeps negative times
// right: 5 gives 4, and -3 gives -4, not -2.
std::int64_t coupeAuxSecondesPaires(std::int64_t t) { return t - (((t % 2) + 2) % 2); }

// FAT layout: the date holds years since 1980 in bits 9-15, the month in 5-8 and the day in 0-4.
// The time holds hours in 11-15, minutes in 5-10 and seconds divided by two in 0-4. Years outside
// 1980-2107 are clamped to the first or last moment that fits, and a failed conversion counts as
// 1980.
void packeFat(std::int64_t t, WORD& date, WORD& heure) {
  const auto tt = static_cast<std::time_t>(t);
  struct tm tm {};
  const int annee = ::localtime_r(&tt, &tm) ? tm.tm_year + 1900 : 1980;
  if (annee < 1980) {
    date = (1 << 5) | 1;  // 1 January 1980
    heure = 0;
  } else if (annee > 2107) {
    date = (127 << 9) | (12 << 5) | 31;  // 31 December 2107
    heure = (23 << 11) | (59 << 5) | 29;
  } else {
    date = static_cast<WORD>(((annee - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    heure = static_cast<WORD>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  }
}

EntreeDossier decrit(std::wstring nom, const struct stat& st) {
  EntreeDossier e;
  e.attributs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Names starting with a dot are hidden, as on Unix. "." is one character long, and ".." is
  // excluded by name, so both stay visible.
  if (nom.size() > 1 && nom[0] == L'.' && nom != L"..") e.attributs |= FILE_ATTRIBUTE_HIDDEN;
  if (!ecrivable(st)) e.attributs |= FILE_ATTRIBUTE_READONLY;
  // Folders report size 0. The FAT fields come from the time already rounded to an even second.
  e.taille = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  e.ecriture = coupeAuxSecondesPaires(st.st_mtim.tv_sec);
  packeFat(e.ecriture, e.dateFat, e.heureFat);
  e.nom = std::move(nom);
  return e;
}

// Follows links; a dangling link is described as itself. lien tells
// whether the name itself is a link.
bool statSuivi(int dossierFd, const char* chemin, struct stat& st, bool& lien) {
  struct stat propre;
  // lstat comes first, to tell whether the name is a link. The followed stat replaces its result
  // only when the link leads somewhere, so a dangling link is still listed.
  if (::fstatat(dossierFd, chemin, &propre, AT_SYMLINK_NOFOLLOW) != 0) return false;
  lien = S_ISLNK(propre.st_mode);
  if (!lien || ::fstatat(dossierFd, chemin, &st, 0) != 0) st = propre;
  return true;
}

EntreeDossier decritSuivi(std::wstring nom, const struct stat& st, bool lien) {
  EntreeDossier e = decrit(std::move(nom), st);
  if (lien) e.attributs |= FILE_ATTRIBUTE_REPARSE_POINT;
  return e;
}

// --- writing beside a file --------------------------------------------------

class Descripteur {
 public:
  explicit Descripteur(int fd = -1) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }
  // Closes, reporting the failure of close itself.
  bool ferme() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

std::string dossierDe(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  if (barre == std::string::npos) return ".";
  return barre == 0 ? "/" : chemin.substr(0, barre);
}

std::string nomDe(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  return barre == std::string::npos ? chemin : chemin.substr(barre + 1);
}

std::string suffixeAleatoire() {
  // sizeof minus 2 leaves out the terminating NUL, so indices run from 0 to 61 over the 62 letters
  // and digits.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread, seeded once, so threads share no state and take no lock.
  thread_local std::mt19937_64 generateur{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> tirage(0, sizeof kAlphabet - 2);
  std::string s(8, ' ');
  for (char& c : s) c = kAlphabet[tirage(generateur)];
  return s;
}

// A new file in the folder of `cible`, hidden from wildcard listings of the
// folder's usual names; removed unless publie() renames it onto the target.
class FichierVoisin {
 public:
  // `mode` as for open(): the umask applies. Sets errno and leaves get() < 0
  // on failure.
  FichierVoisin(const std::string& cible, mode_t mode) {
    // Example: the target "/data/conf.ini" gives "/data/.conf.ini.Ab3xY9qZ". The leading dot hides
    // it, and the random tail keeps a pattern such as "*.ini" from matching it.
    const std::string base = dossierDe(cible) + "/." + nomDe(cible) + ".";
    for (int essai = 0; essai < 100; ++essai) {
      std::string nom = base + suffixeAleatoire();
      // O_EXCL makes the open fail rather than reuse an existing file. Only EEXIST leads to
      // another random name. Any other error stops with errno set, and after 100 collisions get()
      // stays below zero.
      const int fd = ::open(nom.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd >= 0) {
        fd_ = fd;
        nom_ = std::move(nom);
        return;
      }
      if (errno != EEXIST) return;
    }
  }
  ~FichierVoisin() {
    if (fd_ >= 0) ::close(fd_);
    // nom_ is cleared once the rename succeeds, so only a file that was not published is unlinked.
    if (!nom_.empty()) ::unlink(nom_.c_str());
  }
  FichierVoisin(const FichierVoisin&) = delete;
  FichierVoisin& operator=(const FichierVoisin&) = delete;

  int get() const { return fd_; }

  // Syncs, closes and renames onto `cible`. False with errno set on failure
  // (the temporary is then removed by the destructor).
  bool publie(const std::string& cible) {
    // The data is synced before the rename, so after a crash the target's name does not point to
    // an empty or partial file.
    if (::fsync(fd_) != 0) return false;
    if (::close(std::exchange(fd_, -1)) != 0) return false;
    if (::rename(nom_.c_str(), cible.c_str()) != 0) return false;
    nom_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  std::string nom_;
};

// write may store fewer bytes than asked. The loop resumes after those bytes and retries when a
// signal interrupts the call.
bool ecritTout(int fd, const char* donnees, std::size_t taille) {
  while (taille > 0) {
    const ssize_t n = ::write(fd, donnees, taille);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    donnees += n;
    taille -= static_cast<std::size_t>(n);
  }
  return true;
}

bool copieContenu(int source, int destination) {
  std::vector<char> tampon(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(source, tampon.data(), tampon.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!ecritTout(destination, tampon.data(), static_cast<std::size_t>(n))) return false;
  }
}

bool copieTemps(int destination, const struct stat& source) {
  // futimens takes the access time first, then the modification time, so the copy keeps both of
  // the source's times.
  const struct timespec temps[2] = {source.st_atim, source.st_mtim};
  return ::futimens(destination, temps) == 0;
}

// The path a write lands on: the target of a link that leads somewhere.
std::string cibleEcriture(const std::string& chemin) {
  struct stat st;
  if (::lstat(chemin.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // realpath resolves every link in the path. When it fails, as for a dangling link, the link's
    // own path is returned.
    std::unique_ptr<char, void (*)(void*)> reel(::realpath(chemin.c_str(), nullptr), &std::free);
    if (reel) return reel.get();
  }
  return chemin;
}

// With echecSiExiste, the destination is created exclusively in place and removed if any step
// fails. Otherwise the copy goes to a hidden neighbour that is renamed over the target, so an
// existing file is replaced whole or not at all.
bool copie(const std::string& source, const std::string& destination, bool echecSiExiste) {
  const Descripteur src(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (src.get() < 0) return false;
  struct stat st;
  if (::fstat(src.get(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const std::string cible = cibleEcriture(destination);
  struct stat stCible;
  if (::stat(cible.c_str(), &stCible) == 0) {
    if (echecSiExiste) {
      errno = EEXIST;
      return false;
    }
    // Comparing device and inode catches the same file reached through another name or a link.
    if (stCible.st_dev == st.st_dev && stCible.st_ino == st.st_ino) {
      errno = EINVAL;  // copying a file onto itself would empty it
      return false;
    }
  }
  // Permission bits plus setuid, setgid and sticky. The umask narrows them at creation, so on the
  // replacing path fchmod sets them again in full.
  const mode_t mode = st.st_mode & 07777;

  if (echecSiExiste) {
    Descripteur dst(::open(cible.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (dst.get() < 0) return false;
    if (copieContenu(src.get(), dst.get()) && copieTemps(dst.get(), st) && dst.ferme()) return true;
    // errno is saved because unlink may change it.
    const int err = errno;
    ::unlink(cible.c_str());
    errno = err;
    return false;
  }

  FichierVoisin dst(cible, mode);
  return dst.get() >= 0 && copieContenu(src.get(), dst.get()) && ::fchmod(dst.get(), mode) == 0 &&
         copieTemps(dst.get(), st) && dst.publie(cible);
}

// The failure of a call named after Windows: the reason becomes the
// thread's last error, as there.
BOOL echec() {
  // The last error holds the errno number itself, not a Windows code.
  SetLastError(static_cast<DWORD>(errno));
  return FALSE;
}

}  // namespace

// --- public -----------------------------------------------------------------

bool correspondMotif(std::wstring_view nom, std::wstring_view motif) {
  // A pattern ending in ".*" also matches names without that ending: "readme" matches "readme.*",
  // and "*.*" matches names that have no dot.
  if (correspondSimple(nom, motif)) return true;
  return motif.size() >= 2 && motif.substr(motif.size() - 2) == L".*" &&
         correspondSimple(nom, motif.substr(0, motif.size() - 2));
}

std::vector<EntreeDossier> listeDossier(std::wstring_view dossier, std::wstring_view motif) {
  std::vector<EntreeDossier> entrees;
  // An empty folder means the current directory. A folder that cannot be opened gives an empty
  // list.
  const std::string natif = nativePathUtf8(dossier.empty() ? std::wstring_view(L".") : dossier);
  const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(natif.c_str()), &::closedir);
  if (!d) return entrees;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view brut = e->d_name;
    if (brut == "." || brut == "..") continue;
    std::wstring nom = nomSystemeVersWide(brut);
    if (!correspondMotif(nom, motif)) continue;
    struct stat st;
    bool lien = false;
    if (!statSuivi(::dirfd(d.get()), e->d_name, st, lien)) continue;  // gone meanwhile
    entrees.push_back(decritSuivi(std::move(nom), st, lien));
  }
  // Names are sorted without case first. Names that differ only in case are then ordered by exact
  // comparison, so their order stays fixed.
  std::sort(entrees.begin(), entrees.end(), [](const EntreeDossier& a, const EntreeDossier& b) {
    const int c = compareSansCasse(a.nom, b.nom);
    return c != 0 ? c < 0 : a.nom < b.nom;
  });
  return entrees;
}

std::vector<EntreeDossier> listeMotif(std::wstring_view cheminEtMotif) {
  // Splits at the last slash or backslash, and the folder keeps its separator. Example:
  // "logs\*.txt" lists "logs\" with the pattern "*.txt". A bare pattern lists the current
  // directory.
  const std::size_t sep = cheminEtMotif.find_last_of(L"/\\");
  if (sep == std::wstring_view::npos) return listeDossier(L"", cheminEtMotif);
  const std::wstring_view dossier = cheminEtMotif.substr(0, sep + 1);
  return listeDossier(dossier, cheminEtMotif.substr(sep + 1));
}

std::optional<EntreeDossier> infosEntree(std::wstring_view chemin) {
  std::wstring natif = nativePath(chemin);
  struct stat st;
  bool lien = false;
  if (natif.empty() || !statSuivi(AT_FDCWD, wideVersNomSysteme(natif).c_str(), st, lien))
    return std::nullopt;
  while (natif.size() > 1 && natif.back() == L'/') natif.pop_back();
  const std::size_t barre = natif.rfind(L'/');
  return decritSuivi(barre == std::wstring::npos || natif.size() == 1 ? natif : natif.substr(barre + 1),
                     st, lien);
}

DWORD GetFileAttributesW(std::wstring_view chemin) {
  const std::optional<EntreeDossier> e = infosEntree(chemin);
  if (e) return e->attributs;
  echec();
  return INVALID_FILE_ATTRIBUTES;
}

BOOL DeleteFileW(std::wstring_view chemin) {
  const std::string natif = nativePathUtf8(chemin);
  struct stat st;
  // lstat is used, so a link to a folder is unlinked as a link, while a real folder fails with
  // EISDIR.
  if (::lstat(natif.c_str(), &st) != 0) return echec();
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return echec();
  }
  return ::unlink(natif.c_str()) == 0 ? TRUE : echec();
}

BOOL MoveFileW(std::wstring_view source, std::wstring_view destination) {
  const std::string src = nativePathUtf8(source);
  const std::string dst = nativePathUtf8(destination);
  // RENAME_NOREPLACE makes the rename fail with EEXIST when the destination exists, with no gap
  // between the test and the move.
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without the no-replace rename.
    struct stat st;
    if (::lstat(dst.c_str(), &st) == 0) {
      errno = EEXIST;
      return echec();
    }
    if (::rename(src.c_str(), dst.c_str()) == 0) return TRUE;
  }
  // Only a failure across devices goes on to copy and delete.
  if (errno != EXDEV) return echec();

  struct stat st;
  if (::lstat(src.c_str(), &st) != 0) return echec();
  if (S_ISDIR(st.st_mode)) {
    errno = EXDEV;  // a folder does not move across devices
    return echec();
  }
  // The exclusive copy never overwrites a destination that appeared in the meantime.
  if (!copie(src, dst, true)) return echec();
  // If the source cannot be removed, the copy is deleted so the file is not left in two places,
  // and the unlink's errno is reported.
  if (::unlink(src.c_str()) != 0) {
    const int err = errno;
    ::unlink(dst.c_str());
    errno = err;
    return echec();
  }
  return TRUE;
}

BOOL CopyFileW(std::wstring_view source, std::wstring_view destination, BOOL failIfExists) {
  return copie(nativePathUtf8(source), nativePathUtf8(destination), failIfExists != FALSE) ? TRUE
                                                                                          : echec();
}

std::wstring GetTempPathW() {
  const char* tmpdir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR gives /tmp. The result always ends with a slash.
  std::wstring chemin = nativePath(tmpdir && *tmpdir ? nomSystemeVersWide(tmpdir) : L"/tmp");
  if (chemin.empty() || chemin.back() != L'/') chemin += L'/';
  return chemin;
}

std::wstring creeFichierTemporaire(std::wstring_view suffixe, std::wstring_view dossier) {
  // The suffix is appended to the file name, so it must hold no separator and no NUL. The view of
  // length 3 includes the NUL.
  if (suffixe.find_first_of(std::wstring_view(L"/\\\0", 3)) != std::wstring_view::npos)
    throw vcl::Exception(L"Suffixe de fichier temporaire invalide : " + std::wstring(suffixe));
  const std::wstring base = dossier.empty() ? GetTempPathW() : std::wstring(dossier);
  const std::string suffixeNatif = wideVersNomSysteme(suffixe);
  std::string modele = nativePathUtf8(joinPath(base, L"zylXXXXXX")) + suffixeNatif;
  // mkostemps replaces the six X before the suffix and creates the file exclusively. The suffix
  // length tells it where the X end. Example: ".log" gives a name like /tmp/zylAb12Cd.log.
  const int fd = ::mkostemps(modele.data(), static_cast<int>(suffixeNatif.size()), O_CLOEXEC);
  if (fd < 0) throw erreurSysteme(L"Impossible de créer un fichier temporaire dans", base, errno);
  // The empty file is left in place and its name is returned, so the name stays taken.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(modele.c_str());
    throw erreurSysteme(L"Impossible de créer le fichier temporaire", nomSystemeVersWide(modele), err);
  }
  return nomSystemeVersWide(modele);
}

void ecritAtomiquement(std::wstring_view chemin, std::string_view octets, unsigned modeNouveau) {
  const std::string cible = cibleEcriture(nativePathUtf8(chemin));
  struct stat st;
  const bool existe = ::stat(cible.c_str(), &st) == 0;
  // When replacing, the file is created as 0600 and is given the old file's owner and mode before
  // any data is written. A new file gets modeNouveau, narrowed by the umask.
  FichierVoisin tmp(cible, existe ? 0600 : static_cast<mode_t>(modeNouveau & 07777));
  bool ok = tmp.get() >= 0;
  if (ok && existe) {
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      // The owner is kept when the system allows it (as root); otherwise the
      // file passes to this user, as any rewrite would make it.
      [[maybe_unused]] const int garde = ::fchown(tmp.get(), st.st_uid, st.st_gid);
    }
    ok = ::fchmod(tmp.get(), st.st_mode & 07777) == 0;
  }
  // Any failure, including one in fchmod, throws with the current errno, and the destructor
  // removes the temporary file.
  ok = ok && ecritTout(tmp.get(), octets.data(), octets.size()) && tmp.publie(cible);
  if (!ok) throw erreurSysteme(L"Impossible d'écrire le fichier", chemin, errno);
}

VerrouFichier::VerrouFichier(std::wstring_view chemin, std::chrono::milliseconds attente) {
  const std::string cible = cibleEcriture(nativePathUtf8(chemin));
  // The lock file sits beside the target: "/data/.conf.ini.lock" for "/data/conf.ini". The code
  // here never removes it, so every locker of the same target opens the same file.
  const std::string verrou = dossierDe(cible) + "/." + nomDe(cible) + ".lock";
  // Read-only is enough for flock: a lock file made by another user of the
  // folder serves all the same.
  fd_ = ::open(verrou.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) throw erreurSysteme(L"Impossible de verrouiller le fichier", chemin, errno);
  // The deadline uses steady_clock, which changes to the system clock do not move. The loop polls
  // every 10 ms, and an attente of zero tries once.
  const auto limite = std::chrono::steady_clock::now() + attente;
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    // A signal interruption retries without waiting.
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= limite) {
      ::close(fd_);
      if (err != EWOULDBLOCK) throw erreurSysteme(L"Impossible de verrouiller le fichier", chemin, err);
      // The wait is rounded up to whole seconds, so 1500 ms reads as 2 s.
      throw vcl::Exception(L"Impossible de verrouiller le fichier " + std::wstring(chemin) +
                           L" : un autre programme l'écrit depuis plus de " +
                           std::to_wstring(std::chrono::ceil<std::chrono::seconds>(attente).count()) +
                           L" s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Closing the descriptor releases the lock.
VerrouFichier::~VerrouFichier() { ::close(fd_); }

}  // namespace zylwin
