// SDatePicker: the date field as forms place it, 178 x 21, its calendar at
// least 250 pixels wide.
#pragma once

#include "hurnet/customdatepicker.h"

class SDatePicker : public SCustomDatePicker {
 public:
  explicit SDatePicker(vcl::TComponent* owner);
  ~SDatePicker() override;
};

namespace Datepicker {
// Offers SDatePicker on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Datepicker
