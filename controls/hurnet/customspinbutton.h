// SCustomSpinButton: a windowless pair of up and down buttons with
// automatic repetition (the buttons of the spin edit).
//
// The two halves mirror each other around the middle line: each a vertical
// fade (silver when disabled) and a black triangle, which turns SurvolColor
// while the pointer is over that half. A left press on a half calls its
// handler (OnUpClick or OnDownClick) at once with no sender, then every
// TimerInterval milliseconds with the timer as sender until the release;
// while it repeats, moving the pointer changes nothing. A half without a
// handler ignores presses. The border is drawn only once the button is
// placed in a parent.
#pragma once

#include <memory>

#include "hurnet/customarrowspeedbutton.h"
#include "hurnet/smartlightcontrol.h"

namespace vcl {
class TTimer;
}  // namespace vcl

class SCustomSpinButton : public SSmartLightControl {
 public:
  explicit SCustomSpinButton(vcl::TComponent* owner);
  ~SCustomSpinButton() override;

  int TimerInterval() const { return timerInterval_; }
  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor TopColor() const { return topColor_; }
  vcl::TColor BottomColor() const { return bottomColor_; }
  vcl::TColor SurvolColor() const { return survolColor_; }

  // When the value differs: store, and pass it to a running repetition.
  void SetTimerInterval(int milliseconds);
  // When the value differs: store and redraw the border at once.
  void SetBorderColor(vcl::TColor color);
  // When the value differs: store, repaint.
  void SetTopColor(vcl::TColor color);
  void SetBottomColor(vcl::TColor color);
  void SetSurvolColor(vcl::TColor color);

  // Sizes the control, then the two halves: the upper one
  // (0, 0, width - 1, height / 2 - 1), the lower one
  // (0, height / 2, width - 1, height - 1).
  void SetBounds(int left, int top, int width, int height) override;

  vcl::TNotifyEvent OnUpClick;
  vcl::TNotifyEvent OnDownClick;

 protected:
  void Paint() override;
  void DrawTopButton();
  void DrawBottomButton();
  void DrawBorder();
  void DrawTopArrow();
  void DrawBottomArrow();
  // A filled triangle pointing up (wTop) or down (wBottom) in the 9 x 10
  // box at (x, y); other ways draw nothing.
  void DrawArrow(SWay way, int x, int y, vcl::TColor color);

  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  void MouseLeave(vcl::TMessage& message) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

 private:
  bool designe() const;

  bool survolHaut_ = false;
  bool survolBas_ = false;
  vcl::TRect haut_;
  vcl::TRect bas_;
  std::unique_ptr<vcl::TTimer> repetition_;
  int timerInterval_ = 0;
  vcl::TColor borderColor_ = 0;
  vcl::TColor topColor_ = 0;
  vcl::TColor bottomColor_ = 0;
  vcl::TColor survolColor_ = 0;
};
