/*
 * Gives SCustomComboBox its stock state and registers SComboBox for the design palette. The stock
 * state is a 150 x 21 size with a tab stop, autocompletion, text that changes with the arrow keys,
 * a length limit of 65535, a popup at least 200 wide, and the LB and SB colours with an SB speed
 * of 250.
 */
#include "hurnet/combobox.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SComboBox::SComboBox(TComponent* owner) : SCustomComboBox(owner) {
  SetLBBorderColor(12164479);
  SetFocusColor(14024703);
  SetSurvolColor(4235263);
  SetSelTextColor(16777215);
  SetSelColor(8388608);
  SetLBBgColor(16777215);
  SetMaxLength(65535);
  // The selection start is set before the bounds, while the text is still empty.
  SetSelStart(1);
  SetBounds(Left(), Top(), 150, 21);
  SetAutoComplete(true);
  SetChangeTextWithArrowKeys(true);
  SetSBBorderColor(12164479);
  SetTabStop(true);
  SetSBSurvolColor(9094655);
  SetSBTopColor(16775924);
  SetSBBottomColor(16768959);
  SetSBClickColor(8978431);
  SetSBArrowColor(0);
  SetSBPathColor(16314865);
  SetSBSpeed(250);
  SetLBTopSelColor(16773862);
  SetLBBottomSelColor(16768959);
  SetLBBorderSelColor(12164479);
  SetLBFontSelColor(0);
  SetFontColor(0);
  SetReadOnly(false);
  SetEnabled(true);
  SetVisible(true);
  SetMinPopupWidth(200);
  SetMajuscule(false);
}

SComboBox::~SComboBox() = default;

namespace Combobox {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SComboBox>(L"SComboBox")}); }
}  // namespace Combobox
