/*
 * Docks the edging to the left at 15 pixels wide with a fixed color, and registers it on the
 * palette.
 */
#include "hurnet/edging.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SEdging::SEdging(TComponent* owner) : SCustomEdging(owner) {
  SetAlign(alLeft);
  SetColor(16766378);
  SetWidth(15);
}

SEdging::~SEdging() = default;

namespace Edging {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SEdging>(L"SEdging")}); }
}  // namespace Edging
