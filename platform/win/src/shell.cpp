/*
 * Opens a document or an address with an external opener program, and maps the "open" verb of
 * ShellExecuteW onto the same path. ouvre takes the opener from ZYL_OPENER or falls back to
 * xdg-open. It passes addresses unchanged and file names through nativePath, then launches the
 * opener detached with the target as its one argument.
 */
#include "zylwin/shell.h"

#include <cerrno>
#include <string_view>

#include "zylwin/kernel.h"
#include "zylwin/paths.h"
#include "zylwin/process.h"

namespace zylwin {

namespace {

// Success is reported as a value above SE_ERR_MAX, and this is the smallest such value.
constexpr std::intptr_t ouvert = SE_ERR_MAX + 1;

// "https://…", "mailto:…": a scheme of two characters or more (one would be
// a drive letter) before ':'.
bool estAdresse(std::wstring_view cible) {
  auto lettre = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
  const auto deuxPoints = cible.find(L':');
  if (deuxPoints == std::wstring_view::npos || deuxPoints < 2 || !lettre(cible[0])) return false;
  for (wchar_t c : cible.substr(1, deuxPoints - 1))
    if (!lettre(c) && !(c >= L'0' && c <= L'9') && c != L'+' && c != L'-' && c != L'.') return false;
  return true;
}

bool estOuvrir(std::wstring_view verbe) {
  constexpr std::wstring_view ouvrir = L"open";
  if (verbe.size() != ouvrir.size()) return false;
  for (std::size_t i = 0; i < verbe.size(); ++i) {
    const wchar_t c = verbe[i] >= L'A' && verbe[i] <= L'Z' ? verbe[i] - L'A' + L'a' : verbe[i];
    if (c != ouvrir[i]) return false;
  }
  return true;
}

bool ouvre(const std::wstring& cible, const std::wstring& dossier) {
  if (cible.empty()) {
    SetLastError(EINVAL);
    return false;
  }
  const auto choisi = GetEnv(L"ZYL_OPENER");
  const std::wstring ouvreur = choisi && !choisi->empty() ? nativePath(*choisi) : L"xdg-open";
  // An address goes as it is; a path through nativePath like any file name.
  const std::wstring argument = estAdresse(cible) ? cible : nativePath(cible);
  return LanceDetache({ouvreur, argument}, dossier.empty() ? dossier : nativePath(dossier));
}

}  // namespace

bool OuvreDocument(const std::wstring& cible) { return ouvre(cible, {}); }

std::intptr_t ShellExecuteW(void*, const wchar_t* operation, const wchar_t* fichier, const wchar_t*,
                            const wchar_t* dossier, int) {
  // A null or empty verb counts as "open"; any other verb fails with SE_ERR_NOASSOC. Parameters
  // and the show mode are ignored.
  if (operation != nullptr && *operation != L'\0' && !estOuvrir(operation)) {
    SetLastError(EINVAL);
    return SE_ERR_NOASSOC;
  }
  if (ouvre(fichier != nullptr ? fichier : L"", dossier != nullptr ? dossier : L"")) return ouvert;
  // On failure this returns 2 when the last error is ENOENT, and 0 otherwise.
  return GetLastError() == ENOENT ? 2 : 0;
}

}  // namespace zylwin
