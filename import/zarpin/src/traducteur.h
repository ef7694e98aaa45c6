// One conversion plug-in, loaded for one attempt and unloaded with the
// object.
#pragma once

#include <string>

#include "zarpin/converti.h"
#include "zylwin/dll.h"

namespace zarpin {

class traducteur {
 public:
  // Loads the library and finds its own "converti" (not one of a library it
  // depends on). Throws std::runtime_error with "La librairie <path> n'a pas
  // pu être chargée" or "La fonction converti n'a pas été trouvée dans
  // <path>" (UTF-8), the library then unloaded.
  explicit traducteur(std::wstring chemin);

  // Calls the plug-in; true when it converted the file (returned 0).
  bool converti(wchar_t const* source, wchar_t const* destination, wchar_t const* dossier,
                zarpin_trace trace) const;
  // The plug-in's file version, "a.b.c.d", or the text of the step that
  // failed: "GetFileVersionInfoSize a échoué.", "GetFileVersionInfo a
  // échoué.", "VerQueryValue a échoué.", "traducteur::version a échoué.".
  std::string version() const;

  std::wstring const& chemin() const { return chemin_; }

 private:
  zylwin::Bibliotheque bibliotheque_;
  zarpin_filtre fonction_ = nullptr;
  std::wstring chemin_;
};

}  // namespace zarpin
