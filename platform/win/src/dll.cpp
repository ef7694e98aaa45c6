/*
 * Maps the Windows module calls onto the dynamic loader. LoadLibraryW checks a path and opens the
 * library with dlopen, GetProcAddress looks up symbols with dlsym, and FreeLibrary closes the
 * handle. GetModuleFileNameW and CheminModuleContenant name a module from the loader's link map.
 * Each failure sets the thread's last error to a Windows code and keeps the loader's text in a
 * per-thread string that DerniereErreurDlopen returns. Bibliotheque owns one handle, can be moved,
 * and closes the handle in its destructor unless abandonne has handed it off.
 */
#include "zylwin/dll.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "zylwin/kernel.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zylwin {

namespace {

// Kept per thread, like the last error. The text of a thread's last failure stays until that same
// thread fails again, because success does not clear it.
thread_local std::string texteDlerror;

// dlerror returns null when no error is pending, and the given default text is kept instead.
void retiensDlerror(const char* defaut) {
  const char* texte = ::dlerror();
  texteDlerror = texte != nullptr ? texte : defaut;
}

// The Windows code closest to a failed dlopen, told from the loader's text.
DWORD codeEchecChargement(const std::string& texte) {
  // Example: "libx.so: cannot open shared object file: No such file or directory" gives
  // ERROR_MOD_NOT_FOUND. Any text that matches neither phrase counts as a bad format.
  if (texte.find("No such file or directory") != std::string::npos) return ERROR_MOD_NOT_FOUND;
  if (texte.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

// A relative path made absolute without resolving links.
std::string cheminAbsolu(const std::string& chemin) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(chemin, ec);
  if (ec) return chemin;
  // A path holding ".." is left as it is, because dropping ".." lexically is wrong when the
  // element before it is a link. Without "..", "a/./b" still becomes "a/b".
  bool remonte = false;
  for (const auto& element : p) remonte = remonte || element == "..";
  return (remonte ? p : p.lexically_normal()).string();
}

std::wstring programme() {
  std::error_code ec;
  // /proc/self/exe links to the running program's file. On failure, the error number becomes the
  // last error and the name is empty.
  auto chemin = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    SetLastError(static_cast<DWORD>(ec.value()));
    return {};
  }
  return nomSystemeVersWide(chemin.string());
}

std::wstring nomDeCarte(const link_map* carte) {
  // The program itself has an empty name in the loader's list.
  if (carte->l_name == nullptr || carte->l_name[0] == '\0') return programme();
  return nomSystemeVersWide(carte->l_name);
}

}  // namespace

HMODULE LoadLibraryW(const wchar_t* chemin) {
  // dlopen of an empty name would hand back the program itself.
  if (chemin == nullptr || *chemin == L'\0') {
    texteDlerror = "empty library name";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string nom = nativePathUtf8(chemin);
  // A name without a slash goes to dlopen's library search. A name with a slash is a path: it is
  // made absolute and checked with stat first, so a missing file reports the system's reason
  // rather than the loader's.
  if (nom.find('/') != std::string::npos) {
    if (nom.front() != '/') nom = cheminAbsolu(nom);
    struct stat infos {};
    if (::stat(nom.c_str(), &infos) != 0) {
      texteDlerror = nom + ": " + std::strerror(errno);
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  }
  // RTLD_NOW resolves every symbol at load, so an undefined symbol fails here instead of at a
  // later call. RTLD_LOCAL keeps the library's symbols out of lookups made for libraries loaded
  // later.
  void* module = ::dlopen(nom.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    retiensDlerror("dlopen failed");
    SetLastError(codeEchecChargement(texteDlerror));
  }
  return module;
}

std::string DerniereErreurDlopen() { return texteDlerror; }

FARPROC GetProcAddress(HMODULE module, const char* nom) {
  if (nom == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  ::dlerror();
  // A null module searches the global scope: the program and the libraries it loaded globally.
  void* adresse = ::dlsym(module != nullptr ? module : RTLD_DEFAULT, nom);
  if (adresse == nullptr) {
    retiensDlerror("symbol not found");
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(adresse);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(EINVAL);
    return FALSE;
  }
  if (::dlclose(module) != 0) {
    retiensDlerror("dlclose failed");
    SetLastError(EINVAL);
    return FALSE;
  }
  return TRUE;
}

std::wstring GetModuleFileNameW(HMODULE module) {
  if (module == nullptr) return programme();
  link_map* carte = nullptr;
  if (::dlinfo(module, RTLD_DI_LINKMAP, &carte) != 0 || carte == nullptr) {
    retiensDlerror("dlinfo failed");
    SetLastError(ERROR_MOD_NOT_FOUND);
    return {};
  }
  // The program's own entry has an empty name, which nomDeCarte turns into the /proc/self/exe
  // path.
  return nomDeCarte(carte);
}

DWORD GetModuleFileNameW(HMODULE module, wchar_t* tampon, DWORD taille) {
  const std::wstring chemin = GetModuleFileNameW(module);
  // An unknown module returns 0 with the last error from the lookup. A known name with no buffer
  // returns 0 with ERROR_INSUFFICIENT_BUFFER.
  if (chemin.empty() || tampon == nullptr || taille == 0) {
    if (!chemin.empty()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Example: a 20-character path in a 10-slot buffer copies 9 characters and the terminator, then
  // returns 10, the buffer size.
  if (chemin.size() >= taille) {
    chemin.copy(tampon, taille - 1);
    tampon[taille - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return taille;
  }
  chemin.copy(tampon, chemin.size());
  tampon[chemin.size()] = L'\0';
  // On success the length excludes the terminator.
  return static_cast<DWORD>(chemin.size());
}

std::wstring CheminModuleContenant(const void* adresse) {
  Dl_info infos{};
  link_map* carte = nullptr;
  // With RTLD_DL_LINKMAP, dladdr1 also returns the link map of the object that contains the
  // address, so any code or data address can name its module.
  if (::dladdr1(adresse, &infos, reinterpret_cast<void**>(&carte), RTLD_DL_LINKMAP) == 0 ||
      carte == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return {};
  }
  return nomDeCarte(carte);
}

Bibliotheque::Bibliotheque(const std::wstring& chemin) : module_(LoadLibraryW(chemin)) {
  // The code is saved at once, because later calls may overwrite the thread's last error.
  if (module_ == nullptr) erreur_ = GetLastError();
}

Bibliotheque::~Bibliotheque() { libere(); }

Bibliotheque::Bibliotheque(Bibliotheque&& autre) noexcept
    : module_(std::exchange(autre.module_, nullptr)), erreur_(autre.erreur_) {}

Bibliotheque& Bibliotheque::operator=(Bibliotheque&& autre) noexcept {
  if (this != &autre) {
    // The held handle is closed before another is taken, so it is not leaked. The self check keeps
    // a self-move from closing the handle it would keep.
    libere();
    module_ = std::exchange(autre.module_, nullptr);
    erreur_ = autre.erreur_;
  }
  return *this;
}

FARPROC Bibliotheque::symbole(const char* nom) const {
  if (module_ == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return GetProcAddress(module_, nom);
}

// The caller takes over the handle, and this object's destructor no longer closes it.
HMODULE Bibliotheque::abandonne() { return std::exchange(module_, nullptr); }

void Bibliotheque::libere() {
  if (module_ != nullptr) FreeLibrary(std::exchange(module_, nullptr));
}

}  // namespace zylwin
