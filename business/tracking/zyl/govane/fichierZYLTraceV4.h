// Reader of the "ZYLTrace" 4.0 tracking files: parcel events (zyl::govane::trace); the parcel number is the key "numero".
// The rules shared by the XML tracking files are in lecturexml.h.
#pragma once

#include <string>

#include "zyl/govane/lecturexml.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl {

class fichierZYLTraceV4 {
 public:
  // Bound to the path; nothing is opened.
  explicit fichierZYLTraceV4(std::wstring const& chemin);

  // Whether the file is a readable regular file whose section "format"
  // holds exactly "nom" ZYLTrace and "version" 4.0. Never throws and never
  // creates a file.
  static bool EstUnFichierZYLTraceV4(std::wstring const& chemin);

  // The events of the file in file order, as new objects on the default
  // connection; whatever its format section says. A path that is not a
  // readable regular file gives none.
  metier::ListeObjets traces() const;

 private:
  std::wstring chemin_;
};

}  // namespace zyl
