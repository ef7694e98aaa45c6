// The process-wide count of open framework forms: the host refuses to
// switch databases while it is not 0. Only the base forms change it.
#pragma once

namespace zyl::ihm {

class VarGlobales {
 public:
  VarGlobales() = delete;

  static int NbFiches();
  // One more (or one fewer) open form; each change logs the new count at
  // DEBUG level ("1 fiche ouverte", "2 fiches ouvertes").
  static void CreeFiche();
  static void DetruitFiche();
};

}  // namespace zyl::ihm
