/*
 * Sets the spin edit's default size, colours, selection colours, font, a step of 1.0, tab stop and
 * a 200 repeat interval at construction, and registers SSpinEdit with the palette.
 */
#include "hurnet/spinedit.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SSpinEdit::SSpinEdit(TComponent* owner) : SCustomSpinEdit(owner) {
  SetBounds(Left(), Top(), 70, 21);
  SetBorderColor(12164479);
  SetBgColor(16777215);
  SetFocusColor(14024703);
  SetSurvolColor(4235263);
  SetSelColor(8388608);
  SetSelTextColor(16777215);
  SetFontColor(0);
  SetStep(1.0);
  SetFontSize(8);
  SetTabStop(true);
  SetTimerInterval(200);
}

SSpinEdit::~SSpinEdit() = default;

namespace Spinedit {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SSpinEdit>(L"SSpinEdit")}); }
}  // namespace Spinedit
