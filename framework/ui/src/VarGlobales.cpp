/*
 * Counts the framework's open forms, and each creation or destruction logs the new count at debug
 * level.
 */
#include "zyl/ihm/VarGlobales.h"

#include <string>

#include "zyl/log.h"

namespace zyl::ihm {

namespace {

int nbFiches = 0;

void journalise() {
  // Plural only above one: 1 gives "1 fiche ouverte", 2 gives "2 fiches ouvertes", and 0 gives "0
  // fiche ouverte".
  const std::wstring pluriel = nbFiches > 1 ? L"s" : L"";
  log::debug(std::to_wstring(nbFiches) + L" fiche" + pluriel + L" ouverte" + pluriel);
}

}  // namespace

int VarGlobales::NbFiches() { return nbFiches; }

void VarGlobales::CreeFiche() {
  ++nbFiches;
  journalise();
}

void VarGlobales::DetruitFiche() {
  --nbFiches;
  journalise();
}

}  // namespace zyl::ihm
