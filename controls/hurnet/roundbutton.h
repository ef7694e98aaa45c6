// SRoundButton: the elliptic button, white fading to silver.
#pragma once

#include "hurnet/customroundbutton.h"

class SRoundButton : public SCustomRoundButton {
 public:
  explicit SRoundButton(vcl::TComponent* owner);
  ~SRoundButton() override;
};

namespace Roundbutton {
// Offers SRoundButton on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Roundbutton
