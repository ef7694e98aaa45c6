#include "hurnet/lightclickablelabel.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

// Sets the clickable label's transparent color, margin, size and font, and shows a hand cursor
// over it.
SLightClickableLabel::SLightClickableLabel(TComponent* owner) : SCustomLightClickableLabel(owner) {
  SetTransparentColor(16711935);
  // AutoSize is turned off before the 105 by 17 bounds are set.
  SetAutoSize(false);
  SetMargin(2);
  SetEnabled(true);
  SetBounds(Left(), Top(), 105, 17);
  SetFontColor(0);
  SetFontSize(8);
  SetCursor(crHandPoint);
}

SLightClickableLabel::~SLightClickableLabel() = default;

namespace Lightclickablelabel {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SLightClickableLabel>(L"SLightClickableLabel")}); }
}  // namespace Lightclickablelabel
