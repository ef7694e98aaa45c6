// Printing what the module's entry forms store, with the report files named
// by section "etats" of "chargeur.xml" (zyl::chemins::etat finds them in
// the reports folder), on the report's own printer, else the suite's
// default one.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "zyl/metier/ChargeListe.h"

namespace zyl::etats {
class EtatVCL;
}

namespace zyl::chargeur {

// Prints the report of that file over the objects, in their order. Throws
// what the report engine throws (a missing or unreadable file, an unknown
// printer, a failed job).
void imprime(std::wstring const& fichier, metier::ListeObjets const& objets);

// The labels of the parcels (as numbered by the parcel lists: "position",
// "nbcolis"), with the report etats/etiquette; a name that would leave the
// reports folder is refused before anything prints.
void imprimeEtiquettes(metier::ListeObjets const& conteneurs);

// The label report etats/etiquette, looked up and loaded when made. A form
// that stamps parcels before printing their labels makes it first and
// stamps only when it was found: a report that cannot be found (a name
// that would leave the reports folder, a missing or unreadable file)
// stamps nothing.
class ModeleEtiquettes {
 public:
  // Never throws: a failed lookup is kept for imprime.
  ModeleEtiquettes();
  ~ModeleEtiquettes();
  ModeleEtiquettes(ModeleEtiquettes const&) = delete;
  ModeleEtiquettes& operator=(ModeleEtiquettes const&) = delete;

  bool trouve() const { return etat_ != nullptr; }
  // Prints the labels of the parcels. A report not found throws the
  // lookup's error, printing nothing.
  void imprime(metier::ListeObjets const& conteneurs) const;

 private:
  std::unique_ptr<etats::EtatVCL> etat_;
  std::exception_ptr echec_;
};

}  // namespace zyl::chargeur
