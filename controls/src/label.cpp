/*
 * Sets the label's defaults: left alignment, transparent background, Tahoma 8, and buddy placement
 * on the left with 5 pixels of spacing. Then registers the class.
 */
#include "hurnet/label.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SLabel::SLabel(TComponent* owner) : SCustomLabel(owner) {
  SetAlignment(aLeft);
  SetTransparent(true);
  SetBgColor(16777215);
  SetBounds(Left(), Top(), 50, 12);
  SetFontName(L"tahoma");
  SetFontSize(8);
  SetBuddySpacing(5);
  SetBuddyPos(bpLeft);
  SetAlign(alNone);
}

SLabel::~SLabel() = default;

namespace Label {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SLabel>(L"SLabel")}); }
}  // namespace Label
