#include "hurnet/yearselector.h"

using namespace vcl;

SYearSelector::SYearSelector(TComponent* owner) : SCustomYearSelector(owner) {
  SetBounds(Left(), Top(), 150, 17);
  SetBgColor(16777215);
}

SYearSelector::~SYearSelector() = default;
