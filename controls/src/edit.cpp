/*
 * Sets the edit's default size, border, focus, hover and selection colors, a 65535-character limit
 * and a tab stop, then registers the class.
 */
#include "hurnet/edit.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SEdit::SEdit(TComponent* owner) : SCustomEdit(owner) {
  SetBounds(Left(), Top(), 121, 21);
  SetBorderColor(12164479);
  SetBgColor(16777215);
  SetFocusColor(14024703);
  SetSurvolColor(4235263);
  SetFontColor(0);
  SetMaxLength(65535);
  SetSelColor(8388608);
  SetSelTextColor(16777215);
  SetTabStop(true);
}

SEdit::~SEdit() = default;

namespace Edit {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SEdit>(L"SEdit")}); }
}  // namespace Edit
