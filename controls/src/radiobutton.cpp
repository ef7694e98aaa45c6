/*
 * Sets the radio button's cross and cross-border colours and leaves it out of the tab order, then
 * registers SRadioButton with the palette.
 */
#include "hurnet/radiobutton.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SRadioButton::SRadioButton(TComponent* owner) : SCustomRadioButton(owner) {
  SetCrossBorderColor(12164479);
  SetCrossColor(32768);
  SetTabStop(false);
}

SRadioButton::~SRadioButton() = default;

namespace Radiobutton {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SRadioButton>(L"SRadioButton")}); }
}  // namespace Radiobutton
