// SRoundButton: the elliptic button, white fading to silver.
#pragma once

#include "hurnet/customroundbutton.h"

class SRoundButton : public SCustomRoundButton {
 public:
  explicit SRoundButton(vcl::TComponent* owner);
  ~SRoundButton() override;
};
