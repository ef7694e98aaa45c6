/*
 * Gives SCustomCheckBox its cross colours and a 100 x 21 size, and registers SCheckBox for the
 * design palette.
 */
#include "hurnet/checkbox.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SCheckBox::SCheckBox(TComponent* owner) : SCustomCheckBox(owner) {
  SetCrossBorderColor(12164479);
  SetCrossColor(32768);
  SetBounds(Left(), Top(), 100, 21);
}

SCheckBox::~SCheckBox() = default;

namespace Checkbox {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SCheckBox>(L"SCheckBox")}); }
}  // namespace Checkbox
