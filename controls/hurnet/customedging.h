// SCustomEdging: a windowless strip painted as a horizontal fade from its
// Color into the colour of the form that holds it (white when its parent
// is not a form). Each column x of the Width columns takes
// start - x x (start - end) / Width, so the end colour itself is never
// reached.
#pragma once

#include "vcl/controls/GraphicControl.h"

class SCustomEdging : public vcl::TGraphicControl {
 public:
  explicit SCustomEdging(vcl::TComponent* owner);
  ~SCustomEdging() override;

  // The strip's own colour (the start of the fade), 0 until set.
  vcl::TColor Color() const { return color_; }
  // Stores the colour and repaints.
  void SetColor(vcl::TColor color);

 protected:
  void Paint() override;

 private:
  vcl::TColor color_ = 0;
};
