/*
 * Gives SCustomClickableLabel its stock state (a transparent, 75 x 19 label without autosize,
 * reached by tab) and registers it.
 */
#include "hurnet/clickablelabel.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SClickableLabel::SClickableLabel(TComponent* owner) : SCustomClickableLabel(owner) {
  SetFontColor(0);
  SetBounds(Left(), Top(), 75, 19);
  SetAutoSize(false);
  SetFocusColor(255);
  SetEnabled(true);
  SetTabStop(true);
  SetVisible(true);
  SetMargin(0);
  // The field is set straight after SetMargin(0), without going through the setter.
  margin_ = 2;
  SetTransparent(true);
}

SClickableLabel::~SClickableLabel() = default;

// Left empty, so the label's bounds are never refitted to its text.
void SClickableLabel::AutoBound() {}

namespace Clickablelabel {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SClickableLabel>(L"SClickableLabel")}); }
}  // namespace Clickablelabel
