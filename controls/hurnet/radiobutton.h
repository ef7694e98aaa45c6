// SRadioButton: the radio button, green disc in a blue-grey circle, out of
// the Tab order until it is checked.
#pragma once

#include "hurnet/customradiobutton.h"

class SRadioButton : public SCustomRadioButton {
 public:
  explicit SRadioButton(vcl::TComponent* owner);
  ~SRadioButton() override;
};

namespace Radiobutton {
// Offers SRadioButton on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Radiobutton
