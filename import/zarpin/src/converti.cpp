#include "zarpin/converti.h"

#include <optional>
#include <string>

#include "traducteur.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace {

// A plug-in: a regular file (or a link to one) whose name ends with ".so"
// exactly, case included.
bool estFiltre(zylwin::EntreeDossier const& entree) {
  static std::wstring const extension = L".so";
  return !entree.estDossier() && entree.nom.size() > extension.size() &&
         entree.nom.compare(entree.nom.size() - extension.size(), extension.size(), extension) == 0;
}

// One attempt: true when this plug-in converted the file. Whatever fails
// in it (loading, the missing export, the plug-in itself) means no.
bool essaie(std::wstring const& chemin, wchar_t const* source, wchar_t const* destination, wchar_t const* dossier,
            zarpin_trace trace) noexcept {
  try {
    zarpin::traducteur const filtre(chemin);
    if (!filtre.converti(source, destination, dossier, trace)) return false;
    if (trace != nullptr) {
      std::string const texte = "Conversion réussie de " + zylwin::wideVersNomSysteme(source) + " en utilisant " +
                                zylwin::wideVersNomSysteme(chemin);
      trace(1, texte.c_str());
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

extern "C" int converti(wchar_t const* source, wchar_t const* destination, wchar_t const* dossierFiltres,
                        wchar_t const* dossierTransmis, zarpin_trace trace) {
  try {
    if (source == nullptr || destination == nullptr || dossierFiltres == nullptr) return 1;
    std::wstring const dossier(dossierFiltres);
    if (dossier.empty()) return 1;
    // A folder that cannot be read lists nothing.
    for (zylwin::EntreeDossier const& entree : zylwin::listeDossier(dossier, L"*")) {
      if (!estFiltre(entree)) continue;
      if (essaie(zylwin::joinPath(dossier, entree.nom), source, destination, dossierTransmis, trace)) return 0;
    }
  } catch (...) {
  }
  return 1;
}
