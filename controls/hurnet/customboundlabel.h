// SCustomBoundLabel: a windowless control that adds nothing to
// SSmartLightControl; kept for the units that name it. It has no leaf.
#pragma once

#include "hurnet/smartlightcontrol.h"

class SCustomBoundLabel : public SSmartLightControl {
 public:
  explicit SCustomBoundLabel(vcl::TComponent* owner);
  ~SCustomBoundLabel() override;
};
