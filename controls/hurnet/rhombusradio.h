// SRhombusRadio: the diamond radio button, green on blue-grey.
#pragma once

#include "hurnet/customrhombusradio.h"

class SRhombusRadio : public SCustomRhombusRadio {
 public:
  explicit SRhombusRadio(vcl::TComponent* owner);
  ~SRhombusRadio() override;
};

namespace Rhombusradio {
// Offers SRhombusRadio on the design palette page "DuzudIduruduz".
void Register();
}  // namespace Rhombusradio
