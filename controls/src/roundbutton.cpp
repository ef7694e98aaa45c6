/*
 * Gives the round button its top and bottom fade colours and a tab stop at construction, and
 * registers SRoundButton with the palette.
 */
#include "hurnet/roundbutton.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SRoundButton::SRoundButton(TComponent* owner) : SCustomRoundButton(owner) {
  SetTopColor(16777215);
  SetBottomColor(12632256);
  SetTabStop(true);
}

SRoundButton::~SRoundButton() = default;

namespace Roundbutton {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SRoundButton>(L"SRoundButton")}); }
}  // namespace Roundbutton
