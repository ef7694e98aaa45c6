#include "hurnet/radiogroup.h"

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
