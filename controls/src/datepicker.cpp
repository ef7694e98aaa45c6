#include "hurnet/datepicker.h"

using namespace vcl;

SDatePicker::SDatePicker(TComponent* owner) : SCustomDatePicker(owner) {
  SetBounds(Left(), Top(), 178, 21);
  SetBorderColor(12164479);
  SetBgColor(16777215);
  SetMinPopupWidth(250);
  SetTabStop(true);
  SetFocusColor(14024703);
}

SDatePicker::~SDatePicker() = default;
