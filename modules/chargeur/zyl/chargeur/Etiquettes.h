// Printing what the module's entry forms store, with the report files named
// by section "etats" of "chargeur.xml" (zyl::chemins::etat finds them in
// the reports folder), on the report's own printer, else the suite's
// default one.
#pragma once

#include <string>

#include "zyl/metier/ChargeListe.h"

namespace zyl::chargeur {

// Prints the report of that file over the objects, in their order. Throws
// what the report engine throws (a missing or unreadable file, an unknown
// printer, a failed job).
void imprime(std::wstring const& fichier, metier::ListeObjets const& objets);

// The labels of the parcels (as numbered by the parcel lists: "position",
// "nbcolis"), with the report etats/etiquette; a name that would leave the
// reports folder is refused before anything prints.
void imprimeEtiquettes(metier::ListeObjets const& conteneurs);

}  // namespace zyl::chargeur
