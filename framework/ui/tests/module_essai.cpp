// A module as the host loads one: a panel 289 high once rolled down.
#include "zyl/ihm/FenPanneau.h"

namespace {

class PanneauEssai : public TPanneau {
 public:
  PanneauEssai() : TPanneau(nullptr, L"essai", 289) {}
  int ordre() override { return 7; }
};

}  // namespace

TPanneau* Cree() { return new PanneauEssai(); }
