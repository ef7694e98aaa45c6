#include "hurnet/edging.h"

using namespace vcl;

SEdging::SEdging(TComponent* owner) : SCustomEdging(owner) {
  SetAlign(alLeft);
  SetColor(16766378);
  SetWidth(15);
}

SEdging::~SEdging() = default;
