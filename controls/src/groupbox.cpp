/*
 * Sets the group box's default colors and size, turns enroulable off, leaves it unaligned without
 * margins, and registers the class on the palette.
 */
#include "hurnet/groupbox.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SGroupBox::SGroupBox(TComponent* owner) : SCustomGroupBox(owner) {
  SetBorderColor(12571089);
  SetBounds(Left(), Top(), 150, 250);
  SetEnroulable(false);
  SetAlign(alNone);
  SetClickColor(65535);
  SetFontColor(8404992);
  SetFocusColor(255);
  SetSurvolColor(65535);
  SetAlignWithMargins(false);
}

SGroupBox::~SGroupBox() = default;

namespace Groupbox {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SGroupBox>(L"SGroupBox")}); }
}  // namespace Groupbox
