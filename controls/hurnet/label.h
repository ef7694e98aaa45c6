// SLabel: the text label of every form: 50 x 12, transparent, "tahoma" 8,
// five pixels left of its buddy.
#pragma once

#include "hurnet/customlabel.h"

class SLabel : public SCustomLabel {
 public:
  explicit SLabel(vcl::TComponent* owner);
  ~SLabel() override;
};

namespace Label {
// Offers SLabel on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Label
