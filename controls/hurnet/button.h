// SButton: the standard button of every form: 75 x 21, bold dark-blue
// caption on a pale blue fade.
#pragma once

#include "hurnet/custombutton.h"

class SButton : public SCustomButton {
 public:
  explicit SButton(vcl::TComponent* owner);
  ~SButton() override;
};

namespace Button {
// Offers SButton on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Button
