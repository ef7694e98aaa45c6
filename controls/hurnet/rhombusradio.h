// SRhombusRadio: the diamond radio button, green on blue-grey.
#pragma once

#include "hurnet/customrhombusradio.h"

class SRhombusRadio : public SCustomRhombusRadio {
 public:
  explicit SRhombusRadio(vcl::TComponent* owner);
  ~SRhombusRadio() override;
};
