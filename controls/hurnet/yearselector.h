// SYearSelector: the year selector as forms place it, 150 x 17 on white.
#pragma once

#include "hurnet/customyearselector.h"

class SYearSelector : public SCustomYearSelector {
 public:
  explicit SYearSelector(vcl::TComponent* owner);
  ~SYearSelector() override;
};

namespace Yearselector {
// Offers SYearSelector on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Yearselector
