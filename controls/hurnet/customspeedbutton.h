// SCustomSpeedButton: a windowless control that adds nothing to the
// layer's TGraphicControl; kept for the units that name it. It has no leaf.
#pragma once

#include "vcl/controls/GraphicControl.h"

class SCustomSpeedButton : public vcl::TGraphicControl {
 public:
  explicit SCustomSpeedButton(vcl::TComponent* owner);
  ~SCustomSpeedButton() override;
};
