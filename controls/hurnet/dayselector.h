// SDaySelector: the month grid as forms place it, 180 x 180 with cells of
// 24 x 20, navy selection, today framed in red, days of other months in
// silver.
#pragma once

#include "hurnet/customdayselector.h"

class SDaySelector : public SCustomDaySelector {
 public:
  explicit SDaySelector(vcl::TComponent* owner);
  ~SDaySelector() override;
};

namespace Dayselector {
// Offers SDaySelector on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Dayselector
