// SArrowSpeedButton: the arrow button with the class's own starting look.
#pragma once

#include "hurnet/customarrowspeedbutton.h"

class SArrowSpeedButton : public SCustomArrowSpeedButton {
 public:
  explicit SArrowSpeedButton(vcl::TComponent* owner);
  ~SArrowSpeedButton() override;
};

namespace Arrowspeedbutton {
// Offers SArrowSpeedButton on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Arrowspeedbutton
