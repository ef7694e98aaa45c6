/*
 * Gives SCustomButton its stock look (colours, bold caption, 75 x 21, tab stop) and registers the
 * resulting SButton for the design palette.
 */
#include "hurnet/button.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SButton::SButton(TComponent* owner) : SCustomButton(owner) {
  SetBorderColor(12164479);
  SetBottomColor(16768959);
  SetClickColor(8978431);
  SetFocusColor(12164479);
  SetFontColor(6179123);
  SetTopColor(16775924);
  SetSurvolColor(9094655);
  SetFontStyles({fsBold});
  // Only the size changes here; the position the form chose stays.
  SetBounds(Left(), Top(), 75, 21);
  // The parent's font would otherwise replace the bold caption font set just above.
  SetParentFont(false);
  SetTabStop(true);
}

SButton::~SButton() = default;

namespace Button {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SButton>(L"SButton")}); }
}  // namespace Button
