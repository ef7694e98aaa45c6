/*
 * Maps Windows-style paths and module names onto the native file system. nativePath turns each run
 * of '/' or '\\' into one '/', and leaves drive and UNC paths as they are; joinPath and
 * nomFichierLinux build on it. trouveFichier searches a folder the way a case-insensitive file
 * system would: it tries the exact name, then the lower-cased one, then scans the folder and
 * accepts a single case-insensitive match.
 */
#include "zylwin/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <utility>

#include "zylwin/text.h"

namespace zylwin {
namespace {

bool estSeparateur(wchar_t c) { return c == L'/' || c == L'\\'; }

bool estCheminWindows(std::wstring_view c) {
  const bool lecteur = c.size() >= 2 && c[1] == L':' &&
                       ((c[0] >= L'A' && c[0] <= L'Z') || (c[0] >= L'a' && c[0] <= L'z'));
  const bool unc = c.size() >= 2 && c[0] == L'\\' && c[1] == L'\\';
  return lecteur || unc;
}

// A regular file, or a link to one: what a name of data or settings may
// designate. A folder (or a link to nothing) at a candidate's name is not
// the file looked for.
bool estFichier(const std::wstring& chemin) {
  struct stat st;
  return ::stat(nativePathUtf8(chemin).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool finitParSansCasse(std::wstring_view texte, std::wstring_view fin) {
  return texte.size() >= fin.size() && egauxSansCasse(texte.substr(texte.size() - fin.size()), fin);
}

}  // namespace

std::wstring nativePath(std::wstring_view chemin) {
  if (estCheminWindows(chemin)) return std::wstring(chemin);
  std::wstring out;
  out.reserve(chemin.size());
  for (const wchar_t c : chemin) {
    if (estSeparateur(c)) {
      // For example, "a\\\\b//c" becomes "a/b/c", and a leading separator is kept, so "\\x"
      // becomes "/x".
      if (out.empty() || out.back() != L'/') out.push_back(L'/');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string nativePathUtf8(std::wstring_view chemin) {
  return wideVersNomSysteme(nativePath(chemin));
}

std::wstring joinPath(std::wstring_view dossier, std::wstring_view nom) {
  if (dossier.empty()) return nativePath(nom);
  std::wstring joint(dossier);
  joint += L'/';
  joint += nom;
  return nativePath(joint);
}

std::wstring nomFichierLinux(std::wstring_view nomWindows, SorteModule sorte) {
  std::size_t debut = 0;
  // The folder part ends just after the last separator; with none, debut stays 0 and the whole
  // string is the file name.
  for (std::size_t i = nomWindows.size(); i > 0; --i) {
    if (estSeparateur(nomWindows[i - 1])) {
      debut = i;
      break;
    }
  }
  std::wstring dossier = nativePath(nomWindows.substr(0, debut));
  const std::wstring_view nom = nomWindows.substr(debut);

  std::wstring nomLinux(nom);
  if (egauxSansCasse(nom, L"zyl3_metier.dll")) {
    nomLinux = L"libmellune.so";
  } else if (finitParSansCasse(nom, L".exe")) {
    // For example, "Outil.EXE" becomes "outil"; a library "Zyl.dll" becomes "libzyl.so", while any
    // other kind becomes "Zyl.so" with its case kept.
    nomLinux = minuscules(nom.substr(0, nom.size() - 4));
  } else if (finitParSansCasse(nom, L".dll")) {
    const std::wstring_view base = nom.substr(0, nom.size() - 4);
    nomLinux = sorte == SorteModule::Bibliotheque ? L"lib" + minuscules(base) + L".so"
                                               : std::wstring(base) + L".so";
  }
  return dossier + nomLinux;
}

bool estNomSimple(std::wstring_view nom) {
  // Rejects names that could reach outside the folder or cut the native string short, so the name
  // stays a single entry of the folder.
  if (nom.empty() || nom == L"." || nom == L"..") return false;
  for (const wchar_t c : nom)
    if (c == L'/' || c == L'\\' || c == L'\0') return false;
  return true;
}

std::optional<std::wstring> trouveFichier(std::wstring_view dossier, std::wstring_view nom) {
  if (!estNomSimple(nom)) return std::nullopt;
  if (std::wstring exact = joinPath(dossier, nom); estFichier(exact)) return exact;
  const std::wstring enMinuscules = minuscules(nom);
  if (std::wstring bas = joinPath(dossier, enMinuscules); estFichier(bas)) return bas;

  // An empty folder means the current one for the scan, while joinPath then gives the bare name.
  const std::string natif = nativePathUtf8(dossier.empty() ? std::wstring_view(L".") : dossier);
  const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(natif.c_str()), &::closedir);
  if (!d) return std::nullopt;
  std::optional<std::wstring> trouve;
  while (const dirent* e = ::readdir(d.get())) {
    const std::wstring candidat = nomSystemeVersWide(e->d_name);
    if (!egauxSansCasse(candidat, nom)) continue;
    std::wstring chemin = joinPath(dossier, candidat);
    if (!estFichier(chemin)) continue;
    // For example, looking for "A.Txt" when only "A.txt" and "a.TXT" exist finds both and returns
    // nothing.
    if (trouve) return std::nullopt;  // several: none is the one
    trouve = std::move(chemin);
  }
  return trouve;
}

}  // namespace zylwin
