// SEdging: the fade strip placed on the left edge of the framework's forms.
#pragma once

#include "hurnet/customedging.h"

class SEdging : public SCustomEdging {
 public:
  // Aligned left, 15 pixels wide, fading from RGB 170,213,255.
  explicit SEdging(vcl::TComponent* owner);
  ~SEdging() override;
};

namespace Edging {
// Offers SEdging on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Edging
