/*
 * Makes, counts and removes the hidden mark files of one claimed file. Each rank has a fixed name
 * from marqueDeTravail, so any run can test the ranks with lstat. pose writes the first free rank
 * durably and remembers it; retireLaMienne removes only that mark, and efface removes every rank.
 */
#include "Marques.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "Systeme.h"
#include "zyl/fileutils.h"
#include "zyl/importfichiers/Passe.h"
#include "zyl/textes.h"

namespace zyl::importfichiers {

namespace {

bool presente(std::wstring const& marque) {
  struct stat s{};
  return ::lstat(systeme::natif(marque).c_str(), &s) == 0;
}

// Makes the mark, then puts it and its folder's entry on the disk: 0, or
// the reason of the first failure.
int ecrit(std::wstring const& marque) {
  // Test builds: a file system without a free inode.
  if (systeme::panne("marque")) return ENOSPC;
  std::string const chemin = systeme::natif(marque);
  // O_NOFOLLOW makes open fail rather than write through a link standing at the mark's name.
  int const fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno;
  int erreur = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  // The folder's entry is synced too, so the mark survives a reboot.
  if (erreur == 0 && !systeme::synchroniseDossier(chemin.substr(0, chemin.rfind('/') + 1))) erreur = errno;
  // A mark not fully on the disk is removed, so laissees never counts it.
  if (erreur != 0) ::unlink(chemin.c_str());
  return erreur;
}

}  // namespace

Marques::Marques(std::wstring reclame) : reclame_(std::move(reclame)) {}

int Marques::laissees() const {
  int n = 0;
  for (int rang = 1; rang <= Retenues; ++rang) n += presente(marqueDeTravail(reclame_, rang)) ? 1 : 0;
  return n;
}

int Marques::pose() {
  for (int rang = 1; rang <= Retenues; ++rang) {
    std::wstring const marque = marqueDeTravail(reclame_, rang);
    // Ranks fill in order: with rank 1 present and rank 2 absent, this run makes rank 2; with both
    // present it returns 0 and makes none.
    if (presente(marque)) continue;
    if (int const erreur = ecrit(marque); erreur != 0) return erreur;
    mienne_ = marque;
    return 0;
  }
  return 0;
}

void Marques::retireLaMienne() {
  if (!mienne_.empty()) ::unlink(systeme::natif(mienne_).c_str());
  mienne_.clear();
}

void Marques::efface() const {
  for (int rang = 1; rang <= Retenues; ++rang) ::unlink(systeme::natif(marqueDeTravail(reclame_, rang)).c_str());
}

std::wstring marqueDeTravail(std::wstring const& reclame, int rang) {
  std::size_t const barre = reclame.rfind(L'/');
  std::wstring const dossier = barre == std::wstring::npos ? L"" : reclame.substr(0, barre + 1);
  // The hash is of the file name alone, not its folder: "/w/EnCours/a.csv" at rank 2 gives
  // "/w/EnCours/.", 16 hex digits, then ".2.marque".
  return dossier + L"." + toUtf16(systeme::sha256(toUtf8(FileUtils::Nom(reclame))).substr(0, 16)) + L"." +
         std::to_wstring(rang) + L".marque";
}

}  // namespace zyl::importfichiers
