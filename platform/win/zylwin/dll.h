// Dynamic libraries: loading, exported symbols and module file names.
//
// A library is opened with every symbol bound at once and kept private to
// its handle (RTLD_NOW | RTLD_LOCAL). Exports are looked up by their exact
// symbol names, mangled ones included ("_Z8Createurv" for a global
// Createur()).
#pragma once

#include <string>

#include "zylwin/types.h"

namespace zylwin {

// Loads a library by path, given to the system through nativePath (a bare
// name is searched as the dynamic loader searches). Null on failure, with the last error set to
//   ERROR_MOD_NOT_FOUND (126)   the file, or a library it needs, is missing;
//   ERROR_PROC_NOT_FOUND (127)  a symbol it needs is missing;
//   ERROR_BAD_EXE_FORMAT (193)  the file is not a loadable library.
// A relative path is made absolute first, so the module's file name stays
// right after the current folder changes.
HMODULE LoadLibraryW(const wchar_t* chemin);
inline HMODULE LoadLibraryW(const std::wstring& chemin) { return LoadLibraryW(chemin.c_str()); }

// The loader's own text of the calling thread's last failed load or lookup
// (for a DEBUG line); empty when none failed.
std::string DerniereErreurDlopen();

// An exported symbol of a loaded library by its exact name; null, with the
// last error ERROR_PROC_NOT_FOUND, when it has none. A null module looks
// through the program and every library loaded globally.
FARPROC GetProcAddress(HMODULE module, const char* nom);

// Releases one load of the library; it is unloaded with its last release.
BOOL FreeLibrary(HMODULE module);

// The full path of a loaded module's file; null gives the program's own
// file. Empty, with the last error set, when it cannot be told.
std::wstring GetModuleFileNameW(HMODULE module);
// The Windows form: copies the path, cut to taille - 1 characters and
// terminated, and returns its length; a cut path sets the last error
// ERROR_INSUFFICIENT_BUFFER and returns taille. 0 on failure.
DWORD GetModuleFileNameW(HMODULE module, wchar_t* tampon, DWORD taille);

// The full path of the file of the loaded module that holds an address
// (a function or object of that module); empty when none does.
std::wstring CheminModuleContenant(const void* adresse);

// Owns one load of a library and releases it when destroyed.
class Bibliotheque {
 public:
  Bibliotheque() = default;
  // Loads the library; chargee() tells whether it worked, erreur() why not.
  explicit Bibliotheque(const std::wstring& chemin);
  ~Bibliotheque();
  Bibliotheque(Bibliotheque&& autre) noexcept;
  Bibliotheque& operator=(Bibliotheque&& autre) noexcept;
  Bibliotheque(const Bibliotheque&) = delete;
  Bibliotheque& operator=(const Bibliotheque&) = delete;

  bool chargee() const { return module_ != nullptr; }
  HMODULE module() const { return module_; }
  // The last error of the failed load (0 when loaded).
  DWORD erreur() const { return erreur_; }

  // An export by its exact symbol name, as a pointer of the caller's type
  // (Signature is a function type: bib.fonction<void*()>("_Z8Createurv")).
  FARPROC symbole(const char* nom) const;
  template <typename Signature>
  Signature* fonction(const char* nom) const {
    return reinterpret_cast<Signature*>(symbole(nom));
  }

  // Gives up ownership: the library stays loaded for good.
  HMODULE abandonne();
  // Unloads now (does nothing when not loaded).
  void libere();

 private:
  HMODULE module_ = nullptr;
  DWORD erreur_ = 0;
};

}  // namespace zylwin
