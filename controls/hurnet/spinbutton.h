// SSpinButton: the up/down button pair, 21 x 21, repeating every 200 ms.
#pragma once

#include "hurnet/customspinbutton.h"

class SSpinButton : public SCustomSpinButton {
 public:
  explicit SSpinButton(vcl::TComponent* owner);
  ~SSpinButton() override;
};

namespace Spinbutton {
// Offers SSpinButton on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Spinbutton
