// SCustomRhombusRadio: a radio button drawn as a diamond, whose corners
// are, with y0 = (Height - CrossSize) / 2 and h = CrossSize / 2,
// (h + 3, y0), (CrossSize + 3, y0 + h), (h + 3, y0 + CrossSize) and
// (3, y0 + h); checked, a diamond two pixels smaller inside is filled.
#pragma once

#include "hurnet/customradiobutton.h"

class SCustomRhombusRadio : public SCustomRadioButton {
 public:
  // CrossSize 12.
  explicit SCustomRhombusRadio(vcl::TComponent* owner);
  ~SCustomRhombusRadio() override;

  // Rounds an odd size up to the next even one, stores it and repaints.
  // (The check box's own setter, reached through the base class, does not
  // round.)
  void SetCrossSize(int size);

 protected:
  void PaintCross() override;
};
