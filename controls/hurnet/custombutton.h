// SCustomButton: the rectangular caption button: a vertical fade inside a
// border with cut corners, the caption centred in the middle.
//
// Looks: the fade runs from TopColor to BottomColor, turned over while the
// button is pressed; a disabled button is a flat RGB 221,221,221 with a
// grey border and grey text. While it is pressed, hovered or focused a
// two-pixel rounded ring shows in ClickColor, SurvolColor or FocusColor
// (in that order of precedence). The space bar shows the pressed ring at
// once, before any repaint.
//
// Autosize: once placed in a parent, the width becomes the caption's width
// + 20, at least 75; a button anchored to the right keeps its right edge.
// The caption is measured with whatever font the last paint left on the
// canvas.
#pragma once

#include "hurnet/buttoncontrol.h"

class SCustomButton : public SButtonControl {
 public:
  explicit SCustomButton(vcl::TComponent* owner);
  ~SCustomButton() override;

  vcl::TColor BottomColor() const { return bottomColor_; }
  vcl::TColor TopColor() const { return topColor_; }
  vcl::TColor BorderColor() const { return borderColor_; }
  // Store, repaint.
  void SetTopColor(vcl::TColor color);
  void SetBottomColor(vcl::TColor color);
  void SetBorderColor(vcl::TColor color);

 protected:
  virtual void PaintBackground();
  virtual void PaintBorder();
  virtual void PaintInnerBorder();
  virtual void PaintCenterCaption();

  void Paint() override;
  void VK_SPACE_Up() override;
  void VK_SPACE_Down() override;
  void AutoBound() override;

 private:
  vcl::TColor bottomColor_ = 0;
  vcl::TColor topColor_ = 0;
  vcl::TColor borderColor_ = 0;
};
