// SSpinEdit: the spin edit as forms place it, 70 x 21, the edit's colours,
// steps of 1 repeated every 200 ms.
#pragma once

#include "hurnet/customspinedit.h"

class SSpinEdit : public SCustomSpinEdit {
 public:
  explicit SSpinEdit(vcl::TComponent* owner);
  ~SSpinEdit() override;
};

namespace Spinedit {
// Offers SSpinEdit on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Spinedit
