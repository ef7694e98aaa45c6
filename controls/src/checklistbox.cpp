/*
 * Gives SCustomCheckListBox a 100 x 150 size, a tab stop and its border, focus and background
 * colours, and registers SCheckListBox for the design palette.
 */
#include "hurnet/checklistbox.h"

#include "vcl/forms/Registration.h"

using namespace vcl;

SCheckListBox::SCheckListBox(TComponent* owner) : SCustomCheckListBox(owner) {
  SetBounds(Left(), Top(), 100, 150);
  SetTabStop(true);
  SetBorderColor(12164479);
  SetFocusColor(14024703);
  SetBgColor(16777215);
}

SCheckListBox::~SCheckListBox() = default;

namespace Checklistbox {
void Register() { RegisterComponents(L"DuzudIduruduz", {ComponentClass<SCheckListBox>(L"SCheckListBox")}); }
}  // namespace Checklistbox
