// SMonthSelector: the month selector as forms place it, 150 x 17 on white.
#pragma once

#include "hurnet/custommonthselector.h"

class SMonthSelector : public SCustomMonthSelector {
 public:
  explicit SMonthSelector(vcl::TComponent* owner);
  ~SMonthSelector() override;
};

namespace Monthselector {
// Offers SMonthSelector on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Monthselector
