// What the tests of the note entry form share: the form built and shown,
// then closed through Annuler, as a user opens and leaves it.
#pragma once

#include "hurnet/button.h"
#include "vcl/testing/Evenements.h"
#include "zyl/chargeur/FenSaisieLV.h"

namespace zyl::test {

inline TFSaisieLV* ouvreSaisieLV() {
  auto* f = new TFSaisieLV();
  f->Show();
  vcl::test::Traite();
  return f;
}

inline void fermeSaisieLV(TFSaisieLV* f) {
  f->AnnulerClick(f->Annuler);
  vcl::test::Traite();
}

}  // namespace zyl::test
