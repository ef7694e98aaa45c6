// SCheckBox: the check box, 100 x 21, green mark in a blue-grey square.
#pragma once

#include "hurnet/customcheckbox.h"

class SCheckBox : public SCustomCheckBox {
 public:
  explicit SCheckBox(vcl::TComponent* owner);
  ~SCheckBox() override;
};

namespace Checkbox {
// Offers SCheckBox on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Checkbox
