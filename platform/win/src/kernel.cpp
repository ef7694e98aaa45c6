/*
 * Emulates a few Windows kernel calls on POSIX: a per-thread last error, error texts, environment
 * access by wide names, and a tick count. The first GetEnv fills APPDATA, USERPROFILE, TEMP and
 * TMP once, from HOME or the password database, XDG_DATA_HOME and TMPDIR; SetEnv does not trigger
 * that filling. One mutex serialises the environment accesses made here, and
 * InitialiseEnvironnement takes it too.
 */
#include "zylwin/kernel.h"

#include "zylwin/monotone.h"
#include "zylwin/text.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace zylwin {

namespace {

// Each thread sees only the codes it set itself, starting from 0.
thread_local DWORD derniereErreur = 0;

// Serialises our own reads and writes of the process environment.
std::mutex verrouEnvironnement;
// Makes the first GetEnv fill the Windows-style variables exactly once, even when several threads
// call it together.
std::once_flag environnementInitialise;

// strerror_r comes in the GNU form (returns the text) or the XSI form
// (fills the buffer); both are handled.
[[maybe_unused]] const char* texteStrerror(const char* resultat, const char*) { return resultat; }
// XSI form: 0 means the text is in the buffer; any other result gives no text, and the caller then
// reports the code as unknown.
[[maybe_unused]] const char* texteStrerror(int resultat, const char* tampon) {
  return resultat == 0 ? tampon : nullptr;
}

struct TexteWindows {
  DWORD code;
  const wchar_t* texte;
};

// The texts of the Windows codes that errno does not have (126 and 127 would
// otherwise read as key-management errors).
constexpr TexteWindows textesWindows[] = {
    {ERROR_INSUFFICIENT_BUFFER, L"The data area passed to a system call is too small."},
    {ERROR_MOD_NOT_FOUND, L"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, L"The specified procedure could not be found."},
    {ERROR_BAD_EXE_FORMAT, L"The file is not a valid library or program."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, L"The specified resource type cannot be found in the image file."},
};

// Raw reads and writes; the caller holds verrouEnvironnement.
std::optional<std::string> litVariable(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (valeur == nullptr) return std::nullopt;
  return std::string(valeur);
}

bool variableVide(const char* nom) {
  const char* valeur = std::getenv(nom);
  return valeur == nullptr || *valeur == '\0';
}

std::string dossierPersonnel() {
  if (auto home = litVariable("HOME"); home && !home->empty()) return *home;
  // No HOME (a service started without one): the password database knows.
  long taille = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may answer -1 when it has no limit; 16384 bytes is then used.
  std::vector<char> tampon(taille > 0 ? static_cast<std::size_t>(taille) : 16384);
  passwd entree{};
  passwd* resultat = nullptr;
  if (::getpwuid_r(::getuid(), &entree, tampon.data(), tampon.size(), &resultat) == 0 &&
      resultat != nullptr && resultat->pw_dir != nullptr)
    return resultat->pw_dir;
  return {};
}

}  // namespace

DWORD GetLastError() { return derniereErreur; }

void SetLastError(DWORD code) { derniereErreur = code; }

std::wstring FormatMessageW(DWORD code) {
  for (const auto& t : textesWindows)
    if (t.code == code) return t.texte;
  // Codes above INT_MAX cannot go to strerror_r as an int: 0x80000000 gives "Unknown error
  // 2147483648".
  if (code > static_cast<DWORD>(INT_MAX)) return L"Unknown error " + std::to_wstring(code);
  char tampon[256] = {};
  const char* texte = texteStrerror(::strerror_r(static_cast<int>(code), tampon, sizeof tampon), tampon);
  if (texte == nullptr) return L"Unknown error " + std::to_wstring(code);
  return oemVersWide(texte);
}

std::optional<std::wstring> GetEnv(std::wstring_view nom) {
  std::call_once(environnementInitialise, InitialiseEnvironnement);
  const std::string nomNarrow = wideVersNomSysteme(nom);
  std::lock_guard verrou(verrouEnvironnement);
  auto valeur = litVariable(nomNarrow.c_str());
  if (!valeur) return std::nullopt;
  return oemVersWide(*valeur);
}

bool SetEnv(std::wstring_view nom, const std::optional<std::wstring>& valeur) {
  const std::string nomNarrow = wideVersNomSysteme(nom);
  // An empty name or one holding '=' is refused with EINVAL here, before the environment is
  // touched.
  if (nomNarrow.empty() || nomNarrow.find('=') != std::string::npos) {
    SetLastError(EINVAL);
    return false;
  }
  std::lock_guard verrou(verrouEnvironnement);
  const int r = valeur ? ::setenv(nomNarrow.c_str(), wideVersNomSysteme(*valeur).c_str(), 1)
                       : ::unsetenv(nomNarrow.c_str());
  if (r != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  return true;
}

void InitialiseEnvironnement() {
  std::lock_guard verrou(verrouEnvironnement);
  const std::string home = dossierPersonnel();
  // A variable already set to a non-empty value is kept; only a missing or empty one is filled.
  if (variableVide("APPDATA")) {
    // The XDG rule: a relative XDG_DATA_HOME is ignored.
    auto xdg = litVariable("XDG_DATA_HOME");
    // With XDG_DATA_HOME=data and HOME=/home/u, APPDATA becomes /home/u/.local/share; with no home
    // either, APPDATA stays unset.
    std::string donnees = xdg && !xdg->empty() && xdg->front() == '/'
                              ? *xdg
                              : (home.empty() ? std::string() : home + "/.local/share");
    if (!donnees.empty()) ::setenv("APPDATA", donnees.c_str(), 1);
  }
  if (variableVide("USERPROFILE") && !home.empty()) ::setenv("USERPROFILE", home.c_str(), 1);
  auto tmpdir = litVariable("TMPDIR");
  const std::string temporaire = tmpdir && !tmpdir->empty() ? *tmpdir : std::string("/tmp");
  if (variableVide("TEMP")) ::setenv("TEMP", temporaire.c_str(), 1);
  if (variableVide("TMP")) ::setenv("TMP", temporaire.c_str(), 1);
}

// Counts from the monotonic clock's own origin, which a test can freeze or advance through
// horloge.
DWORD GetTickCount() {
  return TickDe(std::chrono::duration_cast<std::chrono::milliseconds>(horloge::monotone().time_since_epoch()));
}

// Only the low 32 bits are kept: 4294967396 ms (2^32 + 100) gives 100, so ticks wrap about every
// 49.7 days.
DWORD TickDe(std::chrono::milliseconds depuisOrigine) {
  // Conversion to an unsigned 32-bit value is the reduction modulo 2^32.
  return static_cast<DWORD>(static_cast<std::uint64_t>(depuisOrigine.count()));
}



}  // namespace zylwin
