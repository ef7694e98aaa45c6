/*
 * Gives the spin button its default size, a 200 repeat interval, and hover, border and fade
 * colours at construction, then registers SSpinButton with the palette.
 */
#include "hurnet/spinbutton.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SSpinButton::SSpinButton(TComponent* owner) : SCustomSpinButton(owner) {
  SetBounds(Left(), Top(), 21, 21);
  SetTimerInterval(200);
  SetSurvolColor(33023);
  SetBorderColor(12164479);
  SetBottomColor(16775924);
  SetTopColor(16768959);
}

SSpinButton::~SSpinButton() = default;

namespace Spinbutton {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SSpinButton>(L"SSpinButton")}); }
}  // namespace Spinbutton
