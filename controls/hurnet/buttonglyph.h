// SButtonGlyph: the picture button, 20 x 20.
#pragma once

#include "hurnet/custombuttonglyph.h"

class SButtonGlyph : public SCustomButtonGlyph {
 public:
  explicit SButtonGlyph(vcl::TComponent* owner);
  ~SButtonGlyph() override;
};

namespace Buttonglyph {
// Offers SButtonGlyph on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Buttonglyph
