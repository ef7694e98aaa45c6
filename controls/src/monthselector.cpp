#include "hurnet/monthselector.h"

using namespace vcl;

SMonthSelector::SMonthSelector(TComponent* owner) : SCustomMonthSelector(owner) {
  SetBounds(Left(), Top(), 150, 17);
  SetTabStop(true);
  SetBgColor(16777215);
}

SMonthSelector::~SMonthSelector() = default;
