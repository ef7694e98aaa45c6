/*
 * Gives SCustomColorListBox its stock look and registers SColorListBox for the design palette. The
 * stock look is a 121 x 97 size, colours for the border, the selection and the focus, font size 8,
 * and the SB colours with an SB speed of 100.
 */
#include "hurnet/colorlistbox.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SColorListBox::SColorListBox(TComponent* owner) : SCustomColorListBox(owner) {
  SetBounds(Left(), Top(), 121, 97);
  SetBorderColor(12164479);
  SetTopSelColor(16773862);
  SetBottomSelColor(16768959);
  SetBorderSelColor(12164479);
  SetBgColor(16777215);
  SetFontSelColor(0);
  SetFocusColor(11206655);
  SetFontColor(0);
  SetFontSize(8);
  SetSBSpeed(100);
  SetSBTopColor(16774378);
  SetSBBottomColor(16766378);
  SetSBArrowColor(0);
  SetSBBorderColor(12164479);
  SetSBSurvolColor(33023);
  SetSBClickColor(65535);
  SetSBPathColor(16314865);
}

SColorListBox::~SColorListBox() = default;

namespace Colorlistbox {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SColorListBox>(L"SColorListBox")}); }
}  // namespace Colorlistbox
