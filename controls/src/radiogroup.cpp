/*
 * Sets the radio group's border and font colours, its starting item index, a single column, no tab
 * stop, no parent font, visibility and no alignment, and registers SRadioGroup.
 */
#include "hurnet/radiogroup.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SRadioGroup::SRadioGroup(TComponent* owner) : SCustomRadioGroup(owner) {
  SetBorderColor(12571089);
  SetFontColor(0);
  SetItemIndex(-1);
  SetTabStop(false);
  SetColumns(1);
  SetParentFont(false);
  SetVisible(true);
  SetAlign(alNone);
}

SRadioGroup::~SRadioGroup() = default;

namespace Radiogroup {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SRadioGroup>(L"SRadioGroup")}); }
}  // namespace Radiogroup
