/*
 * Splits path texts at their last slash or backslash, probes files and folders on disk, and
 * expands %NAME% environment references. The probes open with O_NONBLOCK so special files do not
 * block, and they close what they open before returning. EstCheminAbsolu expands variables first,
 * so it can throw the same exceptions as EtendVariables.
 */
#include "zyl/fileutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "zyl/except.h"
#include "zylwin/except.h"
#include "zylwin/files.h"
#include "zylwin/kernel.h"
#include "zylwin/paths.h"

namespace zyl {

namespace {

std::size_t dernierSeparateur(std::wstring const& chemin) { return chemin.find_last_of(L"\\/"); }

}  // namespace

std::wstring FileUtils::Nom(std::wstring const& chemin) {
  auto const p = dernierSeparateur(chemin);
  return p == std::wstring::npos ? chemin : chemin.substr(p + 1);
}

std::wstring FileUtils::NomSansExtension(std::wstring const& chemin) {
  std::wstring nom = Nom(chemin);
  auto const point = nom.rfind(L'.');
  if (point != std::wstring::npos) nom.erase(point);
  return nom;
}

std::wstring FileUtils::Extension(std::wstring const& chemin) {
  std::wstring const nom = Nom(chemin);
  auto const point = nom.rfind(L'.');
  // Only the name part is searched, so a dot in a folder gives no extension; without a dot the
  // result is empty.
  return point == std::wstring::npos ? std::wstring() : nom.substr(point + 1);
}

std::wstring FileUtils::Chemin(std::wstring const& chemin) {
  auto const p = dernierSeparateur(chemin);
  // A bare name has no folder part and gives an empty text.
  return p == std::wstring::npos ? std::wstring() : chemin.substr(0, p);
}

bool FileUtils::TesteAccesFichier(std::wstring const& chemin) {
  // Without blocking: opening a FIFO for reading would wait for a writer.
  int const fd = ::open(zylwin::nativePathUtf8(chemin).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat infos {};
  // Anything that opens and is not a directory passes, FIFOs and devices included;
  // EstFichierLisible accepts regular files only.
  bool const lisible = ::fstat(fd, &infos) == 0 && !S_ISDIR(infos.st_mode);
  ::close(fd);
  return lisible;
}

bool FileUtils::EstFichierLisible(std::wstring const& chemin) {
  int const fd = ::open(zylwin::nativePathUtf8(chemin).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat infos {};
  bool const regulier = ::fstat(fd, &infos) == 0 && S_ISREG(infos.st_mode);
  ::close(fd);
  return regulier;
}

std::wstring FileUtils::RaisonIllisible(std::wstring const& chemin) {
  std::string const natif = zylwin::nativePathUtf8(chemin);
  struct stat infos {};
  // An empty text means either no regular file at that path or one that opens. Only a regular file
  // that fails to open gives a reason, the text texteErreur makes of errno.
  if (::stat(natif.c_str(), &infos) != 0 || !S_ISREG(infos.st_mode)) return {};
  int const fd = ::open(natif.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return zylwin::texteErreur(errno);
  ::close(fd);
  return {};
}

bool FileUtils::TesteAccesDossier(std::wstring const& chemin) {
  // True for any entry whose attributes can be read, a file as well as a folder.
  return zylwin::GetFileAttributesW(chemin) != zylwin::INVALID_FILE_ATTRIBUTES;
}

bool FileUtils::PossedeVariables(std::wstring const& texte) { return texte.find(L'%') != std::wstring::npos; }

std::wstring FileUtils::EtendVariables(std::wstring const& texte) {
  std::wstring resultat;
  std::size_t lecture = 0;
  for (;;) {
    auto const ouvrant = texte.find(L'%', lecture);
    if (ouvrant == std::wstring::npos) {
      resultat.append(texte, lecture, std::wstring::npos);
      return resultat;
    }
    auto const fermant = texte.find(L'%', ouvrant + 1);
    if (fermant == std::wstring::npos)
      throw except::ZYLException(L"Chemin mal formé",
                                 L"Les délimitateurs de variables d'environnement doivent être en nombre pair", L"");
    resultat.append(texte, lecture, ouvrant - lecture);
    std::wstring const nom = texte.substr(ouvrant + 1, fermant - ouvrant - 1);
    // An empty name, as in %%, is treated as a missing variable. A value is copied as is and never
    // scanned for further references: %A%/x with A set to y gives y/x.
    auto valeur = nom.empty() ? std::nullopt : zylwin::GetEnv(nom);
    if (!valeur) throw except::ZYLException(L"Chemin incorrect", L"La variable d'environnement n'existe pas", L"");
    resultat += *valeur;
    lecture = fermant + 1;
  }
}

bool FileUtils::EstCheminAbsolu(std::wstring const& chemin) {
  std::wstring const etendu = PossedeVariables(chemin) ? EtendVariables(chemin) : chemin;
  // Absolute means a leading slash, a drive colon-backslash anywhere, or a double backslash
  // anywhere.
  return (!etendu.empty() && etendu.front() == L'/') || etendu.find(L":\\") != std::wstring::npos ||
         etendu.find(L"\\\\") != std::wstring::npos;
}

}  // namespace zyl
