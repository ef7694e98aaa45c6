// SCustomRoundButton: a caption button cut to an ellipse by its window
// region, given again after every move and resize.
//
// Looks: a vertical fade from TopColor to BottomColor (not turned over
// while pressed), or a flat silver with grey text when disabled, and a
// five-pixel elliptic ring in the state colour: grey when disabled, else
// ClickColor while pressed, SurvolColor while hovered, FocusColor while
// focused, BorderColor otherwise. Entering, leaving, pressing and releasing
// redraw only the ring. A left press does not take the focus; its release
// does. The pen stays five pixels wide on the canvas afterwards.
//
// MakeRegion throws vcl::EInvalidOperation when the window refuses the
// region.
#pragma once

#include "hurnet/custombutton.h"

class SCustomRoundButton : public SCustomButton {
 public:
  explicit SCustomRoundButton(vcl::TComponent* owner);
  ~SCustomRoundButton() override;

  // Runs the common routing; after WM_SIZE and WM_MOVE, MakeRegion().
  void WndProc(vcl::TMessage& message) override;
  // Gives the window the elliptic region (0, 0, Width, Height).
  void MakeRegion();

 protected:
  void Paint() override;
  void PaintBorder() override;
  void MouseEnter(vcl::TMessage& message) override;
  void MouseLeave(vcl::TMessage& message) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
};
